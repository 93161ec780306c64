#include "RRelativeDistinguishedName.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RRelativeDistinguishedName);
}  // namespace

RRelativeDistinguishedName::RRelativeDistinguishedName() : RSetOf(kInfo) {}

RRelativeDistinguishedName::RRelativeDistinguishedName(const ByteString& der)
    : RRelativeDistinguishedName() {
  m_nErrorCode = fromASN1Object(der);
}

RRelativeDistinguishedName::~RRelativeDistinguishedName() = default;

void RRelativeDistinguishedName::clear() { m_SET.clear(); }
