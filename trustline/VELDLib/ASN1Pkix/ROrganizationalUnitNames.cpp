/*
 * Adds and reads organizational unit names as PrintableString text. Each entry stays encoded in
 * m_organizationalUnitNames. The generic list runner supplies the index check and the DER codec,
 * and an entry is decoded here only when it is read.
 */
#include "ROrganizationalUnitNames.h"

namespace {
constexpr const char kClass[] = "ROrganizationalUnitNames";
const veld::record::ListInfo kInfo = R_LIST_INFO(ROrganizationalUnitNames);
}  // namespace

ROrganizationalUnitNames::ROrganizationalUnitNames() : RListOf(kInfo) {}

R_LIST_BASICS(ROrganizationalUnitNames);

int ROrganizationalUnitNames::addOrganizationalUnitName(const ByteString& text) {
  ASN1PrintableString unit;
  // Text that PrintableString refuses fails with code 1 before anything is appended.
  if (unit.setValue(text) != 0) {
    return SET_ERROR(kClass, "addOrganizationalUnitName", "asnPriString", 1,
                     unit.getErrorMessage().getString());
  }
  const ByteString& der = unit.toASN1Object();
  // A failed encode and a failed append both give code 2. The trace comes from the unit when its
  // encode failed, and from the list otherwise.
  if (unit.getError() != 0 || m_organizationalUnitNames.addComponent(der, -1) != 0) {
    return SET_ERROR(kClass, "addOrganizationalUnitName", "asnPriString", 2,
                     unit.getError() != 0 ? unit.getErrorMessage().getString()
                                          : m_organizationalUnitNames.getErrorMessage().getString());
  }
  return 0;
}

ByteString& ROrganizationalUnitNames::getOrganizationalUnitName(int index) {
  // listGet checks the index and sets m_nErrorCode and the trace itself. A nonzero code here means
  // the lookup failed, and the result is returned as listGet left it.
  const ByteString entry = veld::record::listGet(*this, *m_info, "getOrganizationalUnitName",
                                                 label(), list(), index);
  if (m_nErrorCode != 0) return m_bsResult;
  ASN1PrintableString unit;
  // An entry that does not decode as a PrintableString sets code 2 and clears the result.
  if (unit.fromASN1Object(entry) != 0) {
    m_nErrorCode = 2;
    m_bsResult.clear();
    SET_ERROR(kClass, "getOrganizationalUnitName", "asnPriString", 2,
              unit.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = unit.getValue();
  // Code 3 covers an entry that decodes but whose value getter then reports an error; the copied
  // text is discarded.
  if (unit.getError() != 0) {
    m_nErrorCode = 3;
    m_bsResult.clear();
    SET_ERROR(kClass, "getOrganizationalUnitName", "asnPriString", 3,
              unit.getErrorMessage().getString());
  }
  return m_bsResult;
}
