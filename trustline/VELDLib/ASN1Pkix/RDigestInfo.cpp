/*
 * Pairs a required algorithm identifier with a required octet string digest; the layout counts
 * them exactly, and the shared sequence macro encodes and decodes them. The algorithm is copied in
 * through setMember, the digest through setPrimitive on the octet string's setValue result, and
 * getDigest returns the octets through getOctets.
 */
#include "RDigestInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RDigestInfo::layout() {
  using R = RDigestInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_digestAlgorithm, "digestAlgorithm", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_digest, "digest", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RDigestInfo, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RDigestInfo::RDigestInfo() = default;

R_SEQUENCE_RECORD(RDigestInfo);

int RDigestInfo::setDigestAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_digestAlgorithm, algorithm);
}

int RDigestInfo::setDigest(const ByteString& digest) {
  return setPrimitive(*this, layout(), R_SITE, m_digest, m_digest.setValue(digest));
}

ByteString& RDigestInfo::getDigest() { return getOctets(*this, "RDigestInfo", R_SITE, "m_digest", m_digest); }
