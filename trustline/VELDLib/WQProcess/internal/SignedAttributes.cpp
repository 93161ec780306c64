/*
 * Builds pieces of signed attributes with the record classes: an Attribute holding one value, a
 * signingTime value that switches between UTCTime and GeneralizedTime by range, and a stable DER
 * sort for SET OF contents. Each builder writes `out` only on success; on failure it copies the
 * record's error text into `detail`.
 */
#include "internal/SignedAttributes.h"

#include <algorithm>

#include "RAttribute.h"
#include "RTime.h"

namespace signed_attributes {
namespace {

// 1950-01-01 and 2050-01-01, 00:00:00 UTC: the years UTCTime can show.
constexpr int64_t kUtcTimeFirst = -631152000;
// The end is exclusive: 2524607999 still encodes as UTCTime, while 2524608000 is the first value
// to take GeneralizedTime.
constexpr int64_t kUtcTimeEnd = 2524608000;

bool DerLess(const ByteString& a, const ByteString& b) {
  const int n = std::max(a.getLength(), b.getLength());
  const unsigned char* pa = a.getBytes();
  const unsigned char* pb = b.getBytes();
  for (int i = 0; i < n; ++i) {
    // Past its end a string reads as zero octets. So 01 sorts before 01 01 (0 against 1), while 01
    // and 01 00 compare equal and neither is less.
    const unsigned char x = i < a.getLength() ? pa[i] : 0;
    const unsigned char y = i < b.getLength() ? pb[i] : 0;
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace

int MakeAttribute(const char* type, const ByteString& value, ByteString& out, ByteString& detail) {
  RAttribute attribute;
  if (attribute.setAttrType(type) != 0 || attribute.addAttrValue(value) != 0) {
    detail = attribute.getErrorMessage();
    return 1;
  }
  const ByteString der = attribute.toASN1Object();
  // Encoding can fail after both setters succeeded. An empty encoding is also counted as a
  // failure, and both give code 2.
  if (attribute.getError() != 0 || der.getLength() == 0) {
    detail = attribute.getErrorMessage();
    return 2;
  }
  out = der;
  return 0;
}

int SigningTimeValue(int64_t seconds, ByteString& out, ByteString& detail) {
  RTime time;
  const bool utc = seconds >= kUtcTimeFirst && seconds < kUtcTimeEnd;
  // Each setter returns non-zero on failure, and the record's text then goes to `detail`.
  if ((utc ? time.setUTCTime(seconds) : time.setGeneralizedTime(seconds)) != 0) {
    detail = time.getErrorMessage();
    return 1;
  }
  const ByteString der = time.toASN1Object();
  if (time.getError() != 0 || der.getLength() == 0) {
    detail = time.getErrorMessage();
    return 1;
  }
  out = der;
  return 0;
}

// stable_sort keeps encodings that compare equal, such as two identical attributes, in the order
// they were given.
void SortDer(std::vector<ByteString>& encodings) { std::stable_sort(encodings.begin(), encodings.end(), DerLess); }

}  // namespace signed_attributes
