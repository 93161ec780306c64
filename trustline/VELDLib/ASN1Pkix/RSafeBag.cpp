/*
 * Encodes and decodes a PKCS#12 SafeBag. The layout covers only bagId and the optional attribute
 * SET. The [0] bag value between them is written and read by encodeBag and decodeBag, using the
 * texts in kValue, and is kept as its raw encoding in m_bagValue. Attributes are appended through
 * addListMember, which marks them present only on success.
 */
#include "RSafeBag.h"

#include "internal/BagValue.h"
#include "internal/RecordLayout.h"
#include "internal/RecordList.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RSafeBag";
const ListInfo kAttributes = R_LIST_INFO(RSafeBag);
// Label and messages for the hand-read bag value; __LINE__ gives its error traces a line in this
// file.
const BagValueTexts kValue = {"asnBagValue", veld::rtext::kBagValueOptionWrong, veld::rtext::kNotOneComponent,
                              __LINE__};
}  // namespace

// The value between the two rows is read and written by hand (BagValue.h).
const Layout& RSafeBag::layout() {
  using R = RSafeBag;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_bagId, "bagId", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(R, m_bagAttributes, "bagAttributes", Universal(ASN1_TAG_SET), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RSafeBag, AtLeast(2, "nCount", veld::rtext::kAtLeast2), kFields);
  return kLayout;
}

RSafeBag::RSafeBag() : m_ucBitMask(0) {}

R_RECORD_BASICS(RSafeBag);

ByteString& RSafeBag::toASN1Object() { return encodeBag(*this, m_ucBitMask, layout(), kValue, m_bagValue); }

int RSafeBag::readFresh(const ByteString& der) {
  // decodeBag fills a 32-bit mask, which is narrowed to the byte-sized member whether or not the
  // decode succeeded.
  uint32_t bits = 0;
  const int code = decodeBag(*this, &bits, layout(), kValue, m_bagValue, der);
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

int RSafeBag::setBagId(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_bagId, m_bagId.setOID(oid));
}

int RSafeBag::setBagId(const char* oid) { return setBagId(ByteString(oid)); }

void RSafeBag::setBagValue(const ByteString& der) { m_bagValue = der; }

int RSafeBag::addBagAttributes(RAttribute& attribute) {
  const int code =
      addListMember(*this, kAttributes, "addBagAttributes", "m_bagAttributes", m_bagAttributes, attribute, 2);
  // The bit is set only on success, so a failed first add leaves the attributes absent and
  // unwritten.
  if (code == 0) m_ucBitMask |= kBagAttributes;
  return code;
}

ByteString& RSafeBag::getBagId() { return getOidText(*this, kClass, R_SITE, "m_bagId", m_bagId); }

ByteString& RSafeBag::getBagAttributes(int index) {
  return listGet(*this, kAttributes, "getBagAttributes", "m_bagAttributes", m_bagAttributes, index);
}
