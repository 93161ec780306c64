#include "RAttributes.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RAttributes);
}  // namespace

RAttributes::RAttributes() : RSetOf(kInfo) {}

RAttributes::RAttributes(const ByteString& der) : RAttributes() {
  m_nErrorCode = m_SET.fromASN1Object(der);
  // What a failed decode left in the container goes: the record stays empty.
  if (m_nErrorCode != 0) m_SET.clear();
}

