/*
 * Keeps a list of UTF8String encodings: add turns a text into one and appends it, and get checks
 * that an element is a UTF8String and decodes it back to UTF-8 or UCS-2 octets.
 */
#include "RPKIFreeText.h"

#include "ASN1UTF8String.h"
#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPKIFreeText";
constexpr const char kLabel[] = "asnUTF8Str";
const ListInfo kInfo = R_LIST_INFO(RPKIFreeText);
}  // namespace

RPKIFreeText::RPKIFreeText() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RPKIFreeText);

int RPKIFreeText::add(const ByteString& text, int flag) {
  const Site site = R_SITE;
  ASN1UTF8String s;
  // A refusal under flag 1 gives 1, one under any other flag gives 2, and the string's own message
  // becomes the text.
  const int code = flag == 1 ? (s.setUnicode(text) != 0 ? 1 : 0) : (s.setValue(text) != 0 ? 2 : 0);
  if (code != 0) {
    return setError(site.file, site.line, kClass, site.method, kLabel, code, s.getErrorMessage().getString());
  }
  const ByteString& der = s.toASN1Object();
  // Both a failed string encoding and a failed append report 3, each with its own message.
  if (s.getError() != 0 || m_SEQ.addComponent(der, -1) != 0) {
    return setError(site.file, site.line, kClass, site.method, kLabel, 3,
                    s.getError() != 0 ? s.getErrorMessage().getString() : m_SEQ.getErrorMessage().getString());
  }
  return 0;
}

ByteString& RPKIFreeText::get(int index, int flag) {
  const Site site = R_SITE;
  const ByteString element = listGet(*this, kInfo, site.method, "m_SEQ", m_SEQ, index);
  if (m_nErrorCode != 0) return m_bsResult;
  ASN1UTF8String s;
  // Only a UTF8String (primitive or constructed): the string decoder would
  // take another string type's octets as they are.
  const unsigned char tag = element.getLength() > 0 ? element.getBytes()[0] : 0;
  // Masking with 0xDF drops the constructed bit, so 0x0C and 0x2C pass alike; an empty element
  // yields tag 0 and fails.
  if ((tag & 0xDF) != ASN1_TAG_UTF8STRING || s.fromASN1Object(element) != 0) {
    m_nErrorCode = 2;
    m_bsResult.clear();
    setError(site.file, site.line, kClass, site.method, kLabel, 2, s.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = flag == 1 ? s.getUnicode() : s.getValue();
  // A failed read reports 3 for UCS-2 and 4 for UTF-8, and the result is emptied.
  const int failed = flag == 1 ? 3 : 4;
  if (s.getError() != 0) {
    m_nErrorCode = failed;
    m_bsResult.clear();
    setError(site.file, site.line, kClass, site.method, kLabel, failed, s.getErrorMessage().getString());
  }
  return m_bsResult;
}
