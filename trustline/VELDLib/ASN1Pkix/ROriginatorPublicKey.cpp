/*
 * Pairs an algorithm identifier with a BIT STRING key. The sequence runner requires both fields
 * and exactly two components.
 */
#include "ROriginatorPublicKey.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "ROriginatorPublicKey";
}  // namespace

const Layout& ROriginatorPublicKey::layout() {
  using R = ROriginatorPublicKey;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_algorithm, "algorithm", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_publicKey, "publicKey", Universal(ASN1_TAG_BITSTRING), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(ROriginatorPublicKey, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

ROriginatorPublicKey::ROriginatorPublicKey() = default;

R_SEQUENCE_RECORD(ROriginatorPublicKey);

int ROriginatorPublicKey::setAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_algorithm, algorithm);
}

int ROriginatorPublicKey::setPublicKey(const ByteString& key) {
  // The unused-bit count is 0, so the key is taken as whole octets. setPrimitive turns a refusal
  // from setBitString into the record's error.
  return setPrimitive(*this, layout(), R_SITE, m_publicKey, m_publicKey.setBitString(key, 0));
}

// getBits returns the octets after the unused-bit count and flags an empty value with code 1.
ByteString& ROriginatorPublicKey::getPublicKey() { return getBits(*this, kClass, R_SITE, "m_publicKey", m_publicKey); }
