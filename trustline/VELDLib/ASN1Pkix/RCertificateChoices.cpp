#include "RCertificateChoices.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

// The table serves the setters (tags and labels). Decoding is by hand: an
// untagged element of any type is a certificate, which the runner's choice
// by universal tag cannot say.
const ChoiceLayout& RCertificateChoices::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("data", ASN1_TAG_SEQUENCE, kCertificate),
      R_HELD_TAGGED_ALTERNATIVE("from", Tagging::kImplicitSequence, 0, kExtendedCertificate),
      R_HELD_TAGGED_ALTERNATIVE("certs", Tagging::kImplicitSequence, 1, kCertificates),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RCertificateChoices, kAlternatives, veld::rtext::kNoCertificateSet,
                                                      veld::rtext::kUnknownComponentType, "asnObj", false);
  return kLayout;
}

RCertificateChoices::RCertificateChoices() : m_ucBitMask(0) {}

R_RECORD_BASICS(RCertificateChoices);

ByteString& RCertificateChoices::toASN1Object() {
  return encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices());
}

int RCertificateChoices::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&](RCertificateChoices& self) {
    const ChoiceLayout& layout = choices();
    ASN1Object element;
    if (int code = readHeldElement(self, layout, element, der)) return code;
    unsigned char choice = kCertificate;
    if (element.getTaggedType() != ASN1_UNTAGGED) {
      const int tagNo = element.getTagClass() == 0x80 ? element.getOptionTagNo() : -1;
      choice = tagNo == 0 ? kExtendedCertificate : tagNo == 1 ? kCertificates : 0;
    }
    if (choice == 0) return failHeldChoice(self, layout, "asnObj", 2, layout.unknownText);
    self.m_ucBitMask = choice;
    self.m_bsEncoded = der;
    return 0;
  });
}

int RCertificateChoices::setCertificate(RCertificate& certificate) {
  return holdRecord(*this, choices(), R_SITE, kCertificate, certificate, 1, m_bsEncoded, m_ucBitMask);
}

void RCertificateChoices::setCertificate(const ByteString& der) {
  m_bsEncoded = der;
  m_ucBitMask = kCertificate;
}

int RCertificateChoices::setExtendedCertificate(RExtendedCertificate& extended) {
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
  m_bsResult = m_bsEncoded;
  if (m_bsResult.getLength() > 0) m_bsResult.setAt(0, 0x30);
  return m_bsResult;
}

ByteString& RCertificateChoices::getExtendedCertificate() { return untagged(); }

ByteString& RCertificateChoices::getCertificates() { return untagged(); }
