// OrganizationalUnitNames ::= SEQUENCE OF PrintableString
// The units of an X.400 address, added and read as text. The list may be
// empty; no bound on the number of units is enforced.
#pragma once

#include "ASN1PrintableString.h"
#include "internal/RecordList.h"

class ROrganizationalUnitNames : public veld::record::RListOf<ASN1PrintableString> {
 public:
  ROrganizationalUnitNames();
  explicit ROrganizationalUnitNames(const ByteString& der);

  // 1 "asnPriString" when the text is no PrintableString, 2 when it cannot
  // be appended.
  int addOrganizationalUnitName(const ByteString& text);
  // The unit's text: 1 "m_organizationalUnitNames" outside the list, 2 or 3
  // "asnPriString" when the entry is no PrintableString.
  ByteString& getOrganizationalUnitName(int index);

 protected:
  ASN1Sequence& list() override { return m_organizationalUnitNames; }
  const ASN1Sequence& list() const override { return m_organizationalUnitNames; }
  const char* label() const override { return "m_organizationalUnitNames"; }
  int readList(const ByteString& der) override { return readInto(m_organizationalUnitNames, der); }

 private:
  ASN1Sequence m_organizationalUnitNames;
};
