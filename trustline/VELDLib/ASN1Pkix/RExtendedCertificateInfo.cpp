/*
 * Encodes and decodes the version, certificate and attributes SEQUENCE from a static three-field
 * table, in the same pattern as the other records. The certificate and attributes records are
 * copied in through their DER by setMember. The version is an ASN1Integer, set through a
 * range-checked helper and read back through intValue.
 */
#include "RExtendedCertificateInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RExtendedCertificateInfo";
}  // namespace

const Layout& RExtendedCertificateInfo::layout() {
  using R = RExtendedCertificateInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_certificate, "certificate", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_attributes, "attributes", Universal(ASN1_TAG_SET), Presence::kRequired),
  };
  // Built on first use and shared by all instances. A component count other than three fails under
  // "asnSeq" with kNot3.
  static const Layout kLayout =
      R_LAYOUT(RExtendedCertificateInfo, Exactly(3, "asnSeq", veld::rtext::kNot3), kFields);
  return kLayout;
}

RExtendedCertificateInfo::RExtendedCertificateInfo() = default;

R_SEQUENCE_RECORD(RExtendedCertificateInfo);

int RExtendedCertificateInfo::setVersion(int version) {
  // The 0-to-4 check lives only in this setter. A decoded record can therefore hold, and
  // getVersion return, a version that this setter would refuse.
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int RExtendedCertificateInfo::setCertificate(RCertificate& certificate) {
  return setMember(*this, layout(), R_SITE, m_certificate, certificate);
}

int RExtendedCertificateInfo::setattributes(RAttributes& attributes) {
  // Same path as setCertificate: the attributes go in through their DER, and a failure reports
  // under the member's layout label.
  return setMember(*this, layout(), R_SITE, m_attributes, attributes);
}

int RExtendedCertificateInfo::getVersion() { return intValue(*this, m_version); }
