#include "ASN1Object.h"

#include "ASN1Texts.h"
#include "ByteCursor.h"

#include <climits>
#include <cstring>

using trustline_base::BerLength;
using trustline_base::BerRead;
using trustline_base::ByteCursor;

namespace {

constexpr const char kClass[] = "ASN1Object";

// Identifier octets beyond this many are refused (tag numbers below 2^21).
constexpr size_t kMaxIdentifierOctets = 4;

// The decoder's failure codes of one length site.
struct LengthCodes {
  int longForm;   // long form past the data, cut, or too long
  int noEnd;      // indefinite content without its end
  int endPast;    // indefinite content and its end past the data
  int shortForm;  // short form past the data, or no length octet
};

// Reads the length octets at the cursor and hands the content that follows
// over as `content`; the cursor moves past the content (and past the 00 00
// of an indefinite length).
int takeContent(ASN1Object& self, ByteCursor& in, ByteCursor& content, const LengthCodes& codes) {
  static constexpr char kMethod[] = "fromASN1Object";
  uint8_t first = 0;
  const bool longForm = in.peekByte(&first) && first > 0x80;
  BerLength length;
  const BerRead read = in.takeBerLength(&length);
  if (read == BerRead::kOk && length.indefinite) {
    int found = 0;
    if (self.findIndefiniteLengEnd(in.current(), static_cast<int>(in.remaining()), found) != 0) {
      return self.SET_ERROR(kClass, kMethod, "Value Length", codes.noEnd, self.getErrorMessage().getString());
    }
    if (!in.takeCursor(static_cast<size_t>(found), &content) || !in.takeEndOfContents()) {
      return self.SET_ERROR(kClass, kMethod, "nValueLen", codes.endPast, veld::text::kLengthError);
    }
    return 0;
  }
  if (read != BerRead::kOk || !in.takeCursor(length.length, &content)) {
    const int code = longForm ? codes.longForm : codes.shortForm;
    return self.SET_ERROR(kClass, kMethod, "nValueLen", code, veld::text::kLengthError);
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
  // The text may be this object's own value: the byte string copies before
  // it lets go of its buffer.
  return setValue(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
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

int ASN1Object::setError(const char* file, int line, const char* className, const char* method,
                         const char* member, int code, const char* detail) {
  veld::buildErrorTrace(m_bsErrorMsg, veld::TraceBaseName::AfterLastSeparator, file, line,
                        className, method, member, code, detail);
  return code;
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

  const size_t valueLength = static_cast<size_t>(m_bsValue.getLength() > 0 ? m_bsValue.getLength() : 0);
  // Identifier and length octets come to at most 6 + 5 + 1 + 5 bytes.
  uint8_t header[24];
  size_t headerLength = 0;
  // The inner element's identifier and length octets. A bare holder tagged
  // EXPLICIT has none: its value is the complete inner element, as the
  // decoder leaves it when the inner element is itself tagged.
  uint8_t inner[1 + trustline_base::kMaxBerLengthOctets];
  size_t innerLength = 0;
  if (m_ucPrimitiveTag != ASN1_TAG_NONE) {
    if (m_ucTaggedType != ASN1_IMPLICIT) {
      unsigned char id = m_ucPrimitiveTag;
      if (id == ASN1_TAG_SEQUENCE || id == ASN1_TAG_SET || m_ucConstructed == 0x20) id |= 0x20;
      inner[innerLength++] = id;
    }
    innerLength += trustline_base::PutBerLength(valueLength, inner + innerLength);
  }
  if (tagged) {
    bool constructedType = m_ucPrimitiveTag == ASN1_TAG_SEQUENCE || m_ucPrimitiveTag == ASN1_TAG_SET;
    unsigned char first = m_ucTagClass;
    if (m_ucTaggedType == ASN1_IMPLICIT && constructedType) first |= 0x20;
    headerLength += trustline_base::PutBerIdentifier(first, static_cast<uint32_t>(m_nOptionTagNo), header);
    if (m_ucTaggedType == ASN1_EXPLICIT) {
      headerLength += trustline_base::PutBerLength(innerLength + valueLength, header + headerLength);
    }
  }
  std::memcpy(header + headerLength, inner, innerLength);
  headerLength += innerLength;

  // One buffer of the final size, which header and value then fill.
  ByteString out;
  const long long total = static_cast<long long>(headerLength) + static_cast<long long>(valueLength);
  bool whole = total <= INT_MAX - 1 && out.reserve(static_cast<int>(total)) == ByteString::kOk;
  if (whole) {
    out.append(header, static_cast<int>(headerLength));
    out += m_bsValue;
    whole = out.getLastError() == 0;
  }
  if (!whole) {
    m_nErrorCode = 3;
    SET_ERROR(kClass, "toASN1Object", "m_bsResult", 3, veld::text::kNoMemory);
    return m_bsResult;
  }
  m_bsResult = std::move(out);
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
      return SET_ERROR(kClass, "CheckASN1Member", "tag", 1, veld::textf(veld::text::kNotMember, number).c_str());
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
  ByteCursor in(id, available > 0 ? static_cast<size_t>(available) : 0);
  uint32_t number = 0;
  // At most four identifier octets in all: tag numbers stay below 2^21.
  const BerRead read = skipFirst && !in.skip(1) ? BerRead::kMissing
                                                : in.takeBase128(kMaxIdentifierOctets - (skipFirst ? 1 : 0), &number);
  // The encoder writes a number below 31 in the one-octet form and never
  // starts the number with a 0x80 octet; reading either other spelling would
  // change the identifier on the way back out.
  const size_t numberAt = skipFirst ? 1 : 0;
  const bool padded = read == BerRead::kOk && id[numberAt] == 0x80;
  if (read == BerRead::kOk && number >= 0x1F && !padded) {
    tagNo = static_cast<int>(number);
    return static_cast<int>(in.position());
  }
  const char* why = veld::text::kLengthError;
  if (read == BerRead::kTooLong) why = veld::text::kTagTooLong;
  if (read == BerRead::kOk) why = veld::text::kTagNotShortest;
  SET_ERROR(kClass, "GetHighTag", "nTagValue", 0, why);
  return 0;
}

int ASN1Object::findIndefiniteLengEnd(const unsigned char* content, int available, int& length,
                                      int depth) {
  static constexpr char kMethod[] = "findIndefiniteLengEnd";
  if (depth >= kASN1MaxDepth) {
    return SET_ERROR(kClass, kMethod, "Value Length", 6, veld::text::kTooDeep);
  }
  ByteCursor in(content, available > 0 ? static_cast<size_t>(available) : 0);
  while (in.remaining() >= 2) {
    const size_t at = in.position();
    if (in.takeEndOfContents()) {
      length = static_cast<int>(at);
      return 0;
    }
    uint8_t first = 0;
    in.peekByte(&first);
    unsigned char prim = 0, tagged = 0, cls = 0;
    int option = -1;
    if (checkASN1Member(first, prim, tagged, option, cls) != 0) {
      return SET_ERROR(kClass, kMethod, "checkASN1Member", 1, m_bsErrorMsg.getString());
    }
    bool explicitTag = tagged == ASN1_EXPLICIT;
    if (tagged == ASN1_HIGHTAG) {
      int number = 0;
      const int n = GetHighTag(in.current(), static_cast<int>(in.remaining()), number, true);
      if (n == 0) {
        return SET_ERROR(kClass, kMethod, "GetHighTag", 2, m_bsErrorMsg.getString());
      }
      in.skip(static_cast<size_t>(n));
      explicitTag = first == 0xBF;
    } else {
      in.skip(1);
    }
    BerLength declared;
    if (in.takeBerLength(&declared) != BerRead::kOk) break;
    if (declared.indefinite) {
      int nested = 0;
      if (findIndefiniteLengEnd(in.current(), static_cast<int>(in.remaining()), nested, depth + 1) != 0) {
        const int code = explicitTag ? 3 : 4;
        return SET_ERROR(kClass, kMethod, "Value Length", code, m_bsErrorMsg.getString());
      }
      in.skip(static_cast<size_t>(nested) + 2);  // the nested content and its 00 00, found above
    } else if (!in.skip(declared.length)) {
      break;
    }
  }
  return SET_ERROR(kClass, kMethod, "Value Length", 5, veld::text::kIndefiniteEnd);
}

ASN1Object::DecodeTransaction::DecodeTransaction(ASN1Object& object, const ByteString& der)
    : m_object(object),
      m_input(&der),
      m_primitiveTag(object.m_ucPrimitiveTag),
      m_taggedType(object.m_ucTaggedType),
      m_tagClass(object.m_ucTagClass),
      m_constructed(object.m_ucConstructed),
      m_optionTagNo(object.m_nOptionTagNo) {
  m_value = std::move(object.m_bsValue);
  object.m_bsValue.clear();
  // Decoding the object's own value reads it where it was set aside; its
  // error text is rewritten by every failure, so that input is copied (an
  // empty copy, when memory fails, is refused as too short).
  if (&der == &object.m_bsValue) {
    m_input = &m_value;
  } else if (&der == &object.m_bsErrorMsg) {
    m_copy.setData(der.getBytes(), der.getLength());
    m_input = &m_copy;
  }
  object.m_ucTaggedType = ASN1_UNTAGGED;
  object.m_nOptionTagNo = -1;
  object.m_ucTagClass = 0;
  object.m_ucConstructed = 0;
}

ASN1Object::DecodeTransaction::~DecodeTransaction() {
  if (m_committed) return;
  m_object.m_ucPrimitiveTag = m_primitiveTag;
  m_object.m_ucTaggedType = m_taggedType;
  m_object.m_ucTagClass = m_tagClass;
  m_object.m_ucConstructed = m_constructed;
  m_object.m_nOptionTagNo = m_optionTagNo;
  m_object.m_bsValue = std::move(m_value);
}

int ASN1Object::fromASN1Object(const ByteString& der) {
  DecodeTransaction transaction(*this, der);
  bool universalRead = false;
  const int code = decodeElement(transaction.input(), universalRead);
  if (code == 0) transaction.commit();
  return code;
}

int ASN1Object::decodeElement(const ByteString& der, bool& universalRead) {
  static constexpr char kMethod[] = "fromASN1Object";
  universalRead = false;
  ByteCursor in(der);
  if (in.remaining() < 2) {
    return SET_ERROR(kClass, kMethod, "baData", 1, veld::text::kLengthError);
  }
  uint8_t first = 0;
  in.peekByte(&first);
  if (checkASN1Member(first, m_ucPrimitiveTag, m_ucTaggedType, m_nOptionTagNo, m_ucTagClass) != 0) {
    return SET_ERROR(kClass, kMethod, "checkASN1Member", 2, m_bsErrorMsg.getString());
  }
  if (m_ucTaggedType == ASN1_UNTAGGED) m_nOptionTagNo = -1;

  bool highTag = false;
  if (m_ucTaggedType == ASN1_HIGHTAG) {
    int number = 0;
    const int n = GetHighTag(in.current(), static_cast<int>(in.remaining()), number, true);
    if (n == 0) {
      return SET_ERROR(kClass, kMethod, "GetHighTag", 3, m_bsErrorMsg.getString());
    }
    m_nOptionTagNo = number;
    m_ucTaggedType = first == 0xBF ? ASN1_EXPLICIT : ASN1_IMPLICIT;
    in.skip(static_cast<size_t>(n));
    highTag = true;
  } else {
    in.skip(1);
  }

  if (m_ucTaggedType == ASN1_EXPLICIT) {
    ByteCursor outer;
    const int code = takeContent(*this, in, outer, {4, 5, 6, 7});
    if (code != 0) return code;
    if (outer.empty()) {
      // A tag with nothing inside carries no inner element and so no type: a
      // bare holder writes it back as the empty tag it read, and a typed
      // decoder refuses it as the wrong tag, where before it read an empty
      // value of its own type and wrote that back with an inner element.
      m_ucPrimitiveTag = ASN1_TAG_NONE;
      m_bsValue.clear();
      return 0;
    }
    uint8_t innerFirst = 0;
    outer.peekByte(&innerFirst);
    unsigned char innerPrimitive = 0, innerTagged = 0, innerClass = 0;
    int innerOption = -1;
    if (checkASN1Member(innerFirst, innerPrimitive, innerTagged, innerOption, innerClass) != 0) {
      return SET_ERROR(kClass, kMethod, "checkASN1Member", 8, m_bsErrorMsg.getString());
    }
    if (innerTagged != ASN1_UNTAGGED) {
      if (m_bsValue.setData(outer.current(), static_cast<int>(outer.remaining())) != ByteString::kOk) {
        return SET_ERROR(kClass, kMethod, "m_bsValue", 13, veld::text::kNoMemory);
      }
      return 0;
    }
    m_ucPrimitiveTag = innerPrimitive;
    m_ucConstructed = innerFirst & 0x20;
    universalRead = true;
    outer.skip(1);
    in = outer;  // the inner element lies within the outer content
  } else if (!highTag) {
    m_ucConstructed = first & 0x20;
    universalRead = m_ucTaggedType == ASN1_UNTAGGED;
  }

  ByteCursor content;
  const int code = takeContent(*this, in, content, {9, 10, 11, 12});
  if (code != 0) return code;
  if (m_bsValue.setData(content.current(), static_cast<int>(content.remaining())) != ByteString::kOk) {
    return SET_ERROR(kClass, kMethod, "m_bsValue", 13, veld::text::kNoMemory);
  }
  return 0;
}

int ASN1Object::decodeTypedElement(const DecodeTransaction& transaction, const char* className,
                                   unsigned char ownTag, const char* wrongTag, Form form) {
  const ByteString& der = transaction.input();
  bool universalRead = false;
  if (decodeElement(der, universalRead) != 0) {
    return SET_ERROR(className, "fromASN1Object", "ASN1Object::fromASN1Object", 1, m_bsErrorMsg.getString());
  }
  const int identifier = der.getBytes()[0];
  // A tag is taken in the context-specific class only, or, where the holder
  // declares its members' tags, only as declared: a value under another
  // class or number would otherwise pass for the member it is not, where
  // other readers refuse it.
  const bool tagged = m_ucTaggedType == ASN1_IMPLICIT || m_ucTaggedType == ASN1_EXPLICIT;
  const bool tagTaken = m_bDeclaredTagsOnly
                            ? transaction.declares(m_ucTaggedType, m_nOptionTagNo, m_ucTagClass)
                            : m_ucTaggedType != ASN1_IMPLICIT || (m_ucTagClass & 0xC0) == 0x80;
  // An EXPLICIT tag around another tag holds no value of this type (an
  // empty one is refused below, as holding no type at all).
  const bool tagInsideTag =
      m_ucTaggedType == ASN1_EXPLICIT && !universalRead && m_ucPrimitiveTag != ASN1_TAG_NONE;
  if ((tagged && !tagTaken) || tagInsideTag) {
    return SET_ERROR(className, "fromASN1Object", "m_ucPrimitiveTag", 2, veld::textf(wrongTag, identifier).c_str());
  }
  if (m_ucTaggedType == ASN1_IMPLICIT) {
    m_ucPrimitiveTag = ownTag;
  } else if (m_ucPrimitiveTag != ownTag) {
    return SET_ERROR(className, "fromASN1Object", "m_ucPrimitiveTag", 2,
                     veld::textf(wrongTag, static_cast<int>(m_ucPrimitiveTag)).c_str());
  }
  // A constructed INTEGER would otherwise read its nested elements as the
  // number, and a primitive SEQUENCE would split bytes that hold no
  // components; an IMPLICIT tag keeps the form of the type it replaces.
  const bool formRead = universalRead || m_ucTaggedType == ASN1_IMPLICIT;
  const bool wrongForm = formRead && ((form == Form::kPrimitive && m_ucConstructed != 0) ||
                                      (form == Form::kConstructed && m_ucConstructed == 0));
  if (wrongForm) {
    const int shown = universalRead ? (ownTag | m_ucConstructed) : identifier;
    return SET_ERROR(className, "fromASN1Object", "m_ucPrimitiveTag", 2, veld::textf(wrongTag, shown).c_str());
  }
  return 0;
}

int ASN1Object::decodeTyped(const ByteString& der, const char* className, unsigned char ownTag,
                            const char* wrongTag, Form form) {
  DecodeTransaction transaction(*this, der);
  const int code = decodeTypedElement(transaction, className, ownTag, wrongTag, form);
  if (code == 0) transaction.commit();
  return code;
}

int ASN1Object::decodeString(const ByteString& der, const char* className, unsigned char ownTag,
                             const char* wrongTag) {
  DecodeTransaction transaction(*this, der);
  int code = decodeTypedElement(transaction, className, ownTag, wrongTag, Form::kAny);
  if (code == 0 && m_ucConstructed == 0x20 && joinSegments(className, ownTag) != 0) {
    SET_ERROR(className, "fromASN1Object", "extractValue", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  if (code == 0) transaction.commit();
  return code;
}

int ASN1Object::joinSegments(const char* className, unsigned char ownTag) {
  static constexpr char kMethod[] = "extractValue";
  ByteCursor in(m_bsValue);
  ByteString joined;
  while (!in.empty()) {
    uint8_t tag = 0;
    in.takeByte(&tag);
    if (tag != ASN1_TAG_OCTETSTRING && tag != ownTag) {
      return SET_ERROR(className, kMethod, "Value", 1,
                       veld::textf(veld::text::kNotOctetString, static_cast<int>(tag)).c_str());
    }
    BerLength length;
    if (in.takeBerLength(&length) != BerRead::kOk || length.indefinite || length.length > in.remaining()) {
      return SET_ERROR(className, kMethod, "Value", 2, veld::text::kLengthError);
    }
    joined += ByteString(in.current(), static_cast<int>(length.length));
    if (joined.getLastError() != 0) {
      return SET_ERROR(className, kMethod, "Value", 3, veld::text::kNoMemory);
    }
    in.skip(length.length);
  }
  // An empty join reads as an empty value, as a primitive 04 00 does.
  if (joined.getLength() > 0) {
    m_bsValue = std::move(joined);
  } else if (m_bsValue.setData("", 0) != ByteString::kOk) {
    return SET_ERROR(className, kMethod, "Value", 3, veld::text::kNoMemory);
  }
  // The joined value is primitive: encoding it again must not claim otherwise.
  m_ucConstructed = 0;
  return 0;
}

int ASN1Object::setCheckedValue(const void* data, int length, bool (*accept)(unsigned char),
                                const char* className, const char* refused) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  const size_t size = data != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  for (size_t i = 0; i < size; ++i) {
    if (!accept(bytes[i])) {
      return SET_ERROR(className, "setValue", "data", 1,
                       veld::textf(refused, static_cast<unsigned>(bytes[i])).c_str());
    }
  }
  return ASN1Object::setValue(data, length);
}
