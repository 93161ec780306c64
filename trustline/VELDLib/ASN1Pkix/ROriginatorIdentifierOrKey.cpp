/*
 * Keeps the one chosen alternative of the originator choice as a single encoding in m_bsEncoded,
 * with m_ucBitMask naming which alternative it is. Each setter replaces both. The choice table
 * lists the three alternatives, their tagging and the record each must read as, and the toolkit's
 * choice runner uses it to encode and decode. All three getters hand back the same held encoding.
 */
#include "ROriginatorIdentifierOrKey.h"

#include "ASN1OctetString.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const ChoiceLayout& ROriginatorIdentifierOrKey::choices() {
  // On decode, an alternative is accepted only if its bytes read as the record named in checkedBy.
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("issuerAndSerialNumber", ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber)
          .checkedBy(&readsAs<RIssuerAndSerialNumber>),
      R_HELD_TAGGED_ALTERNATIVE("asnSubKeyId", Tagging::kExplicit, 0, kSubjectKeyIdentifier)
          .checkedBy(&readsAs<ASN1OctetString>),
      R_HELD_TAGGED_ALTERNATIVE("originatorKey", Tagging::kExplicit, 1, kOriginatorKey)
          .checkedBy(&readsAs<ROriginatorPublicKey>),
  };
  // Decoding picks the alternative by its context tag number.
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(ROriginatorIdentifierOrKey, kAlternatives, veld::rtext::kDoesNotChosen,
                      veld::rtext::kNotChosenOrUnknown, "asnObj", false)
          .selectedBy(Selection::kByContextNumber);
  return kLayout;
}

ROriginatorIdentifierOrKey::ROriginatorIdentifierOrKey() : m_ucBitMask(0) {}

R_HELD_CHOICE_RECORD(ROriginatorIdentifierOrKey);

int ROriginatorIdentifierOrKey::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  // Unlike the originator key, the record's encoding is held directly, without reading it back
  // into a fresh copy.
  return holdRecord(*this, choices(), R_SITE, kIssuerAndSerialNumber, issuerAndSerial, 1, m_bsEncoded, m_ucBitMask);
}

int ROriginatorIdentifierOrKey::setSubjectKeyIdentifier(const ByteString& keyId) {
  ASN1OctetString value;
  // A refused value and one that does not encode are the one failure here.
  const int code = holdAlternative(*this, choices(), R_SITE, kSubjectKeyIdentifier, value, value.setValue(keyId),
                                   m_bsEncoded, m_ucBitMask);
  // Any nonzero code from the helper is reported as 1.
  return code == 0 ? 0 : 1;
}

int ROriginatorIdentifierOrKey::setOriginatorPublicKey(ROriginatorPublicKey& key) {
  // The key is encoded and read back into this scratch record, so a key that encodes but does not
  // read back fails here; codes 2 and 3 come from that round trip.
  ROriginatorPublicKey copy;
  return holdCopyOf(*this, choices(), R_SITE, kOriginatorKey, key, copy, m_bsEncoded, m_ucBitMask);
}
