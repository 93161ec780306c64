#include "ASN1ObjectIdentifier.h"

#include "internal/ASN1Texts.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char kClass[] = "ASN1ObjectIdentifier";
constexpr size_t kMaxArcs = 19;
constexpr size_t kMaxSubidentifiers = 19;

void appendBase128(std::string& out, uint64_t value) {
  char digits[10];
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

}  // namespace

ASN1ObjectIdentifier::ASN1ObjectIdentifier() { m_ucPrimitiveTag = ASN1_TAG_OID; }

ASN1ObjectIdentifier::ASN1ObjectIdentifier(const ByteString& der) : ASN1ObjectIdentifier() {
  m_nErrorCode = fromASN1Object(der);
}

ASN1ObjectIdentifier::~ASN1ObjectIdentifier() = default;

int ASN1ObjectIdentifier::fromASN1Object(const ByteString& der) {
  return decodeTyped(der, kClass, ASN1_TAG_OID, veld::text::kNotOid);
}

int ASN1ObjectIdentifier::setOID(const char* text, int length) {
  const size_t size = text != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  const std::string shown(text != nullptr ? text : "", size);
  std::vector<uint64_t> arcs;
  int code = 0;
  size_t pos = 0;
  while (pos < size && code == 0) {
    if (text[pos] < '0' || text[pos] > '9') {
      ++pos;
      continue;
    }
    if (arcs.size() == kMaxArcs) {
      code = 1;
      break;
    }
    uint64_t arc = 0;
    for (; pos < size && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
      if (arc > (UINT64_MAX - digit) / 10) {
        code = 3;  // refused rather than wrapped
        break;
      }
      arc = arc * 10 + digit;
    }
    arcs.push_back(arc);
  }
  if (code == 0 && arcs.size() < 2) code = 2;
  // The first two arcs share one subidentifier: 0 and 1 take a second arc
  // below 40, 2 any second arc that still fits 64 bits after adding 80.
  if (code == 0 && (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40) ||
                    (arcs[0] == 2 && arcs[1] > UINT64_MAX - 80))) {
    code = 3;
  }
  if (code != 0) {
    SET_ERROR(kClass, "setOID", "nOID", code, veld::textf(veld::text::kOidText, shown.c_str()).c_str());
    return code;
  }
  std::string value;
  appendBase128(value, arcs[0] * 40 + arcs[1]);
  for (size_t i = 2; i < arcs.size(); ++i) appendBase128(value, arcs[i]);
  m_bsValue.setData(value.data(), static_cast<int>(value.size()));
  return 0;
}

int ASN1ObjectIdentifier::setOID(const char* text) {
  return setOID(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

int ASN1ObjectIdentifier::setOID(const ByteString& text) {
  return setOID(reinterpret_cast<const char*>(text.getBytes()), text.getLength());
}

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
  std::vector<uint64_t> subidentifiers;
  size_t pos = 0;
  bool ok = true;
  while (pos < size && ok) {
    if (subidentifiers.size() == kMaxSubidentifiers || data[pos] == 0x80) {
      ok = false;  // too many, or a padded (non-minimal) subidentifier
      break;
    }
    uint64_t value = 0;
    bool last = false;
    while (pos < size) {
      const unsigned char octet = data[pos++];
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
    subidentifiers.push_back(value);
  }
  if (!ok) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getOID", "nOID", 1, veld::text::kOidValue);
    return m_bsResult;
  }
  const uint64_t first = subidentifiers[0];
  const uint64_t firstArc = first < 80 ? first / 40 : 2;
  std::string out = std::to_string(firstArc);
  out += separator;
  out += std::to_string(first - firstArc * 40);
  for (size_t i = 1; i < subidentifiers.size(); ++i) {
    out += separator;
    out += std::to_string(subidentifiers[i]);
  }
  m_bsResult.setData(out.data(), static_cast<int>(out.size()));
  return m_bsResult;
}
