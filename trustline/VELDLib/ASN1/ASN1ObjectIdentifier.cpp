/*
 * Converts OBJECT IDENTIFIER values between the library's text form and DER content octets. setOID
 * scans the text for digit runs, checks the first two arcs and packs the arcs into base-128
 * subidentifiers, and it replaces m_bsValue only when every step has worked. getOID walks
 * m_bsValue back into subidentifiers and prints them in decimal into the result buffer. Decoding
 * is the shared typed decoder, which demands the universal OID tag (or an accepted IMPLICIT tag)
 * and the primitive form.
 */
#include "ASN1ObjectIdentifier.h"

#include "ASN1Texts.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char kClass[] = "ASN1ObjectIdentifier";
// A twentieth arc makes setOID fail with 1, because the fixed array holds no more.
constexpr size_t kMaxArcs = 19;
// getOID refuses a value with more subidentifiers than this. The first subidentifier carries two
// arcs, so a value written by setOID (at most 19 arcs, so 18 subidentifiers) always fits.
constexpr size_t kMaxSubidentifiers = 19;

// An arc of 64 bits takes at most ten base-128 digits; the encoder and the
// text form are built in fixed arrays and byte strings, which report running
// out of memory instead of throwing.
constexpr size_t kMaxDigits = 10;

// Writes value as big-endian base-128 digits, with the high bit set on every digit but the last.
// The digits are collected low first and emitted in reverse. Example: 840 = 6*128 + 72 gives 0x86
// 0x48, and 0 gives the single octet 0x00.
void appendBase128(ByteString& out, uint64_t value) {
  char digits[kMaxDigits];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 0) {
    --n;
    out += static_cast<char>(digits[n] | (n > 0 ? 0x80 : 0));
  }
}

// 24 bytes hold the 20 decimal digits of the largest 64-bit value plus the terminator.
void appendNumber(ByteString& out, uint64_t value) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  out.append(digits, n);
}

}  // namespace

ASN1ObjectIdentifier::ASN1ObjectIdentifier() { m_ucPrimitiveTag = ASN1_TAG_OID; }

ASN1ObjectIdentifier::ASN1ObjectIdentifier(const ByteString& der) : ASN1ObjectIdentifier() {
  m_nErrorCode = fromASN1Object(der);
}

// No step follows decodeTyped here. getOID is where content that is no valid identifier gets
// reported, with 1.
int ASN1ObjectIdentifier::fromASN1Object(const ByteString& der) {
  return decodeTyped(der, kClass, ASN1_TAG_OID, veld::text::kNotOid, Form::kPrimitive);
}

// Example: "1 2 840 113549" gives the first subidentifier 1*40+2 = 42 (0x2A), then 0x86 0x48 and
// 0x86 0xF7 0x0D. Separators may be any non-digit bytes, may repeat and may lead or trail. A null
// text or a non-positive length counts as empty and fails with 2.
int ASN1ObjectIdentifier::setOID(const char* text, int length) {
  const size_t size = text != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  uint64_t arcs[kMaxArcs];
  size_t count = 0;
  int code = 0;
  size_t pos = 0;
  while (pos < size && code == 0) {
    if (text[pos] < '0' || text[pos] > '9') {
      ++pos;
      continue;
    }
    if (count == kMaxArcs) {
      code = 1;
      break;
    }
    uint64_t arc = 0;
    for (; pos < size && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
      // The check comes before the multiply, so arc*10+digit never passes 2^64-1.
      // 18446744073709551615 is the largest arc accepted.
      if (arc > (UINT64_MAX - digit) / 10) {
        code = 3;  // refused rather than wrapped
        break;
      }
      arc = arc * 10 + digit;
    }
    arcs[count++] = arc;
  }
  if (code == 0 && count < 2) code = 2;
  // The first two arcs share one subidentifier: 0 and 1 take a second arc
  // below 40, 2 any second arc that still fits 64 bits after adding 80.
  if (code == 0 && (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40) ||
                    (arcs[0] == 2 && arcs[1] > UINT64_MAX - 80))) {
    code = 3;
  }
  // The message quotes at most `size` bytes of the text, so a text without a terminator is not
  // read past its length.
  if (code != 0) {
    const ByteString shown(text != nullptr ? text : "", static_cast<int>(size));
    return SET_ERROR(kClass, "setOID", "nOID", code, veld::textf(veld::text::kOidText, shown.getString()).c_str());
  }
  // Encoding into a local buffer leaves m_bsValue untouched until the whole encoding has worked,
  // so a failed append keeps the old identifier.
  ByteString value;
  appendBase128(value, arcs[0] * 40 + arcs[1]);
  for (size_t i = 2; i < count; ++i) appendBase128(value, arcs[i]);
  if (value.getLastError() != 0) {
    return SET_ERROR(kClass, "setOID", "m_bsValue", 4, veld::text::kNoMemory);
  }
  m_bsValue = std::move(value);
  return 0;
}

int ASN1ObjectIdentifier::setOID(const char* text) {
  return setOID(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

int ASN1ObjectIdentifier::setOID(const ByteString& text) {
  return setOID(reinterpret_cast<const char*>(text.getBytes()), text.getLength());
}

// Fails with 2 on an empty value. Fails with 1 on more than 19 subidentifiers, or on a
// subidentifier that starts with 0x80, exceeds 64 bits or is cut off at the end. In those cases
// the result buffer stays empty.
ByteString& ASN1ObjectIdentifier::getOID(char separator) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  const unsigned char* data = m_bsValue.getBytes();
  const size_t size = static_cast<size_t>(m_bsValue.getLength() > 0 ? m_bsValue.getLength() : 0);
  if (size == 0) {
    m_nErrorCode = 2;
    SET_ERROR(kClass, "getOID", "nOID", 2, veld::text::kOidValue);
    return m_bsResult;
  }
  uint64_t subidentifiers[kMaxSubidentifiers];
  size_t count = 0;
  size_t pos = 0;
  bool ok = true;
  while (pos < size && ok) {
    if (count == kMaxSubidentifiers || data[pos] == 0x80) {
      ok = false;  // too many, or a padded (non-minimal) subidentifier
      break;
    }
    uint64_t value = 0;
    bool last = false;
    while (pos < size) {
      const unsigned char octet = data[pos++];
      // Refusing once the top seven bits are in use keeps the shift from dropping bits.
      if (value > (UINT64_MAX >> 7)) {
        ok = false;  // does not fit 64 bits
        break;
      }
      value = (value << 7) | (octet & 0x7F);
      if ((octet & 0x80) == 0) {
        last = true;
        break;
      }
    }
    if (!last) ok = false;  // cut in the middle of a subidentifier
    subidentifiers[count++] = value;
  }
  if (!ok) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getOID", "nOID", 1, veld::text::kOidValue);
    return m_bsResult;
  }
  const uint64_t first = subidentifiers[0];
  // The first subidentifier packs two arcs. Below 80 it is first*40+second, with a first arc of 0
  // or 1. From 80 on, the first arc is 2 and the rest is the second. Example: 42 gives 1 and 2,
  // and 100 gives 2 and 20.
  const uint64_t firstArc = first < 80 ? first / 40 : 2;
  ByteString out;
  appendNumber(out, firstArc);
  out += separator;
  appendNumber(out, first - firstArc * 40);
  for (size_t i = 1; i < count; ++i) {
    out += separator;
    appendNumber(out, subidentifiers[i]);
  }
  if (out.getLastError() != 0) {
    m_nErrorCode = 3;
    SET_ERROR(kClass, "getOID", "m_bsResult", 3, veld::text::kNoMemory);
    return m_bsResult;
  }
  m_bsResult = std::move(out);
  return m_bsResult;
}
