/*
 * Binds the two required members of the Certificates sequence to one static field table, and
 * routes encoding, decoding and both setters through the shared record helpers that read that
 * table. The layout demands exactly two components and reports any other count under "nCount", so
 * a user certificate always travels with its certification path.
 */
#include "RCertificates.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RCertificates::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RCertificates, m_userCertificate, "userCertificate", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(RCertificates, m_certificationPath, "certificationPath", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
  };
  static const Layout kLayout =
      R_LAYOUT(RCertificates, Exactly(2, "nCount", veld::rtext::kNot2), kFields).typeTextsEndWith("");
  return kLayout;
}

RCertificates::RCertificates() = default;

R_RECORD_BASICS(RCertificates);

// The bit mask is 0 because neither member is optional, so the encoder has no presence to look up.
ByteString& RCertificates::toASN1Object() { return encode(*this, 0, layout()); }

int RCertificates::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

int RCertificates::setUserCertificate(RCertificate& certificate) {
  return setMember(*this, layout(), R_SITE, m_userCertificate, certificate);
}

int RCertificates::setCertificationPath(RPCaPubs& path) {
  return setMember(*this, layout(), R_SITE, m_certificationPath, path);
}
