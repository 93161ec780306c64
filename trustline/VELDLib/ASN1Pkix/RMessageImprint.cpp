/*
 * Encodes and decodes a pair of hash algorithm and hash value through a two-field table and the
 * sequence record macro. The algorithm getter reads the identifier text from the member algorithm
 * record and reports that record's failure on this one as code 1 with an empty result.
 */
#include "RMessageImprint.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RMessageImprint";
}  // namespace

const Layout& RMessageImprint::layout() {
  using R = RMessageImprint;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_hashAlgorithm, "hashAlgorithm", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_hashedMessage, "hashedMessage", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  // Exactly two components; other counts fail under "count".
  static const Layout kLayout = R_LAYOUT(RMessageImprint, Exactly(2, "count", veld::rtext::kNot2), kFields);
  return kLayout;
}

RMessageImprint::RMessageImprint() = default;

R_SEQUENCE_RECORD(RMessageImprint);

int RMessageImprint::setHashAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_hashAlgorithm, algorithm);
}

int RMessageImprint::setHashedMessage(const ByteString& hash) {
  return setPrimitive(*this, layout(), R_SITE, m_hashedMessage, m_hashedMessage.setValue(hash));
}

ByteString& RMessageImprint::getHashAlgorithm() {
  const Site site = R_SITE;
  // The error code is cleared first, so an earlier failure does not linger after a successful
  // read.
  m_nErrorCode = 0;
  m_bsResult = m_hashAlgorithm.getAlgorithm();
  // The member's error is tested after the read; on failure the result filled above is cleared
  // again, and the member's message becomes the detail.
  if (m_hashAlgorithm.getError() != 0) {
    m_nErrorCode = 1;
    m_bsResult.clear();
    setError(site.file, site.line, kClass, site.method, "m_hashAlgorithm", 1,
             m_hashAlgorithm.getErrorMessage().getString());
  }
  return m_bsResult;
}

ByteString& RMessageImprint::getHashedMessage() {
  return getOctets(*this, kClass, R_SITE, "m_hashedMessage", m_hashedMessage);
}
