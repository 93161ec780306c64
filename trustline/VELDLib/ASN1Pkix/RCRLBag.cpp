/*
 * Reads and writes a CRL bag: the shared layout handles the identifier, while encodeBag and
 * decodeBag handle the value after it with the texts in kValue. The value is kept as raw octets in
 * m_crlValue.
 */
#include "RCRLBag.h"

#include "internal/BagValue.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RCRLBag";
// The labels and error texts for the value, which is handled by hand, together with this line's
// number as the site.
const BagValueTexts kValue = {"asnSeqCrlValue", veld::rtext::kCrlValueOption, veld::rtext::kCrlValueNotOne, __LINE__};
}  // namespace

// The value after the identifier is read and written by hand (BagValue.h).
const Layout& RCRLBag::layout() {
  // Only the identifier is listed, yet Exactly(2, ...) requires two components, because the value
  // read by hand is the second one.
  static constexpr Field kFields[] = {
      R_FIELD(RCRLBag, m_crlId, "crlId", Universal(ASN1_TAG_OID), Presence::kRequired),
  };
  // Its type-test text ends without a full stop.
  static const Layout kLayout =
      R_LAYOUT(RCRLBag, Exactly(2, "nCount", veld::rtext::kNot2), kFields).typeTextsEndWith("");
  return kLayout;
}

RCRLBag::RCRLBag() = default;

R_RECORD_BASICS(RCRLBag);

ByteString& RCRLBag::toASN1Object() { return encodeBag(*this, 0, layout(), kValue, m_crlValue); }

int RCRLBag::readFresh(const ByteString& der) {
  return decodeBag(*this, nullptr, layout(), kValue, m_crlValue, der);
}

int RCRLBag::setCrlId(const ByteString& oid) {
  // setOID's result goes to setPrimitive, which turns a refused identifier into error 1 under the
  // member's label.
  return setPrimitive(*this, layout(), R_SITE, m_crlId, m_crlId.setOID(oid));
}

int RCRLBag::setCrlId(const char* oid) { return setCrlId(ByteString(oid)); }

void RCRLBag::setCrlValue(const ByteString& der) { m_crlValue = der; }

ByteString& RCRLBag::getCrlId() { return getOidText(*this, kClass, R_SITE, "m_crlId", m_crlId); }

ByteString& RCRLBag::getCrlValue() {
  // The raw value is returned as stored and cannot fail, so the error code is reset to 0.
  m_nErrorCode = 0;
  return m_crlValue;
}
