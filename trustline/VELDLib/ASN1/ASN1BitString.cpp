/*
 * Decodes, builds and reads BIT STRING values, whose stored content is the unused-bit count octet
 * followed by the bits. Decoding runs inside a DecodeTransaction. The typed decoder reads the
 * element, joinBitSegments flattens a constructed value, and the count is checked. The transaction
 * is committed only when every step passes, so a failure keeps the earlier value and tag state.
 * setBitString writes the count octet and the bits, and getBitString splits them apart again into
 * the result buffer.
 */
#include "ASN1BitString.h"

#include "ASN1Texts.h"
#include "ByteCursor.h"

namespace {
constexpr const char kClass[] = "ASN1BitString";
}  // namespace

ASN1BitString::ASN1BitString() { m_ucPrimitiveTag = ASN1_TAG_BITSTRING; }

ASN1BitString::ASN1BitString(const ByteString& der) : ASN1BitString() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1BitString::fromASN1Object(const ByteString& der) {
  DecodeTransaction transaction(*this, der);
  int code = decodeTypedElement(transaction, kClass, ASN1_TAG_BITSTRING, veld::text::kNotBitString, Form::kAny);
  // 0x20 is the constructed bit the decoder kept; a join failure is reported again under this
  // method as code 3.
  if (code == 0 && m_ucConstructed == 0x20 && joinBitSegments() != 0) {
    SET_ERROR(kClass, "fromASN1Object", "extractValue", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  // The count is checked on the joined value, so a first octet of 8 or more is refused whether the
  // value came primitive or in segments.
  if (code == 0 && m_bsValue.getLength() > 0 && m_bsValue.getBytes()[0] > 7) {
    const int unused = m_bsValue.getBytes()[0];
    SET_ERROR(kClass, "fromASN1Object", "unusedBits", 3, veld::textf(veld::text::kUnusedBits, unused).c_str());
    code = 3;
  }
  if (code == 0) transaction.commit();
  return code;
}

int ASN1BitString::joinBitSegments() {
  static constexpr char kMethod[] = "extractValue";
  trustline_base::ByteCursor in(m_bsValue);
  ByteString bits;
  uint8_t unused = 0;
  while (!in.empty()) {
    uint8_t tag = 0;
    in.takeByte(&tag);
    if (tag != ASN1_TAG_BITSTRING) {
      return SET_ERROR(kClass, kMethod, "Value", 1,
                       veld::textf(veld::text::kNotBitString, static_cast<int>(tag)).c_str());
    }
    trustline_base::BerLength length;
    // Each segment needs at least its own count octet, so a length of 0 is refused, as are an
    // indefinite length and one reaching past the value.
    if (in.takeBerLength(&length) != trustline_base::BerRead::kOk || length.indefinite || length.length < 1 ||
        length.length > in.remaining()) {
      return SET_ERROR(kClass, kMethod, "Value", 2, veld::text::kLengthError);
    }
    // Only the last segment may leave bits unused at its end.
    if (unused != 0) {
      return SET_ERROR(kClass, kMethod, "Value", 4, veld::text::kFormatError);
    }
    // This segment's count is kept so the next turn can refuse it when it is non-zero; the last
    // one becomes the count of the whole value.
    in.takeByte(&unused);
    bits += ByteString(in.current(), static_cast<int>(length.length - 1));
    if (bits.getLastError() != 0) {
      return SET_ERROR(kClass, kMethod, "Value", 3, veld::text::kNoMemory);
    }
    in.skip(length.length - 1);
  }
  // For example, segments 03 02 00 AB and 03 02 04 C0 join to 04 AB C0; a constructed value with
  // no segments becomes the single octet 00.
  ByteString value(&unused, 1);
  value += bits;
  if (value.getLastError() != 0) {
    return SET_ERROR(kClass, kMethod, "Value", 3, veld::text::kNoMemory);
  }
  m_bsValue = std::move(value);
  m_ucConstructed = 0;  // the joined value is primitive
  return 0;
}

int ASN1BitString::setBitString(const ByteString& bits, int trim) {
  const unsigned char* data = bits.getBytes();
  int length = bits.getLength() > 0 ? bits.getLength() : 0;
  unsigned char unused = 0;
  if (trim == 1 && length > 0) {
    while (length > 0 && data[length - 1] == 0) --length;
    // An all-zero input has no bit left to name, so it is refused with 1 and the value is
    // unchanged.
    if (length == 0) {
      return SET_ERROR(kClass, "setBitString", "nLen", 1, veld::text::kBitStringNull);
    }
    // For example, a last octet 0xA0 has five zero bits below its lowest set bit, so the count is
    // 5; with trim other than 1 every byte is kept and the count is 0.
    for (unsigned char last = data[length - 1]; (last & 1) == 0; last >>= 1) ++unused;
  }
  ByteString value(&unused, 1);
  value += ByteString(data, length);
  m_bsValue = value;
  return 0;
}

int ASN1BitString::setBitString(const unsigned char* bits, int length, int trim) {
  // A null pointer or a non-positive length becomes an empty copy, which stores the single count
  // octet 00.
  const ByteString copy(bits, bits != nullptr && length > 0 ? length : 0);
  if (setBitString(copy, trim) != 0) {
    return SET_ERROR(kClass, "setBitString", "this", 1, m_bsErrorMsg.getString());
  }
  return 0;
}

// The error state and the result are cleared first; an empty value sets the error code 1 and
// unusedBits 0 and returns the empty result.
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
