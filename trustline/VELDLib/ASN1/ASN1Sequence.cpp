#include "ASN1Sequence.h"

#include "internal/ASN1Texts.h"
#include "internal/BerLength.h"

#include <new>

using veld::ber::Length;

namespace {
constexpr const char kClass[] = "ASN1Sequence";
constexpr size_t kGrowth = 20;  // table entries added at a time
}  // namespace

ASN1Sequence::ASN1Sequence() : ASN1Sequence(ASN1_TAG_SEQUENCE) {}

ASN1Sequence::ASN1Sequence(unsigned char tag) {
  m_ucPrimitiveTag = tag;
  m_components.reserve(kGrowth);
}

ASN1Sequence::ASN1Sequence(const ByteString& der) : ASN1Sequence() {
  m_nErrorCode = fromASN1Object(der);
}

ASN1Sequence::~ASN1Sequence() = default;

int ASN1Sequence::fromASN1Object(const ByteString& der) {
  return decodeContainer(der, kClass, ASN1_TAG_SEQUENCE, veld::text::kNotSequence);
}

int ASN1Sequence::decodeContainer(const ByteString& der, const char* className,
                                  unsigned char ownTag, const char* wrongTag) {
  int code = decodeTyped(der, className, ownTag, wrongTag);
  if (code != 0) return code;
  if (ExtractComponentInfo() != 0) {
    SET_ERROR(className, "fromASN1Object", "ExtractComponentInfo", 3, m_bsErrorMsg.getString());
    return 3;
  }
  return 0;
}

int ASN1Sequence::ReallocCompontntInfo() {
  try {
    m_components.reserve(m_components.capacity() + kGrowth);
  } catch (const std::bad_alloc&) {
    SET_ERROR(kClass, "ReallocCompontntInfo", "pComponentInfo", 1, veld::text::kNoMemory);
    return 1;
  }
  return 0;
}

int ASN1Sequence::ExtractComponentInfo() {
  static constexpr char kMethod[] = "ExtractComponentInfo";
  m_components.clear();
  const unsigned char* data = m_bsValue.getBytes();
  const size_t size = static_cast<size_t>(m_bsValue.getLength() > 0 ? m_bsValue.getLength() : 0);
  size_t pos = 0;
  while (pos < size) {
    unsigned char prim = 0, tagged = 0, cls = 0;
    int option = -1;
    if (checkASN1Member(data[pos], prim, tagged, option, cls) != 0) {
      m_components.clear();
      SET_ERROR(kClass, kMethod, "checkASN1Member", 1, m_bsErrorMsg.getString());
      return 1;
    }
    if (m_components.size() == m_components.capacity() && ReallocCompontntInfo() != 0) {
      m_components.clear();
      SET_ERROR(kClass, kMethod, "ReallocCompontntInfo", 2, m_bsErrorMsg.getString());
      return 2;
    }
    Component entry{static_cast<int>(pos), 0, 0};
    size_t lengthAt = pos + 1;
    bool explicitTag = tagged == ASN1_EXPLICIT;
    if (tagged == ASN1_HIGHTAG) {
      int number = 0;
      int n = GetHighTag(data + pos, static_cast<int>(size - pos), number, true);
      if (n == 0) {
        m_components.clear();
        SET_ERROR(kClass, kMethod, "GetHighTag", 3, m_bsErrorMsg.getString());
        return 3;
      }
      entry.tagCode = number;
      lengthAt = pos + static_cast<size_t>(n);
      explicitTag = data[pos] == 0xBF;
    } else if (tagged == ASN1_UNTAGGED) {
      entry.tagCode = -static_cast<int>(prim);
    } else {
      entry.tagCode = option;
    }
    size_t next = lengthAt;
    size_t length = 0;
    Length kind = veld::ber::readLength(data, size, next, length);
    if (kind == Length::Indefinite) {
      int found = 0;
      if (findIndefiniteLengEnd(data + next, static_cast<int>(size - next), found) != 0) {
        const int code = explicitTag ? 4 : 5;
        m_components.clear();
        SET_ERROR(kClass, kMethod, "findIndefiniteLengEnd", code, m_bsErrorMsg.getString());
        return code;
      }
      length = static_cast<size_t>(found) + 2;
    } else if (kind != Length::Definite || length > size - next) {
      // A component that claims more than the content holds is refused.
      m_components.clear();
      SET_ERROR(kClass, kMethod, "nValueLen", 6, veld::text::kLengthError);
      return 6;
    }
    pos = next + length;
    m_components.push_back(entry);
  }
  for (size_t i = 0; i < m_components.size(); ++i) {
    const size_t end = i + 1 < m_components.size() ? static_cast<size_t>(m_components[i + 1].offset) : size;
    m_components[i].length = static_cast<int>(end - static_cast<size_t>(m_components[i].offset));
  }
  return 0;
}

int ASN1Sequence::addComponent(ASN1Object& object) {
  const ByteString& encoded = object.toASN1Object();
  return addComponent(encoded, object.getOptionTagNo());
}

int ASN1Sequence::addComponent(const ByteString& encoded, int tagCode) {
  if (m_components.size() == m_components.capacity() && ReallocCompontntInfo() != 0) {
    SET_ERROR(kClass, "addComponent", "ReallocCompontntInfo", 1, m_bsErrorMsg.getString());
    return 1;
  }
  const ByteString copy(encoded);  // the argument may be this object's own buffer
  Component entry{m_bsValue.getLength(), copy.getLength(), tagCode};
  m_bsValue += copy;
  m_components.push_back(entry);
  return 0;
}

ByteString& ASN1Sequence::getComponent(int index) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  if (!inRange(index)) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getComponent", "index", 1,
              veld::textf(veld::text::kComponentIndex, getComponentCount(), index).c_str());
    return m_bsResult;
  }
  const Component& c = m_components[static_cast<size_t>(index)];
  m_bsResult.setData(m_bsValue.getBytes() + c.offset, c.length);
  return m_bsResult;
}

ByteString& ASN1Sequence::getOptionComponent(int tagNo) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  for (const Component& c : m_components) {
    if (c.tagCode == tagNo) {
      m_bsResult.setData(m_bsValue.getBytes() + c.offset, c.length);
      return m_bsResult;
    }
  }
  m_nErrorCode = 1;
  SET_ERROR(kClass, "getOptionComponent", "option_no", 1,
            veld::textf(veld::text::kNoOption, tagNo).c_str());
  return m_bsResult;
}

int ASN1Sequence::getOptionNo(int index) const {
  return inRange(index) ? m_components[static_cast<size_t>(index)].tagCode : -1;
}

int ASN1Sequence::getComponentType(int index) const {
  if (!inRange(index)) return -1;
  const int code = m_components[static_cast<size_t>(index)].tagCode;
  return code >= -31 && code <= -1 ? -code : -2;
}

void ASN1Sequence::clear() {
  m_bsValue.clear();
  m_components.clear();
  clearTag();
}
