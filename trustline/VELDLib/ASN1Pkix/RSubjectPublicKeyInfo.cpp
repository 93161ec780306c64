/*
 * Maps SubjectPublicKeyInfo onto the shared record runner with a two-field table. The algorithm is
 * copied in through DER, and the key is stored as a bit string with no unused bits.
 */
#include "RSubjectPublicKeyInfo.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RSubjectPublicKeyInfo";
}  // namespace

const Layout& RSubjectPublicKeyInfo::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RSubjectPublicKeyInfo, m_algorithm, "algorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(RSubjectPublicKeyInfo, m_subjectPublicKey, "subjectPublicKey",
              Universal(ASN1_TAG_BITSTRING), Presence::kRequired),
  };
  // Exactly two components: a sequence with more or fewer is refused under "asnSeq" with the
  // not-two text.
  static const Layout kLayout =
      R_LAYOUT(RSubjectPublicKeyInfo, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

// No bit mask, since both components are required.
RSubjectPublicKeyInfo::RSubjectPublicKeyInfo() = default;

R_SEQUENCE_RECORD(RSubjectPublicKeyInfo);

int RSubjectPublicKeyInfo::setAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_algorithm, algorithm);
}

int RSubjectPublicKeyInfo::setSubjectPublicKey(const ByteString& key) {
  return setPrimitive(*this, layout(), R_SITE, m_subjectPublicKey,
                      m_subjectPublicKey.setBitString(key, 0));
}

ByteString& RSubjectPublicKeyInfo::getSubjectPublicKey() {
  return getBits(*this, kClass, R_SITE, "m_subjectPublicKey", m_subjectPublicKey);
}
