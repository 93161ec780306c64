/*
 * Encodes and decodes the two-member hash input through one static field layout. The setters and
 * getters report failures under this class name, and the destructor wipes both members.
 */
#include "RHashContent.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RHashContent";
}  // namespace

const Layout& RHashContent::layout() {
  using R = RHashContent;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_idn, "idn", Universal(ASN1_TAG_PRINTABLESTRING), Presence::kRequired),
      R_FIELD(R, m_randomNum, "randomNum", Universal(ASN1_TAG_BITSTRING), Presence::kRequired)
          .typeTestLabel("randomInfo"),
  };
  // Decoding demands exactly two components; any other count fails with the not-two text.
  static const Layout kLayout = R_LAYOUT(RHashContent, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RHashContent::RHashContent() = default;

R_RECORD_BASICS(RHashContent);

// Both members are wiped before they are destroyed, so neither value outlives the record.
RHashContent::~RHashContent() { wipeKeyMaterial(*this, {&m_idn, &m_randomNum}); }

// Both fields are required, so no presence bits are passed (0).
ByteString& RHashContent::toASN1Object() { return encode(*this, 0, layout()); }

int RHashContent::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

// The refusal names the class of the character, never the number: the
// PrintableString's own trace would quote the character.
int RHashContent::setIdn(const ByteString& idn) {
  const Site site = R_SITE;
  if (m_idn.setValue(idn) != 0) {
    return setError(site.file, site.line, kClass, site.method, "m_idn", 1, veld::rtext::kIdnNotPrintable);
  }
  return 0;
}

int RHashContent::setRandomNum(const ByteString& random) {
  // The 0 asks for no unused bits, so the octets become the whole bit string.
  return setPrimitive(*this, layout(), R_SITE, m_randomNum, m_randomNum.setBitString(random, 0));
}

ByteString& RHashContent::getIdn() { return getOctets(*this, kClass, R_SITE, "m_idn", m_idn); }

ByteString& RHashContent::getRandomNum() { return getBits(*this, kClass, R_SITE, "m_randomNum", m_randomNum); }
