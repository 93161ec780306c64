/*
 * Reads and writes a certificate bag: the layout handles the identifier, while encodeBag and
 * decodeBag handle the value after it with the texts in kValue. The value is kept as raw octets in
 * m_certValue, which is never interpreted.
 */
#include "RCertBag.h"

#include "internal/BagValue.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RCertBag";
// The value's labels and error texts, with this line's number as the site.
const BagValueTexts kValue = {"seqBagValue", veld::rtext::kCertValueOption, veld::rtext::kNotOneComponentNoStop, __LINE__};
}  // namespace

// The value after the identifier is read and written by hand (BagValue.h).
const Layout& RCertBag::layout() {
  // Only the identifier is listed, but two components are required, because the value read by hand
  // is the second one.
  static constexpr Field kFields[] = {
      R_FIELD(RCertBag, m_certId, "certId", Universal(ASN1_TAG_OID), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RCertBag, Exactly(2, "nCount", veld::rtext::kNotTwo), kFields);
  return kLayout;
}

RCertBag::RCertBag() = default;

R_RECORD_BASICS(RCertBag);

ByteString& RCertBag::toASN1Object() { return encodeBag(*this, 0, layout(), kValue, m_certValue); }

int RCertBag::readFresh(const ByteString& der) {
  return decodeBag(*this, nullptr, layout(), kValue, m_certValue, der);
}

int RCertBag::setCertId(const ByteString& oid) {
  // setOID's result goes to setPrimitive, which reports a refused identifier as error 1 under the
  // member's label.
  return setPrimitive(*this, layout(), R_SITE, m_certId, m_certId.setOID(oid));
}

int RCertBag::setCertId(const char* oid) { return setCertId(ByteString(oid)); }

void RCertBag::setCertValue(const ByteString& der) { m_certValue = der; }

ByteString& RCertBag::getCertId() { return getOidText(*this, kClass, R_SITE, "m_certId", m_certId); }

ByteString& RCertBag::getCertValue() {
  // The stored octets cannot fail, so the error code is cleared before they are returned.
  m_nErrorCode = 0;
  return m_certValue;
}
