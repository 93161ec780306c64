#include "RSignerIdentifier.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RSignerIdentifier";
}  // namespace

const ChoiceLayout& RSignerIdentifier::choices() {
  using R = RSignerIdentifier;
  // The key identifier's alternative is selected by [0] but read and written
  // untouched by the runner: the octet string takes the constructed or the
  // primitive form as it comes and keeps it; the setter gives it its tag.
  static constexpr Alternative kAlternatives[] = {
      R_ALTERNATIVE(R, m_issuerAndSerialNumber, ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber),
      R_TAGGED_ALTERNATIVE(R, m_subjectKeyIdentifier, Tagging::kNone, 0, kSubjectKeyIdentifier),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RSignerIdentifier, kAlternatives, veld::rtext::kNotChosen,
                                                      veld::rtext::kUnknownChosen, "asnObj", false);
  return kLayout;
}

RSignerIdentifier::RSignerIdentifier() : m_ucBitMask(0) {}

R_CHOICE_RECORD(RSignerIdentifier);

int RSignerIdentifier::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  return setAlternative(*this, choices(), R_SITE, m_issuerAndSerialNumber, issuerAndSerial, m_ucBitMask);
}

int RSignerIdentifier::setSubjectKeyIdentifier(const ByteString& keyId) {
  const Site site = R_SITE;
  ASN1OctetString value;
  if (value.setValue(keyId) != 0) {
    return setError(site.file, site.line, kClass, site.method, "m_subjectKeyIdentifier", 1,
                    value.getErrorMessage().getString());
  }
  value.setExplicit(0, 0x80);
  m_subjectKeyIdentifier = value;
  m_ucBitMask = kSubjectKeyIdentifier;
  return 0;
}

RIssuerAndSerialNumber& RSignerIdentifier::getIssuerAndSerialNumber() {
  m_nErrorCode = 0;
  return m_issuerAndSerialNumber;
}

ByteString& RSignerIdentifier::getSubjectKeyIdentifier() {
  return getOctets(*this, kClass, R_SITE, "m_subjectKeyIdentifier", m_subjectKeyIdentifier);
}
