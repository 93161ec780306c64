/*
 * Holds a notice reference as a display text organization and a SEQUENCE of INTEGER notice
 * numbers, encoded and decoded through a two-field table. A number is appended by encoding it as
 * an ASN1Integer and adding that DER to the sequence. It is read back by index by decoding that
 * component again. appendNumber and readNumber carry the shared error reporting, and the getters
 * turn the integer into an int or into octets.
 */
#include "RNoticeReference.h"

#include "ASN1Integer.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RNoticeReference";
constexpr const char kNegative[] = "Notice Number is Negative.";
}  // namespace

const Layout& RNoticeReference::layout() {
  // The organization has no type test, because its display text may be any of its string types;
  // the numbers must be a universal SEQUENCE, and anything else gets its own message.
  static constexpr Field kFields[] = {
      R_FIELD(RNoticeReference, m_organization, "organization", kNoTypeTest, Presence::kRequired),
      R_FIELD(RNoticeReference, m_noticeNumbers, "noticeNumbers", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired)
          .typeTestText("noticeNumbers component is not ASN1_TAG_SEQUENCE."),
  };
  // Exactly two components, counted under "asnSeq".
  static const Layout kLayout = R_LAYOUT(RNoticeReference, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RNoticeReference::RNoticeReference() = default;

R_RECORD_BASICS(RNoticeReference);

ByteString& RNoticeReference::toASN1Object() { return encode(*this, 0, layout()); }

int RNoticeReference::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

int RNoticeReference::setOrganization(RDisplayText& organization) {
  const ByteString der = organization.getValue();
  // A text with no alternative chosen is refused as code 1 before any decoding.
  if (organization.getBitMask() == RDisplayText::kNone) {
    return SET_ERROR(kClass, "setOrganization", "data", 1, veld::rtext::kNotChosen);
  }
  // The value is decoded into a probe first, so m_organization is unchanged when that decoding
  // fails (code 2).
  RDisplayText probe;
  if (probe.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, "setOrganization", "m_organization", 2, probe.getErrorMessage().getString());
  }
  m_organization = probe;
  return 0;
}

int RNoticeReference::appendNumber(const char* method, ASN1Integer& number) {
  const ByteString& der = number.toASN1Object();
  // Both failures share code 1; the message comes from the integer when it failed to encode and
  // from the sequence otherwise.
  if (number.getError() != 0 || m_noticeNumbers.addComponent(der, -1) != 0) {
    return SET_ERROR(kClass, method, "asnNoticeNumbers", 1,
                     number.getError() != 0 ? number.getErrorMessage().getString()
                                            : m_noticeNumbers.getErrorMessage().getString());
  }
  return 0;
}

// Both overloads report under the same method name, so a trace does not tell them apart.
int RNoticeReference::addNoticeNumber(int number) {
  ASN1Integer value;
  value.setInteger(number);
  return appendNumber("addNoticeNumber", value);
}

int RNoticeReference::addNoticeNumber(const ByteString& octets) {
  ASN1Integer value;
  value.setValue(octets);
  return appendNumber("addNoticeNumber", value);
}

int RNoticeReference::readNumber(const char* method, int index, ASN1Integer& number) {
  // Failing to fetch the component is code 1 under "m_noticeNumbers"; a component that does not
  // decode as an INTEGER is code 2.
  const ByteString entry = m_noticeNumbers.getComponent(index);
  if (m_noticeNumbers.getError() != 0) {
    return SET_ERROR(kClass, method, "m_noticeNumbers", 1, m_noticeNumbers.getErrorMessage().getString());
  }
  if (number.fromASN1Object(entry) != 0) {
    return SET_ERROR(kClass, method, "asnNoticeNumbers", 2, number.getErrorMessage().getString());
  }
  return 0;
}

int RNoticeReference::getNoticeNumber(int index, int* number) {
  ASN1Integer value;
  if (int code = readNumber("getNoticeNumber", index, value)) return code;
  int n = 0;
  // Code 2 also covers a value too large for an int, and only the message tells the cases apart.
  if (!intFromOctets(value.getValue(), n)) {
    return SET_ERROR(kClass, "getNoticeNumber", "asnNoticeNumbers", 2, veld::rtext::kDoesNotFitInt);
  }
  // A null pointer is accepted: the number is still read and checked, then discarded.
  if (number != nullptr) *number = n;
  return 0;
}

ByteString& RNoticeReference::getByteStringNoticeNumber(int index) {
  // Cleared first, so every failure path returns an empty result with its code set.
  m_nErrorCode = 0;
  m_bsResult.clear();
  ASN1Integer value;
  if (int code = readNumber("getByteStringNoticeNumber", index, value)) {
    // readNumber's 1 or 2 becomes this record's error code; readNumber has already recorded the
    // message.
    m_nErrorCode = code;
    return m_bsResult;
  }
  ByteString octets;
  // A negative return marks a negative notice number, which is refused with code 3 and an empty
  // result.
  if (value.getBigInteger(octets, false) < 0) {
    m_nErrorCode = 3;
    SET_ERROR(kClass, "getByteStringNoticeNumber", "asnNoticeNumbers", 3, kNegative);
    return m_bsResult;
  }
  m_bsResult = octets;
  return m_bsResult;
}
