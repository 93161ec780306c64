#include "ASN1BitString.h"

#include "internal/ASN1Texts.h"

namespace {
constexpr const char kClass[] = "ASN1BitString";
}  // namespace

ASN1BitString::ASN1BitString() { m_ucPrimitiveTag = ASN1_TAG_BITSTRING; }

ASN1BitString::ASN1BitString(const ByteString& der) : ASN1BitString() {
  m_nErrorCode = fromASN1Object(der);
}

ASN1BitString::~ASN1BitString() = default;

int ASN1BitString::fromASN1Object(const ByteString& der) {
  int code = decodeTyped(der, kClass, ASN1_TAG_BITSTRING, veld::text::kNotBitString);
  if (code != 0) return code;
  if (m_bsValue.getLength() > 0 && m_bsValue.getBytes()[0] > 7) {
    const int unused = m_bsValue.getBytes()[0];
    SET_ERROR(kClass, "fromASN1Object", "unusedBits", 3, veld::textf(veld::text::kUnusedBits, unused).c_str());
    return 3;
  }
  return 0;
}

int ASN1BitString::setBitString(const ByteString& bits, int trim) {
  const unsigned char* data = bits.getBytes();
  int length = bits.getLength() > 0 ? bits.getLength() : 0;
  unsigned char unused = 0;
  if (trim == 1 && length > 0) {
    while (length > 0 && data[length - 1] == 0) --length;
    if (length == 0) {
      SET_ERROR(kClass, "setBitString", "nLen", 1, veld::text::kBitStringNull);
      return 1;
    }
    for (unsigned char last = data[length - 1]; (last & 1) == 0; last >>= 1) ++unused;
  }
  ByteString value(&unused, 1);
  value += ByteString(data, length);
  m_bsValue = value;
  return 0;
}

int ASN1BitString::setBitString(const unsigned char* bits, int length, int trim) {
  const ByteString copy(bits, bits != nullptr && length > 0 ? length : 0);
  if (setBitString(copy, trim) != 0) {
    SET_ERROR(kClass, "setBitString", "this", 1, m_bsErrorMsg.getString());
    return 1;
  }
  return 0;
}

ByteString& ASN1BitString::getBitString(int& unusedBits) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  const int length = m_bsValue.getLength();
  if (length <= 0) {
    unusedBits = 0;
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getBitString", "m_bsValue", 1, veld::text::kBitStringEmpty);
    return m_bsResult;
  }
  unusedBits = m_bsValue.getBytes()[0];
  m_bsResult.setData(m_bsValue.getBytes() + 1, length - 1);
  return m_bsResult;
}
