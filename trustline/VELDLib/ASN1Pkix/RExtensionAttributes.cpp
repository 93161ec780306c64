/*
 * Keeps a SET OF extension attributes as their encodings in an ASN1Set. addExtAttr and getExtAttr
 * hand the list, the shared ListInfo and their own method name to the listAdd and listGet helpers,
 * which do the encoding, appending and fetching.
 */
#include "RExtensionAttributes.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RExtensionAttributes);
}  // namespace

RExtensionAttributes::RExtensionAttributes() : RListOf(kInfo) {}

R_LIST_BASICS(RExtensionAttributes);

int RExtensionAttributes::addExtAttr(RExtensionAttribute& attribute) {
  return veld::record::listAdd(*this, *m_info, "addExtAttr", list(), attribute);
}

ByteString& RExtensionAttributes::getExtAttr(int index) {
  return veld::record::listGet(*this, *m_info, "getExtAttr", label(), list(), index);
}
