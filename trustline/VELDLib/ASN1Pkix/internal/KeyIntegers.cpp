/*
 * Writes and reads DER INTEGERs and the SEQUENCE { p, q, g } of DSA parameters for key records.
 * Writers reset the record's error code, put their output in its shared result buffer and set the
 * code to the failing site. Readers decode into temporaries and assign the caller's members only
 * once everything has read. Each failure is traced on the record through setError with the
 * caller's class, site and a label.
 */
#include "internal/KeyIntegers.h"

#include "ASN1Sequence.h"
#include "internal/RecordTexts.h"

namespace veld {
namespace record {
namespace {

constexpr const char kSequenceLabel[] = "asnSeq";
constexpr const char kCountLabel[] = "nCount";
constexpr const char* kLabels[3] = {"m_p", "m_q", "m_g"};
constexpr const char* kTypeTexts[3] = {"p component is not ASN1_TAG_INTEGER.",
                                       "q component is not ASN1_TAG_INTEGER.",
                                       "g component is not ASN1_TAG_INTEGER."};

int fail(RObject& self, const char* cls, Site site, const char* label, int code, const char* detail) {
  return self.setError(site.file, site.line, cls, site.method, label, code, detail);
}

}  // namespace

ByteString& writeInteger(RObject& self, const char* cls, Site site, const char* label, ASN1Integer& member) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  // Cleared first so that a failure hands back an empty buffer rather than an earlier result.
  result.clear();
  const ByteString& der = member.toASN1Object();
  if (member.getError() != 0) {
    Access::error(self) = 1;
    fail(self, cls, site, label, 1, member.getErrorMessage().getString());
    return result;
  }
  result = der;
  return result;
}

int readInteger(RObject& self, const char* cls, Site site, const char* label, int code, const ByteString& der,
                ASN1Integer& into) {
  ASN1Integer read;
  if (read.fromASN1Object(der) != 0) return fail(self, cls, site, label, code, read.getErrorMessage().getString());
  // Assigned only on success, so a bad encoding leaves `into` untouched.
  into = read;
  return 0;
}

ByteString& writeDssParms(RObject& self, const char* cls, Site site, ASN1Integer& p, ASN1Integer& q,
                          ASN1Integer& g) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  result.clear();
  ASN1Integer* members[3] = {&p, &q, &g};
  ASN1Sequence sequence;
  for (int i = 0; i < 3; ++i) {
    const ByteString& der = members[i]->toASN1Object();
    if (members[i]->getError() != 0 || sequence.addComponent(der, -1) != 0) {
      // Error codes run 1 for p, 2 for q and 3 for g; the sequence itself is 4.
      Access::error(self) = i + 1;
      fail(self, cls, site, kLabels[i], i + 1, members[i]->getErrorMessage().getString());
      return result;
    }
  }
  const ByteString& der = sequence.toASN1Object();
  if (sequence.getError() != 0) {
    Access::error(self) = 4;
    fail(self, cls, site, kSequenceLabel, 4, sequence.getErrorMessage().getString());
    return result;
  }
  result = der;
  return result;
}

int readDssParms(RObject& self, const char* cls, Site site, const ByteString& der, bool exactlyThree,
                 ASN1Integer& p, ASN1Integer& q, ASN1Integer& g) {
  ASN1Sequence sequence;
  if (sequence.fromASN1Object(der) != 0) {
    return fail(self, cls, site, kSequenceLabel, 1, sequence.getErrorMessage().getString());
  }
  // Without `exactlyThree`, extra components are accepted and only the first three are read.
  if (exactlyThree && sequence.getComponentCount() != 3) {
    return fail(self, cls, site, kCountLabel, 2, rtext::kNot3);
  }
  ASN1Integer read[3];
  for (int i = 0; i < 3; ++i) {
    // Each integer takes three sites from 3: take, decode and type test. For q (i = 1) these are
    // 6, 7 and 8.
    const int take = 3 + 3 * i;
    // The type is tested before the component is taken, so a missing one (i past the count) fails
    // here with its type text.
    if (i >= sequence.getComponentCount() || sequence.getComponentType(i) != ASN1_TAG_INTEGER) {
      return fail(self, cls, site, kSequenceLabel, take + 2, kTypeTexts[i]);
    }
    const ByteString& component = sequence.getComponent(i);
    if (sequence.getError() != 0) {
      return fail(self, cls, site, kSequenceLabel, take, sequence.getErrorMessage().getString());
    }
    if (read[i].fromASN1Object(component) != 0) {
      return fail(self, cls, site, kLabels[i], take + 1, read[i].getErrorMessage().getString());
    }
  }
  // Reached only when all three have read, so any failure leaves p, q and g as they were.
  p = read[0];
  q = read[1];
  g = read[2];
  return 0;
}

}  // namespace record
}  // namespace veld
