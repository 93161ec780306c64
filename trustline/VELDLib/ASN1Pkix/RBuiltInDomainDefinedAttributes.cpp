#include "RBuiltInDomainDefinedAttributes.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RBuiltInDomainDefinedAttributes);
}  // namespace

RBuiltInDomainDefinedAttributes::RBuiltInDomainDefinedAttributes() : RListOf(kInfo) {}

RBuiltInDomainDefinedAttributes::RBuiltInDomainDefinedAttributes(const ByteString& der)
    : RBuiltInDomainDefinedAttributes() {
  m_nErrorCode = fromASN1Object(der);
}

RBuiltInDomainDefinedAttributes::~RBuiltInDomainDefinedAttributes() = default;

int RBuiltInDomainDefinedAttributes::addExtAttr(RBuiltInDomainDefinedAttribute& attribute) {
  return veld::record::listAdd(*this, *m_info, "addExtAttr", list(), attribute);
}

ByteString& RBuiltInDomainDefinedAttributes::getExtAttr(int index) {
  return veld::record::listGet(*this, *m_info, "getExtAttr", label(), list(), index);
}
