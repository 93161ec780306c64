#include "ASN1OctetString.h"

#include "internal/ASN1Texts.h"
#include "internal/BerLength.h"

#include <string>

namespace {
constexpr const char kClass[] = "ASN1OctetString";
}  // namespace

ASN1OctetString::ASN1OctetString() { m_ucPrimitiveTag = ASN1_TAG_OCTETSTRING; }

ASN1OctetString::ASN1OctetString(const ByteString& der) : ASN1OctetString() {
  m_nErrorCode = fromASN1Object(der);
}

ASN1OctetString::~ASN1OctetString() = default;

int ASN1OctetString::fromASN1Object(const ByteString& der) {
  const ByteString previous(m_bsValue);
  int code = decodeTyped(der, kClass, ASN1_TAG_OCTETSTRING, veld::text::kNotOctetString);
  if (code != 0) return code;
  if (m_ucConstructed == 0x20 && extractValue() != 0) {
    m_bsValue = previous;  // a failed decode keeps the old value
    SET_ERROR(kClass, "fromASN1Object", "extractValue", 3, m_bsErrorMsg.getString());
    return 3;
  }
  return 0;
}

int ASN1OctetString::extractValue() {
  const unsigned char* data = m_bsValue.getBytes();
  const size_t size = static_cast<size_t>(m_bsValue.getLength() > 0 ? m_bsValue.getLength() : 0);
  std::string joined;
  size_t pos = 0;
  while (pos < size) {
    if (data[pos] != ASN1_TAG_OCTETSTRING) {
      SET_ERROR(kClass, "extractValue", "Value", 1,
                veld::textf(veld::text::kNotOctetString, static_cast<int>(data[pos])).c_str());
      return 1;
    }
    ++pos;
    size_t length = 0;
    if (veld::ber::readLength(data, size, pos, length) != veld::ber::Length::Definite ||
        length > size - pos) {
      SET_ERROR(kClass, "extractValue", "Value", 2, veld::text::kLengthError);
      return 2;
    }
    joined.append(reinterpret_cast<const char*>(data + pos), length);
    pos += length;
  }
  m_bsValue.setData(joined.data(), static_cast<int>(joined.size()));
  // The joined value is primitive: encoding it again must not claim otherwise.
  m_ucConstructed = 0;
  return 0;
}
