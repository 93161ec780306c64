/*
 * Encodes and decodes the two-field key info record through the generic table-driven encode and
 * decode helpers. The object identifier is taken and returned as text by its setter and getter.
 * Unlike its sibling records, it defines toASN1Object, fromASN1Object and readFresh itself rather
 * than through a record macro.
 */
#include "RKeySpecificInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKeySpecificInfo";
}  // namespace

const Layout& RKeySpecificInfo::layout() {
  using R = RKeySpecificInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_algorithm, "algorithm", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(R, m_counter, "counter", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
  };
  // Exactly two components; a different count is reported under "asnSeq".
  static const Layout kLayout = R_LAYOUT(RKeySpecificInfo, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RKeySpecificInfo::RKeySpecificInfo() = default;

// Both fields are required, so encoding gets no presence bits.
ByteString& RKeySpecificInfo::toASN1Object() { return encode(*this, 0, layout()); }

int RKeySpecificInfo::fromASN1Object(const ByteString& der) { return decodeWhole(*this, der); }

int RKeySpecificInfo::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

int RKeySpecificInfo::setAlgorithm(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_algorithm, m_algorithm.setOID(oid));
}

// The C string is wrapped in a ByteString and takes the same path, so its errors are reported the
// same way.
int RKeySpecificInfo::setAlgorithm(const char* oid) { return setAlgorithm(ByteString(oid)); }

int RKeySpecificInfo::setCounter(const ByteString& counter) {
  // The counter goes through setPrimitive, so a refusal is traced on this record as code 1.
  return setPrimitive(*this, layout(), R_SITE, m_counter, m_counter.setValue(counter));
}

ByteString& RKeySpecificInfo::getAlgorithm() { return getOidText(*this, kClass, R_SITE, "m_algorithm", m_algorithm); }

ByteString& RKeySpecificInfo::getCounter() { return getOctets(*this, kClass, R_SITE, "m_counter", m_counter); }
