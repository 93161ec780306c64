#include "ASN1Object.h"

#include "internal/ASN1Texts.h"
#include "internal/BerLength.h"

#include <string>

using veld::ber::Length;

namespace {

constexpr const char kClass[] = "ASN1Object";

// The decoder's failure codes of one length site.
struct LengthCodes {
  int longForm;   // long form past the data, cut, or too long
  int noEnd;      // indefinite content without its end
  int endPast;    // indefinite content and its end past the data
  int shortForm;  // short form past the data, or no length octet
};

// Reads the length octets at data[pos] (pos moves past them) and the length
// of the content that follows, all within data[0 .. end - 1].
int readContentLength(ASN1Object& self, const unsigned char* data, size_t end, size_t& pos,
                      size_t& length, const LengthCodes& codes) {
  static constexpr char kMethod[] = "fromASN1Object";
  const bool longForm = veld::ber::isLongForm(data, end, pos);
  Length kind = veld::ber::readLength(data, end, pos, length);
  if (kind == Length::Indefinite) {
    int found = 0;
    if (self.findIndefiniteLengEnd(data + pos, static_cast<int>(end - pos), found) != 0) {
      self.SET_ERROR(kClass, kMethod, "Value Length", codes.noEnd, self.getErrorMessage().getString());
      return codes.noEnd;
    }
    length = static_cast<size_t>(found);
    if (length + 2 > end - pos) {
      self.SET_ERROR(kClass, kMethod, "nValueLen", codes.endPast, veld::text::kLengthError);
      return codes.endPast;
    }
  } else if (kind != Length::Definite || length > end - pos) {
    const int code = longForm ? codes.longForm : codes.shortForm;
    self.SET_ERROR(kClass, kMethod, "nValueLen", code, veld::text::kLengthError);
    return code;
  }
  return 0;
}

}  // namespace

ASN1Object::ASN1Object()
    : m_ucPrimitiveTag(ASN1_TAG_NONE),
      m_ucTaggedType(ASN1_UNTAGGED),
      m_nOptionTagNo(-1),
      m_ucTagClass(0),
      m_nErrorCode(0),
      m_ucConstructed(0) {}

ASN1Object::ASN1Object(const ByteString& der) : ASN1Object() {
  m_nErrorCode = fromASN1Object(der);
}

ASN1Object::~ASN1Object() = default;

int ASN1Object::setValue(const ByteString& value) {
  return setValue(value.getBytes(), value.getLength());
}

int ASN1Object::setValue(const void* data, int length) {
  if (data == nullptr || length <= 0) {
    m_bsValue.clear();
    return 0;
  }
  m_bsValue.setData(data, length);
  return 0;
}

int ASN1Object::setValue(const char* text) {
  std::string copy = text != nullptr ? text : "";
  return setValue(copy.data(), static_cast<int>(copy.size()));
}

ByteString& ASN1Object::getValue() { return m_bsValue; }

void ASN1Object::setImplicit(int tagNo, unsigned char tagClass) {
  m_ucTaggedType = ASN1_IMPLICIT;
  m_nOptionTagNo = tagNo;
  m_ucTagClass = tagClass;
}

void ASN1Object::setExplicit(int tagNo, unsigned char tagClass) {
  m_ucTaggedType = ASN1_EXPLICIT;
  m_nOptionTagNo = tagNo;
  m_ucTagClass = static_cast<unsigned char>(tagClass | 0x20);
}

void ASN1Object::clearTag() {
  m_ucTaggedType = ASN1_UNTAGGED;
  m_ucTagClass = 0;
  m_nOptionTagNo = -1;
}

void ASN1Object::setError(const char* file, int line, const char* className, const char* method,
                          const char* member, int code, const char* detail) {
  veld::buildErrorTrace(m_bsErrorMsg, veld::TraceBaseName::AfterLastSeparator, file, line,
                        className, method, member, code, detail);
}

ByteString& ASN1Object::toASN1Object() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  bool tagged = m_ucTaggedType == ASN1_IMPLICIT || m_ucTaggedType == ASN1_EXPLICIT;
  if (m_ucPrimitiveTag == ASN1_TAG_NONE &&
      !(m_ucTaggedType == ASN1_EXPLICIT && m_nOptionTagNo >= 0)) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "toASN1Object", "m_ucTaggedType", 1, veld::text::kFormatError);
    return m_bsResult;
  }
  if (tagged && m_nOptionTagNo < 0) {
    m_nErrorCode = 2;
    SET_ERROR(kClass, "toASN1Object", "m_nOptionTagNo", 2, veld::text::kFormatError);
    return m_bsResult;
  }

  const size_t valueLength = static_cast<size_t>(m_bsValue.getLength());
  const char* value = reinterpret_cast<const char*>(m_bsValue.getBytes());
  std::string inner;
  if (m_ucPrimitiveTag == ASN1_TAG_NONE) {
    // A bare holder tagged EXPLICIT: its value is the complete inner element,
    // as the decoder leaves it when the inner element is itself tagged.
    inner.assign(value, valueLength);
  } else {
    if (m_ucTaggedType != ASN1_IMPLICIT) {
      unsigned char id = m_ucPrimitiveTag;
      if (id == ASN1_TAG_SEQUENCE || id == ASN1_TAG_SET || m_ucConstructed == 0x20) id |= 0x20;
      inner += static_cast<char>(id);
    }
    veld::ber::appendLength(inner, valueLength);
    inner.append(value, valueLength);
  }

  std::string out;
  if (!tagged) {
    out.swap(inner);
  } else {
    bool constructedType = m_ucPrimitiveTag == ASN1_TAG_SEQUENCE || m_ucPrimitiveTag == ASN1_TAG_SET;
    unsigned char first = m_ucTagClass;
    if (m_ucTaggedType == ASN1_IMPLICIT && constructedType) first |= 0x20;
    if (m_nOptionTagNo <= 30) {
      out += static_cast<char>(first | m_nOptionTagNo);
    } else {
      out += static_cast<char>(first | 0x1F);
      char digits[5];
      size_t n = 0;
      for (unsigned v = static_cast<unsigned>(m_nOptionTagNo); v != 0; v >>= 7) {
        digits[n++] = static_cast<char>(v & 0x7F);
      }
      while (n > 0) {
        --n;
        out += static_cast<char>(digits[n] | (n > 0 ? 0x80 : 0));
      }
    }
    if (m_ucTaggedType == ASN1_EXPLICIT) veld::ber::appendLength(out, inner.size());
    out += inner;
  }
  m_bsResult.setData(out.data(), static_cast<int>(out.size()));
  return m_bsResult;
}

int ASN1Object::checkASN1Member(unsigned char octet, unsigned char& primitiveTag,
                                unsigned char& taggedType, int& optionTagNo,
                                unsigned char& tagClass) {
  tagClass = octet & 0xE0;
  const int number = octet & 0x1F;
  if (octet < 0x40) {
    taggedType = ASN1_UNTAGGED;
    bool known = number <= 12 || (number >= 16 && number <= 28) || number == 30;
    if (!known) {
      SET_ERROR(kClass, "CheckASN1Member", "tag", 1, veld::textf(veld::text::kNotMember, number).c_str());
      return 1;
    }
    primitiveTag = static_cast<unsigned char>(number);
    return 0;
  }
  if (number == 0x1F) {
    taggedType = ASN1_HIGHTAG;
    return 0;
  }
  taggedType = (octet & 0x20) ? ASN1_EXPLICIT : ASN1_IMPLICIT;
  optionTagNo = number;
  return 0;
}

int ASN1Object::GetHighTag(const unsigned char* id, int available, int& tagNo, bool skipFirst) {
  m_nErrorCode = 0;
  const size_t size = available > 0 ? static_cast<size_t>(available) : 0;
  size_t pos = skipFirst ? 1 : 0;
  // At most four identifier octets in all: tag numbers stay below 2^21.
  const size_t maxDigits = skipFirst ? 3 : 4;
  uint32_t value = 0;
  for (size_t digits = 0; digits < maxDigits; ++digits, ++pos) {
    if (pos >= size) {
      SET_ERROR(kClass, "GetHighTag", "nTagValue", 0, veld::text::kLengthError);
      return 0;
    }
    value = (value << 7) | (id[pos] & 0x7F);
    if ((id[pos] & 0x80) == 0) {
      tagNo = static_cast<int>(value);
      return static_cast<int>(pos + 1);
    }
  }
  SET_ERROR(kClass, "GetHighTag", "nTagValue", 0, veld::text::kTagTooLong);
  return 0;
}

int ASN1Object::findIndefiniteLengEnd(const unsigned char* content, int available, int& length,
                                      int depth) {
  static constexpr char kMethod[] = "findIndefiniteLengEnd";
  if (depth >= kASN1MaxDepth) {
    SET_ERROR(kClass, kMethod, "Value Length", 6, veld::text::kTooDeep);
    return 6;
  }
  const size_t size = available > 0 ? static_cast<size_t>(available) : 0;
  size_t pos = 0;
  while (size - pos >= 2) {
    if (content[pos] == 0 && content[pos + 1] == 0) {
      length = static_cast<int>(pos);
      return 0;
    }
    unsigned char prim = 0, tagged = 0, cls = 0;
    int option = -1;
    if (checkASN1Member(content[pos], prim, tagged, option, cls) != 0) {
      SET_ERROR(kClass, kMethod, "checkASN1Member", 1, m_bsErrorMsg.getString());
      return 1;
    }
    size_t lengthAt = pos + 1;
    bool explicitTag = tagged == ASN1_EXPLICIT;
    if (tagged == ASN1_HIGHTAG) {
      int number = 0;
      int n = GetHighTag(content + pos, static_cast<int>(size - pos), number, true);
      if (n == 0) {
        SET_ERROR(kClass, kMethod, "GetHighTag", 2, m_bsErrorMsg.getString());
        return 2;
      }
      lengthAt = pos + static_cast<size_t>(n);
      explicitTag = content[pos] == 0xBF;
    }
    size_t next = lengthAt;
    size_t declared = 0;
    Length kind = veld::ber::readLength(content, size, next, declared);
    if (kind == Length::Definite) {
      if (declared > size - next) break;
      pos = next + declared;
    } else if (kind == Length::Indefinite) {
      int nested = 0;
      if (findIndefiniteLengEnd(content + next, static_cast<int>(size - next), nested, depth + 1) != 0) {
        int code = explicitTag ? 3 : 4;
        SET_ERROR(kClass, kMethod, "Value Length", code, m_bsErrorMsg.getString());
        return code;
      }
      pos = next + static_cast<size_t>(nested) + 2;
    } else {
      break;
    }
  }
  SET_ERROR(kClass, kMethod, "Value Length", 5, veld::text::kIndefiniteEnd);
  return 5;
}

int ASN1Object::fromASN1Object(const ByteString& der) {
  static constexpr char kMethod[] = "fromASN1Object";
  if (&der == &m_bsValue || &der == &m_bsResult || &der == &m_bsErrorMsg) {
    const ByteString copy(der);  // the value is rewritten below
    return fromASN1Object(copy);
  }
  const unsigned char* data = der.getBytes();
  const size_t total = der.getLength() > 0 ? static_cast<size_t>(der.getLength()) : 0;
  if (total < 2) {
    SET_ERROR(kClass, kMethod, "baData", 1, veld::text::kLengthError);
    return 1;
  }
  if (checkASN1Member(data[0], m_ucPrimitiveTag, m_ucTaggedType, m_nOptionTagNo, m_ucTagClass) != 0) {
    SET_ERROR(kClass, kMethod, "checkASN1Member", 2, m_bsErrorMsg.getString());
    return 2;
  }
  if (m_ucTaggedType == ASN1_UNTAGGED) m_nOptionTagNo = -1;

  size_t pos = 1;
  bool highTag = false;
  if (m_ucTaggedType == ASN1_HIGHTAG) {
    int number = 0;
    int n = GetHighTag(data, static_cast<int>(total), number, true);
    if (n == 0) {
      SET_ERROR(kClass, kMethod, "GetHighTag", 3, m_bsErrorMsg.getString());
      return 3;
    }
    m_nOptionTagNo = number;
    m_ucTaggedType = data[0] == 0xBF ? ASN1_EXPLICIT : ASN1_IMPLICIT;
    pos = static_cast<size_t>(n);
    highTag = true;
  }

  size_t end = total;
  if (m_ucTaggedType == ASN1_EXPLICIT) {
    size_t outer = 0;
    const int code = readContentLength(*this, data, total, pos, outer, {4, 5, 6, 7});
    if (code != 0) return code;
    if (outer == 0) {
      m_bsValue.clear();
      return 0;
    }
    end = pos + outer;
    unsigned char innerPrimitive = 0, innerTagged = 0, innerClass = 0;
    int innerOption = -1;
    if (checkASN1Member(data[pos], innerPrimitive, innerTagged, innerOption, innerClass) != 0) {
      SET_ERROR(kClass, kMethod, "checkASN1Member", 8, m_bsErrorMsg.getString());
      return 8;
    }
    if (innerTagged != ASN1_UNTAGGED) {
      m_bsValue.setData(data + pos, static_cast<int>(outer));
      return 0;
    }
    m_ucPrimitiveTag = innerPrimitive;
    m_ucConstructed = data[pos] & 0x20;
    pos += 1;
  } else if (!highTag) {
    m_ucConstructed = data[0] & 0x20;
  }

  size_t length = 0;
  const int code = readContentLength(*this, data, end, pos, length, {9, 10, 11, 12});
  if (code != 0) return code;
  m_bsValue.setData(data + pos, static_cast<int>(length));
  return 0;
}

int ASN1Object::decodeTyped(const ByteString& der, const char* className, unsigned char ownTag,
                            const char* wrongTag) {
  if (ASN1Object::fromASN1Object(der) != 0) {
    SET_ERROR(className, "fromASN1Object", "ASN1Object::fromASN1Object", 1, m_bsErrorMsg.getString());
    return 1;
  }
  if (m_ucTaggedType == ASN1_IMPLICIT) {
    m_ucPrimitiveTag = ownTag;  // the caller checks the context tag number
  } else if (m_ucPrimitiveTag != ownTag) {
    SET_ERROR(className, "fromASN1Object", "m_ucPrimitiveTag", 2,
              veld::textf(wrongTag, static_cast<int>(m_ucPrimitiveTag)).c_str());
    return 2;
  }
  return 0;
}

int ASN1Object::setCheckedValue(const void* data, int length, bool (*accept)(unsigned char),
                                const char* className, const char* refused) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  const size_t size = data != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  for (size_t i = 0; i < size; ++i) {
    if (!accept(bytes[i])) {
      SET_ERROR(className, "setValue", "data", 1,
                veld::textf(refused, static_cast<unsigned>(bytes[i])).c_str());
      return 1;
    }
  }
  return ASN1Object::setValue(data, length);
}
