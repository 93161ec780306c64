/*
 * Handles EncryptedVID, a SEQUENCE of five EXPLICIT-tagged members, the first two optional.
 * Encoding runs the field table with the bit mask. Decoding is partly by hand: a leading [0] is
 * taken as the version, or the version defaults to 0; then [1] is required, and the table runs for
 * the last four entries. The presence bits the decoder gathers are copied into the bit mask at the
 * end, even when a later step fails.
 */
#include "REncryptedVID.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "REncryptedVID";
}  // namespace

const Layout& REncryptedVID::layout() {
  using R = REncryptedVID;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Explicit(0), Presence::kOptional),
      R_FIELD(R, m_vidHashAlg, "vidHashAlg", Explicit(1), Presence::kOptional),
      R_FIELD(R, m_vidEncAlg, "vidEncAlg", Explicit(2), Presence::kRequired)
          .typeTestText(veld::rtext::kVidEncAlgOption),
      R_FIELD(R, m_certID, "certID", Explicit(3), Presence::kRequired)
          .typeTestText(veld::rtext::kCertIdOption),
      R_FIELD(R, m_encryptedVID, "encryptedVID", Explicit(4), Presence::kRequired)
          .typeTestText(veld::rtext::kEncryptedVidOption),
  };
  static const Layout kLayout =
      R_LAYOUT(REncryptedVID, AtLeast(3, "nCount", veld::rtext::kAtLeast3), kFields);
  return kLayout;
}

REncryptedVID::REncryptedVID() : m_ucBitMask(0) {}

R_RECORD_BASICS(REncryptedVID);

ByteString& REncryptedVID::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

// By hand where the table cannot say it: the version is taken whenever the
// first component is [0], and the vidHashAlg, optional when writing, must be
// there with the three members after it (8 otherwise).
int REncryptedVID::readFresh(const ByteString& der) {
  const Layout& l = layout();
  uint32_t bits = 0;
  Decoder d(*this, l, &bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  if (code != 0) return code;
  // This is the site of the version read: a failed component fetch reports under it and the
  // integer decode under the next one, so two sites are reserved.
  const int versionSite = d.site();
  d.skipSites(2);
  if (d.matches(Context(0))) {
    const ByteString& component = d.sequence().getComponent(d.index());
    if (d.sequence().getError() != 0) {
      return d.fail(versionSite, l.first[0].line, "asnSeq", d.sequence().getErrorMessage().getString());
    }
    if (m_version.fromASN1Object(component) != 0) {
      return d.fail(versionSite + 1, l.first[0].line, "m_version", m_version.getErrorMessage().getString());
    }
    bits |= kVersion;
    d.skipComponent();
  } else {
    // With no [0], the version is set to 0 without setting kVersion.
    m_version.setInteger(0);
  }
  const int hashSite = d.site();
  // Four components must remain from here: the hash algorithm and the three required members. For
  // example, a SEQUENCE of [0], [2], [3], [4] has 3 left after the version and fails under
  // hashSite + 3.
  if (d.count() - d.index() < 4 || !d.matches(Context(1))) {
    return d.fail(hashSite + 3, l.first[1].line, "asnSeq", veld::rtext::kVidHashAlgOption);
  }
  d.skipSites(1);  // sites: take 6, decode 7, the test above 8
  code = d.step(l.first[1]);
  d.skipSites(1);
  // The remaining three entries run in table order, stopping at the first failure.
  for (const Field* f = l.first + 2; code == 0 && f != l.last; ++f) code = d.step(*f);
  if (code == 0) code = d.finish();
  // The mask is written whether or not the steps succeeded, so it reflects the members taken up to
  // any failure.
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

int REncryptedVID::setVersion(int version) {
  const Site site = R_SITE;
  // On refusal, no tag is put on and kVersion is not marked; the error carries code 2.
  if (m_version.setInteger(version) != 0) {
    return setError(site.file, site.line, kClass, site.method, "m_version", 2, m_version.getErrorMessage().getString());
  }
  // Context class 0x80 with tag number 0 gives the [0] EXPLICIT wrapper the table expects.
  m_version.setExplicit(0, 0x80);
  m_ucBitMask |= kVersion;
  return 0;
}

int REncryptedVID::setVidHashAlg(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_vidHashAlg, algorithm, &m_ucBitMask);
}

int REncryptedVID::setVidEncAlg(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_vidEncAlg, algorithm, &m_ucBitMask);
}

int REncryptedVID::setCertID(RIssuerAndSerialNumber& certId) {
  return setMember(*this, layout(), R_SITE, m_certID, certId, &m_ucBitMask);
}

void REncryptedVID::setEncryptedVID(const ByteString& data) {
  // The result of setPrimitive is not passed on, since the method returns nothing.
  setPrimitive(*this, layout(), R_SITE, m_encryptedVID, m_encryptedVID.setValue(data), &m_ucBitMask);
}

int REncryptedVID::getVersion() { return intValue(*this, m_version); }

ByteString& REncryptedVID::getEncryptedVID() {
  return getOctets(*this, kClass, R_SITE, "m_encryptedVID", m_encryptedVID);
}
