/*
 * Holds one of three certificate forms as its complete encoding, with m_ucBitMask recording which
 * one. A decode picks the alternative by context number. The setters either take a record's DER or
 * round-trip it through a fresh copy. untagged gives back a copy with the universal SEQUENCE tag,
 * so the [0] and [1] forms can be read with their own record types.
 */
#include "RCertificateChoices.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

// An untagged element of any type is a certificate; a context tag [0] or
// [1] picks the other two.
const ChoiceLayout& RCertificateChoices::choices() {
  // The certificate is untagged; [0] and [1] are implicit sequences, so their only difference from
  // plain SEQUENCE is the identifier octet.
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("data", ASN1_TAG_SEQUENCE, kCertificate),
      R_HELD_TAGGED_ALTERNATIVE("from", Tagging::kImplicitSequence, 0, kExtendedCertificate),
      R_HELD_TAGGED_ALTERNATIVE("certs", Tagging::kImplicitSequence, 1, kCertificates),
  };
  // Selection is by context number, so any element without a context tag is taken as the
  // certificate.
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RCertificateChoices, kAlternatives, veld::rtext::kNoCertificateSet,
                                                      veld::rtext::kUnknownComponentType, "asnObj", false)
                                          .selectedBy(Selection::kByContextNumber);
  return kLayout;
}

// 0 means nothing has been chosen yet.
RCertificateChoices::RCertificateChoices() : m_ucBitMask(0) {}

R_HELD_CHOICE_RECORD(RCertificateChoices);

int RCertificateChoices::setCertificate(RCertificate& certificate) {
  return holdRecord(*this, choices(), R_SITE, kCertificate, certificate, 1, m_bsEncoded, m_ucBitMask);
}

// Takes the octets with no check; the caller must pass a valid certificate encoding.
void RCertificateChoices::setCertificate(const ByteString& der) {
  m_bsEncoded = der;
  m_ucBitMask = kCertificate;
}

int RCertificateChoices::setExtendedCertificate(RExtendedCertificate& extended) {
  // The fresh copy is where the DER is read back and re-encoded; failure gives 2 or 3 and leaves
  // the held choice unchanged.
  RExtendedCertificate copy;
  return holdCopyOf(*this, choices(), R_SITE, kExtendedCertificate, extended, copy, m_bsEncoded, m_ucBitMask);
}

int RCertificateChoices::setCertificates(RCertificates& certificates) {
  RCertificates copy;
  return holdCopyOf(*this, choices(), R_SITE, kCertificates, certificates, copy, m_bsEncoded, m_ucBitMask);
}

ByteString& RCertificateChoices::getCertificate() {
  m_nErrorCode = 0;
  return m_bsEncoded;
}

ByteString& RCertificateChoices::untagged() {
  m_nErrorCode = 0;
  // Changes a copy so the held encoding keeps its context tag. For example, an [0] value starting
  // with 0xA0 comes out starting with 0x30.
  m_bsResult = m_bsEncoded;
  // An empty encoding is returned empty, with no octet overwritten.
  if (m_bsResult.getLength() > 0) m_bsResult.setAt(0, 0x30);
  return m_bsResult;
}

ByteString& RCertificateChoices::getExtendedCertificate() { return untagged(); }

ByteString& RCertificateChoices::getCertificates() { return untagged(); }
