/*
 * Keeps the attributes as a SEQUENCE of encodings. addExtAttr appends one through listAdd, and
 * getExtAttr returns one by index; both log under their own method names.
 */
#include "RBuiltInDomainDefinedAttributes.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RBuiltInDomainDefinedAttributes);
}  // namespace

RBuiltInDomainDefinedAttributes::RBuiltInDomainDefinedAttributes() : RListOf(kInfo) {}

R_LIST_BASICS(RBuiltInDomainDefinedAttributes);

int RBuiltInDomainDefinedAttributes::addExtAttr(RBuiltInDomainDefinedAttribute& attribute) {
  return veld::record::listAdd(*this, *m_info, "addExtAttr", list(), attribute);
}

ByteString& RBuiltInDomainDefinedAttributes::getExtAttr(int index) {
  return veld::record::listGet(*this, *m_info, "getExtAttr", label(), list(), index);
}
