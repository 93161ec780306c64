/*
 * Holds one GeneralName alternative as its complete encoding in m_bsEncoded, with its number in
 * m_ucBitMask. Each setter builds the value with a temporary primitive or record object. It then
 * hands that object to holdAlternative, holdRecord or holdCopyOf, which tag it from the choices()
 * table and replace both fields together. Each getter either reads m_bsEncoded again as its own
 * alternative or returns it unchanged. No getter checks m_ucBitMask, so a caller tests getBitMask
 * first. Results come back in the shared m_bsResult or as a reference to m_bsEncoded.
 */
#include "RGeneralName.h"

#include "ASN1IA5String.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "RAnotherName.h"
#include "REDIPartyName.h"
#include "RORAddress.h"
#include "RRDNSequence.h"
#include "UDNSettings.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RGeneralName";
}  // namespace

// The alternatives by context tag, with the labels their setters and
// getters report under. Decoding holds any of them as it came. A failed
// decode leaves nothing chosen and no held name, as callers that test
// getBitMask after a failure have always found it.
const ChoiceLayout& RGeneralName::choices() {
  // Entries are in tag order 0 to 8, each paired with its constant (tag number plus one), which
  // becomes m_ucBitMask. An implicit mode replaces the inner tag, for example [1] in place of
  // IA5String. An explicit mode wraps the whole inner element, for example [4] around the Name.
  static constexpr Alternative kAlternatives[] = {
      R_HELD_TAGGED_ALTERNATIVE("anotherName", Tagging::kImplicitSequence, 0, kOtherName),
      R_HELD_TAGGED_ALTERNATIVE("asnRFC822Name", Tagging::kImplicit, 1, kRFC822Name),
      R_HELD_TAGGED_ALTERNATIVE("asnDNSName", Tagging::kImplicit, 2, kDNSName),
      R_HELD_TAGGED_ALTERNATIVE("orAddress", Tagging::kExplicit, 3, kX400Address),
      R_HELD_TAGGED_ALTERNATIVE("rdnSequence", Tagging::kExplicit, 4, kDirectoryName),
      R_HELD_TAGGED_ALTERNATIVE("ediPartyName", Tagging::kExplicit, 5, kEdiPartyName),
      R_HELD_TAGGED_ALTERNATIVE("asnUniformResId", Tagging::kImplicit, 6, kUniformResourceIdentifier),
      R_HELD_TAGGED_ALTERNATIVE("asnIPAddr", Tagging::kImplicit, 7, kIPAddress),
      R_HELD_TAGGED_ALTERNATIVE("asnRegisteredID", Tagging::kImplicit, 8, kRegisteredID),
  };
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(RGeneralName, kAlternatives, veld::rtext::kDoesNotChosen, veld::rtext::kNotChosen,
                      "m_ucBitMask", false)
          .insideItsTag()
          .keepingPartialState();
  return kLayout;
}

// kNone means nothing is chosen, so toASN1Object fails until a setter or a decode succeeds.
RGeneralName::RGeneralName() : m_ucBitMask(kNone) {}

R_HELD_CHOICE_RECORD(RGeneralName);

int RGeneralName::setOtherName(const ByteString& typeOid, const ByteString& value) {
  RAnotherName name;
  const char* label = labelOf(choices(), kOtherName);
  if (name.setTypeId(typeOid) != 0) {
    return SET_ERROR(kClass, "setOtherName", label, 1, name.getErrorMessage().getString());
  }
  if (name.setValue(value) != 0) {
    return SET_ERROR(kClass, "setOtherName", label, 2, name.getErrorMessage().getString());
  }
  // Codes 1 and 2 come from building the name, and 3 is the code holdRecord uses for its own
  // failure.
  return holdRecord(*this, choices(), R_SITE, kOtherName, name, 3, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setOtherName(const char* typeOid, const ByteString& value) {
  return setOtherName(ByteString(typeOid), value);
}

int RGeneralName::setRFC822Name(const ByteString& text) {
  ASN1IA5String value;
  const int code = value.setValue(text);
  // setValue's code is passed on rather than tested here. holdAlternative then separates a refused
  // text (1) from a failed encoding (2).
  return holdAlternative(*this, choices(), R_SITE, kRFC822Name, value, code, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setDNSName(const ByteString& text) {
  ASN1IA5String value;
  const int code = value.setValue(text);
  return holdAlternative(*this, choices(), R_SITE, kDNSName, value, code, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setUniformResourceIdentifier(const ByteString& text) {
  ASN1IA5String value;
  const int code = value.setValue(text);
  return holdAlternative(*this, choices(), R_SITE, kUniformResourceIdentifier, value, code, m_bsEncoded,
                         m_ucBitMask);
}

int RGeneralName::setIPAddress(const ByteString& octets) {
  ASN1OctetString value;
  const int code = value.setValue(octets);
  // The same pattern holds raw address octets as an OCTET STRING under implicit [7]; no length or
  // format is checked.
  return holdAlternative(*this, choices(), R_SITE, kIPAddress, value, code, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setRegisteredID(const ByteString& oid) {
  ASN1ObjectIdentifier value;
  const int code = value.setOID(oid);
  return holdAlternative(*this, choices(), R_SITE, kRegisteredID, value, code, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setRegisteredID(const char* oid) { return setRegisteredID(ByteString(oid)); }

int RGeneralName::setX400Address(RORAddress& address) {
  // A fresh, empty record of the same type goes to holdCopyOf along with the caller's record.
  // setDirectoryName(RRDNSequence&) and setEdiPartyName follow the same pattern.
  RORAddress copy;
  return holdCopyOf(*this, choices(), R_SITE, kX400Address, address, copy, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setDirectoryName(RRDNSequence& name) {
  RRDNSequence copy;
  return holdCopyOf(*this, choices(), R_SITE, kDirectoryName, name, copy, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setDirectoryName(const ByteString& dnText) {
  RRDNSequence name;
  // Only the code 1 is reported, with no message, when Str2RDN refuses the text.
  if (UDNSettings::Str2RDN(dnText, name, 1) != 0) {
    return SET_ERROR(kClass, "setDirectoryName", "UDNSettings::Str2RDN", 1, nullptr);
  }
  return holdRecord(*this, choices(), R_SITE, kDirectoryName, name, 2, m_bsEncoded, m_ucBitMask);
}

int RGeneralName::setEdiPartyName(REDIPartyName& name) {
  REDIPartyName copy;
  return holdCopyOf(*this, choices(), R_SITE, kEdiPartyName, name, copy, m_bsEncoded, m_ucBitMask);
}

ByteString& RGeneralName::getRFC822Name() {
  ASN1IA5String reader;
  return readAlternative(*this, choices(), R_SITE, kRFC822Name, reader, m_bsEncoded);
}

ByteString& RGeneralName::getDNSName() {
  ASN1IA5String reader;
  return readAlternative(*this, choices(), R_SITE, kDNSName, reader, m_bsEncoded);
}

ByteString& RGeneralName::getUniformResourceIdentifier() {
  ASN1IA5String reader;
  return readAlternative(*this, choices(), R_SITE, kUniformResourceIdentifier, reader, m_bsEncoded);
}

ByteString& RGeneralName::getIPAddress() {
  ASN1OctetString reader;
  return readAlternative(*this, choices(), R_SITE, kIPAddress, reader, m_bsEncoded);
}

ByteString& RGeneralName::getRegisteredID() {
  ASN1ObjectIdentifier reader;
  // readAlternative checks that the held bytes read as an identifier into reader. On failure, its
  // error code and m_bsResult are returned as it left them.
  readAlternative(*this, choices(), R_SITE, kRegisteredID, reader, m_bsEncoded);
  if (m_nErrorCode != 0) return m_bsResult;
  // Otherwise getOidText writes reader's arcs as blank-separated text.
  return getOidText(*this, kClass, R_SITE, labelOf(choices(), kRegisteredID), reader);
}

// Shared by the four getters that return the held bytes unchanged. The reference is to m_bsEncoded
// itself, so a later setter changes what the caller holds.
ByteString& RGeneralName::held() {
  m_nErrorCode = 0;
  return m_bsEncoded;
}
ByteString& RGeneralName::getOtherName() { return held(); }
ByteString& RGeneralName::getX400Address() { return held(); }
ByteString& RGeneralName::getDirectoryName() { return held(); }
ByteString& RGeneralName::getEdiPartyName() { return held(); }

ByteString& RGeneralName::getOtherName(ByteString& typeOid) {
  const char* label = labelOf(choices(), kOtherName);
  m_nErrorCode = 0;
  // The otherName is held with implicit [0] in place of the SEQUENCE tag. The work is done on a
  // copy in m_bsResult, so m_bsEncoded keeps its tag.
  m_bsResult = m_bsEncoded;
  // 0x30 is the universal constructed SEQUENCE tag, which RAnotherName expects.
  m_bsResult.setAt(0, 0x30);
  RAnotherName name;
  if (name.fromASN1Object(m_bsResult) != 0) {
    m_nErrorCode = 1;
    m_bsResult.clear();
    SET_ERROR(kClass, "getOtherName", label, 1, name.getErrorMessage().getString());
    return m_bsResult;
  }
  const ByteString type = name.getTypeId();
  if (name.getError() != 0) {
    m_nErrorCode = 2;
    m_bsResult.clear();
    SET_ERROR(kClass, "getOtherName", label, 2, name.getErrorMessage().getString());
    return m_bsResult;
  }
  // typeOid is written only after both reads succeed.
  typeOid = type;
  m_bsResult = name.getValue();
  return m_bsResult;
}

ByteString& RGeneralName::getDNformDirectoryName() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  RRDNSequence name;
  // Reads m_bsEncoded as it is held, with no check of m_ucBitMask.
  if (name.fromASN1Object(m_bsEncoded) != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getDNformDirectoryName", labelOf(choices(), kDirectoryName), 1,
              name.getErrorMessage().getString());
    return m_bsResult;
  }
  // An empty name gives an empty result with error code 0, not an error.
  if (name.isEmpty()) return m_bsResult;
  ByteString text;
  // A failure here sets code 1 without an error message and leaves the result empty.
  if (UDNSettings::RDN2Str(name, text) != 0) {
    m_nErrorCode = 1;
    return m_bsResult;
  }
  m_bsResult = text;
  return m_bsResult;
}
