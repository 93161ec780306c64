/*
 * Decodes INTEGER only as a primitive element and converts its two's-complement content to and
 * from an int or a byte string with a sign. setInteger and getInteger work within four octets.
 * setBigInteger and getBigInteger add or drop one 0x00 or 0xFF sign octet around the given bytes.
 */
#include "ASN1Integer.h"

#include "ASN1Texts.h"
#include "ByteIO.h"

ASN1Integer::ASN1Integer() { m_ucPrimitiveTag = ASN1_TAG_INTEGER; }

ASN1Integer::ASN1Integer(const ByteString& der) : ASN1Integer() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1Integer::fromASN1Object(const ByteString& der) {
  return decodeTyped(der, "ASN1Integer", ASN1_TAG_INTEGER, veld::text::kNotInteger, Form::kPrimitive);
}

int ASN1Integer::setInteger(int value) {
  unsigned char octets[4];
  // The four octets are written most significant first.
  byteio::Writer(octets, sizeof octets).U32(static_cast<uint32_t>(value));
  // Drop leading octets that only repeat the sign of the next one.
  int start = 0;
  // For example, 128 is 00 00 00 80, and the loop stops at index 2 because 80 has its top bit set,
  // leaving 00 80; -1 shrinks to FF and 0 to 00.
  while (start < 3) {
    bool redundantZero = octets[start] == 0x00 && (octets[start + 1] & 0x80) == 0;
    bool redundantOnes = octets[start] == 0xFF && (octets[start + 1] & 0x80) != 0;
    if (!redundantZero && !redundantOnes) break;
    ++start;
  }
  m_bsValue.setData(octets + start, 4 - start);
  return 0;
}

int ASN1Integer::getInteger() {
  const int length = m_bsValue.getLength();
  // An empty value and one of five or more octets both read as 0, the same as a true zero.
  if (length <= 0 || length >= 5) return 0;
  const unsigned char* octets = m_bsValue.getBytes();
  // The start is all ones for a negative first octet, which sign-extends. For example, FF 7F gives
  // 0xFFFFFF7F, which is -129.
  uint32_t value = (octets[0] & 0x80) ? 0xFFFFFFFFu : 0u;
  for (int i = 0; i < length; ++i) value = (value << 8) | octets[i];
  return static_cast<int>(value);
}

int ASN1Integer::setBigInteger(const unsigned char* data, int length, int sign) {
  // A null pointer or a non-positive length clears the value, whatever the sign.
  if (data == nullptr || length <= 0) {
    m_bsValue.clear();
    return 0;
  }
  const bool topBit = (data[0] & 0x80) != 0;
  ByteString value;
  // For example, 80 with sign 0 becomes 00 80. A sign other than 0 or -1 adds no octet.
  if (sign == 0 && topBit) value += '\0';
  if (sign == -1 && !topBit) value += static_cast<char>(0xFF);
  value += ByteString(data, length);
  m_bsValue = value;
  return 0;
}

int ASN1Integer::setBigInteger(const ByteString& data, int sign) {
  return setBigInteger(data.getBytes(), data.getLength(), sign);
}

int ASN1Integer::getBigInteger(ByteString& out, bool keepSignOctet) {
  const int length = m_bsValue.getLength();
  if (length <= 0) {
    out.clear();
    return 0;
  }
  const unsigned char* octets = m_bsValue.getBytes();
  const int result = (octets[0] & 0x80) ? -1 : 0;
  // A lone 00 or FF is kept whole. A leading 00 or FF is dropped even when it was not needed for
  // the sign, so 00 01 gives 01.
  if (!keepSignOctet && length > 1 && (octets[0] == 0x00 || octets[0] == 0xFF)) {
    out.setData(octets + 1, length - 1);
  } else {
    out.setData(octets, length);
  }
  return result;
}
