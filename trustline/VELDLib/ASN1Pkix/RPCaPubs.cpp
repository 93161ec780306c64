#include "RPCaPubs.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RPCaPubs);
}  // namespace

RPCaPubs::RPCaPubs() : RSequenceOf(kInfo) {}

RPCaPubs::RPCaPubs(const ByteString& der) : RPCaPubs() { m_nErrorCode = fromASN1Object(der); }

RPCaPubs::~RPCaPubs() = default;

void RPCaPubs::clearTag() {
  RObject::clearTag();
  m_SEQ.clearTag();
}
