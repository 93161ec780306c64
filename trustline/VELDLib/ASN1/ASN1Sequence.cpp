/*
 * Holds a SEQUENCE (or, through the tag constructor, another constructed type) as content octets
 * plus a table of components. Each component records an offset, a length and a tag code into
 * m_bsValue. Decoding runs the shared typed decoder and then ExtractComponentInfo, which walks the
 * content once to rebuild the table. addComponent appends an encoded element together with its
 * entry. Lookups copy a component's bytes into the result buffer by index or by tag code, so the
 * table must stay in step with m_bsValue.
 */
#include "ASN1Sequence.h"

#include "ASN1Texts.h"
#include "ByteCursor.h"

#include <new>
#include <stdexcept>

using trustline_base::BerLength;
using trustline_base::BerRead;
using trustline_base::ByteCursor;

namespace {
constexpr const char kClass[] = "ASN1Sequence";
constexpr size_t kGrowth = 20;  // table entries added at a time
}  // namespace

ASN1Sequence::ASN1Sequence() : ASN1Sequence(ASN1_TAG_SEQUENCE) {}

// Reserving up front lets the first twenty entries be pushed without the table growing.
ASN1Sequence::ASN1Sequence(unsigned char tag) {
  m_ucPrimitiveTag = tag;
  m_components.reserve(kGrowth);
}

ASN1Sequence::ASN1Sequence(const ByteString& der) : ASN1Sequence() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1Sequence::fromASN1Object(const ByteString& der) {
  return decodeContainer(der, kClass, ASN1_TAG_SEQUENCE, veld::text::kNotSequence);
}

// A failed decode must keep the component table too. The table is swapped out before decoding and
// swapped back on any failure, while the transaction restores the tag and content. The transaction
// is committed only after the table has been rebuilt.
int ASN1Sequence::decodeContainer(const ByteString& der, const char* className,
                                  unsigned char ownTag, const char* wrongTag) {
  DecodeTransaction transaction(*this, der);
  std::vector<Component> previous;
  previous.swap(m_components);  // no allocation: the table is set aside whole
  int code = decodeTypedElement(transaction, className, ownTag, wrongTag, Form::kConstructed);
  if (code == 0 && ExtractComponentInfo() != 0) {
    SET_ERROR(className, "fromASN1Object", "ExtractComponentInfo", 3, m_bsErrorMsg.getString());
    code = 3;
  }
  if (code != 0) {
    m_components.swap(previous);
    return code;
  }
  transaction.commit();
  return 0;
}

// Grows the capacity to 20 when it is smaller, and otherwise doubles it (20 becomes 40).
// Allocation exceptions become code 1 and leave the table as it was.
int ASN1Sequence::ReallocCompontntInfo() {
  // Doubling keeps the copies of a table built entry by entry in proportion
  // to its size.
  const size_t capacity = m_components.capacity();
  try {
    m_components.reserve(capacity < kGrowth ? kGrowth : 2 * capacity);
  } catch (const std::bad_alloc&) {
    return SET_ERROR(kClass, "ReallocCompontntInfo", "pComponentInfo", 1, veld::text::kNoMemory);
  } catch (const std::length_error&) {
    return SET_ERROR(kClass, "ReallocCompontntInfo", "pComponentInfo", 1, veld::text::kNoMemory);
  }
  return 0;
}

// Each entry spans a whole element: identifier, length octets, content and, for an indefinite
// length, the end-of-contents octets. Codes: 1 unknown universal tag, 2 no memory, 3 bad high tag
// number, 4 or 5 unterminated indefinite length (4 when the identifier was classed EXPLICIT), 6 a
// length that is malformed or runs past the content. Any failure leaves the table empty.
int ASN1Sequence::ExtractComponentInfo() {
  static constexpr char kMethod[] = "ExtractComponentInfo";
  m_components.clear();
  ByteCursor in(m_bsValue);
  while (!in.empty()) {
    const size_t offset = in.position();
    uint8_t first = 0;
    in.peekByte(&first);
    unsigned char prim = 0, tagged = 0, cls = 0;
    int option = -1;
    if (checkASN1Member(first, prim, tagged, option, cls) != 0) {
      m_components.clear();
      return SET_ERROR(kClass, kMethod, "checkASN1Member", 1, m_bsErrorMsg.getString());
    }
    // Room is made before the entry is built, so the push_back below cannot allocate or throw.
    if (m_components.size() == m_components.capacity() && ReallocCompontntInfo() != 0) {
      m_components.clear();
      return SET_ERROR(kClass, kMethod, "ReallocCompontntInfo", 2, m_bsErrorMsg.getString());
    }
    Component entry{static_cast<int>(offset), 0, 0};
    bool explicitTag = tagged == ASN1_EXPLICIT;
    if (tagged == ASN1_HIGHTAG) {
      int number = 0;
      const int n = GetHighTag(in.current(), static_cast<int>(in.remaining()), number, true);
      if (n == 0) {
        m_components.clear();
        return SET_ERROR(kClass, kMethod, "GetHighTag", 3, m_bsErrorMsg.getString());
      }
      entry.tagCode = number;
      in.skip(static_cast<size_t>(n));
      // With a multi-octet tag number, the mode comes from the identifier octet. 0xBF is
      // context-specific and constructed, and it is read as EXPLICIT.
      explicitTag = first == 0xBF;
    } else {
      // Universal tag 0 keeps a code of its own: as minus its number it
      // would read as the context tag [0].
      if (tagged != ASN1_UNTAGGED) {
        entry.tagCode = option;
      } else {
        entry.tagCode = prim == 0 ? kUniversalZero : -static_cast<int>(prim);
      }
      in.skip(1);
    }
    BerLength length;
    const BerRead read = in.takeBerLength(&length);
    if (read == BerRead::kOk && length.indefinite) {
      int found = 0;
      if (findIndefiniteLengEnd(in.current(), static_cast<int>(in.remaining()), found) != 0) {
        const int code = explicitTag ? 4 : 5;
        m_components.clear();
        return SET_ERROR(kClass, kMethod, "findIndefiniteLengEnd", code, m_bsErrorMsg.getString());
      }
      in.skip(static_cast<size_t>(found) + 2);  // the content and its 00 00, found above
    } else if (read != BerRead::kOk || !in.skip(length.length)) {
      // A component that claims more than the content holds is refused.
      m_components.clear();
      return SET_ERROR(kClass, kMethod, "nValueLen", 6, veld::text::kLengthError);
    }
    // Example: the INTEGER 02 01 05 gives an entry of length 3 with tag code -2.
    entry.length = static_cast<int>(in.position() - offset);
    // Only a context-specific tag is a tag number the records ask for: an
    // APPLICATION or PRIVATE [n] must not pass for the context [n].
    if (tagged != ASN1_UNTAGGED && (first & 0xC0) != 0x80) entry.tagCode = kForeignClass;
    m_components.push_back(entry);  // room was made above
  }
  return 0;
}

// The object is encoded first and then filed under its own option tag number.
int ASN1Sequence::addComponent(ASN1Object& object) {
  const ByteString& encoded = object.toASN1Object();
  return addComponent(encoded, object.getOptionTagNo());
}

int ASN1Sequence::addComponent(const ByteString& encoded, int tagCode) {
  // Appending m_bsValue to itself would read the buffer while it grows, so a copy is appended
  // instead. A copy that cannot be made fails with 1.
  if (&encoded == &m_bsValue) {
    const ByteString copy(encoded);  // appending the content to itself
    if (copy.getLastError() != 0) return failedAppend();
    return addComponent(copy, tagCode);
  }
  // The table grows before the content does, so a failed growth changes nothing and the push_back
  // below never allocates.
  if (m_components.size() == m_components.capacity() && ReallocCompontntInfo() != 0) {
    return SET_ERROR(kClass, "addComponent", "ReallocCompontntInfo", 1, m_bsErrorMsg.getString());
  }
  const int offset = m_bsValue.getLength();
  m_bsValue += encoded;
  // A content that could not grow holds no new component: none is counted.
  if (m_bsValue.getLastError() != 0) return failedAppend();
  m_components.push_back(Component{offset, m_bsValue.getLength() - offset, tagCode});
  return 0;
}

int ASN1Sequence::failedAppend() {
  return SET_ERROR(kClass, "addComponent", "m_bsValue", 1, veld::text::kNoMemory);
}

// Fails with 1 for an index outside the table and with 2 when the copy cannot be allocated.
ByteString& ASN1Sequence::getComponent(int index) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  if (!inRange(index)) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getComponent", "index", 1,
              veld::textf(veld::text::kComponentIndex, getComponentCount(), index).c_str());
    return m_bsResult;
  }
  return copyComponent(m_components[static_cast<size_t>(index)], "getComponent");
}

// When several components share a tag code, the first one wins. Negative codes name untagged
// universal types, so -2 finds the first untagged INTEGER.
ByteString& ASN1Sequence::getOptionComponent(int tagNo) {
  m_nErrorCode = 0;
  m_bsResult.clear();
  for (const Component& c : m_components) {
    if (c.tagCode == tagNo) return copyComponent(c, "getOptionComponent");
  }
  m_nErrorCode = 1;
  SET_ERROR(kClass, "getOptionComponent", "option_no", 1,
            veld::textf(veld::text::kNoOption, tagNo).c_str());
  return m_bsResult;
}

// Offsets and lengths come from the table, so they are valid only while the table matches
// m_bsValue.
ByteString& ASN1Sequence::copyComponent(const Component& c, const char* method) {
  if (m_bsResult.setData(m_bsValue.getBytes() + c.offset, c.length) != ByteString::kOk) {
    m_nErrorCode = 2;
    SET_ERROR(kClass, method, "m_bsResult", 2, veld::text::kNoMemory);
  }
  return m_bsResult;
}

// Gives the raw tag code, or -1 for an index outside the table. -1 is also the code an untagged
// BOOLEAN is filed under.
int ASN1Sequence::getOptionNo(int index) const {
  return inRange(index) ? m_components[static_cast<size_t>(index)].tagCode : -1;
}

// Returns the universal tag number of an untagged component (0 through 31), or -2 for any other
// code, such as a context tag number or kForeignClass. An index outside the table gives -1.
int ASN1Sequence::getComponentType(int index) const {
  if (!inRange(index)) return -1;
  const int code = m_components[static_cast<size_t>(index)].tagCode;
  if (code == kUniversalZero) return 0;
  return code >= -31 && code <= -1 ? -code : -2;
}

// Content and table are cleared together, since the entries point into the content; the tagging is
// dropped as well.
void ASN1Sequence::clear() {
  m_bsValue.clear();
  m_components.clear();
  clearTag();
}
