#include "RCRLDistPointsSyntax.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RCRLDistPointsSyntax);
}  // namespace

RCRLDistPointsSyntax::RCRLDistPointsSyntax() : RSequenceOf(kInfo) {}

RCRLDistPointsSyntax::RCRLDistPointsSyntax(const ByteString& der) : RCRLDistPointsSyntax() {
  m_nErrorCode = fromASN1Object(der);
}

RCRLDistPointsSyntax::~RCRLDistPointsSyntax() = default;
