// The processing-object base: its trace and its error code.
#include "PObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A processing class the way every later one reports.
class PSample : public PObject {
 public:
  // Reports the innermost failure: SET_ERROR records the class, method, member, code 1 and detail
  // in the trace and returns the code, which the test sees as
  // "[PObjectTest.cpp:N]PSample::failDirect-Password(1),The Password does not setted.".
  int failDirect() {
    return SET_ERROR("PSample", "failDirect", "Password", 1, "The Password does not setted.");
  }
  int failChained() {
    if (failDirect() != 0) {
      // Passes the inner trace as its own detail, so the outer entry comes first and the inner one
      // follows after a comma, and the outer code 2 is what the caller gets.
      return SET_ERROR("PSample", "failChained", "this", 2, m_bsErrorMsg.getString());
    }
    return 0;
  }
  ByteString& getterFailing() {
    // Getters return a reference to m_bsResult and report through getError, so the result is
    // cleared first and a failing getter hands back empty bytes; the test then reads 4096 from
    // getError.
    m_nErrorCode = 0;
    m_bsResult.clear();
    m_nErrorCode = POBJECT_ABSENT;
    SET_ERROR("PSample", "getterFailing", "m_ext", POBJECT_ABSENT, "absent");
    return m_bsResult;
  }
};

// The header with the line number taken out, for comparing.
std::string withoutLines(std::string trace) {
  // Replaces a run of only digits between a ':' and the next ']' with "N", so
  // "[PObjectTest.cpp:128]" becomes "[PObjectTest.cpp:N]"; end > at + 1 needs at least one digit.
  for (size_t at = trace.find(":"); at != std::string::npos; at = trace.find(":", at + 1)) {
    size_t end = trace.find("]", at);
    if (end != std::string::npos && end > at + 1 &&
        trace.find_first_not_of("0123456789", at + 1) == end) {
      trace.replace(at + 1, end - at - 1, "N");
    }
  }
  return trace;
}

TEST(PObject, StartsEmpty) {
  PSample p;
  EXPECT_EQ(p.getError(), 0);
  EXPECT_EQ(p.getErrorMessage().getLength(), 0);
}

TEST(PObject, TracesChainOutwardAndLeaveTheCodeAlone) {
  PSample p;
  EXPECT_EQ(p.failChained(), 2);
  EXPECT_EQ(withoutLines(p.getErrorMessage().getString()),
            "[PObjectTest.cpp:N]PSample::failChained-this(2),"
            "[PObjectTest.cpp:N]PSample::failDirect-Password(1),The Password does not setted.");
  EXPECT_EQ(p.getError(), 0);  // only getters set it

  p.getterFailing();
  EXPECT_EQ(p.getError(), 4096);
  EXPECT_EQ(p.failDirect(), 1);
  EXPECT_EQ(p.getError(), 4096);  // a method returning a code leaves the getter's status
}

TEST(PObject, BaseNameRuleOfProcessingClasses) {
  struct Case {
    const char* name;
    const char* file;
    const char* detail;
    const char* expected;
  };
  const Case cases[] = {
      {"no separator", "PPKCS8.cpp", nullptr, "[PPKCS8.cpp:5]P::m-x(1)"},
      {"empty detail gives no comma", "/a/PPKCS8.cpp", "", "[PPKCS8.cpp:5]P::m-x(1)"},
      {"backslash after slash", "/a/b\\PPKCS8.cpp", "d", "[PPKCS8.cpp:5]P::m-x(1),d"},
      {"slash after backslash", "c:\\a/PPKCS8.cpp", "d", "[PPKCS8.cpp:5]P::m-x(1),d"},
      {"only separator is the first character", "\\PPKCS8.cpp", nullptr, "[\\PPKCS8.cpp:5]P::m-x(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PSample p;
    // The file is cut after its last '/' or '\', whichever comes later, unless that separator is
    // the first character; a null or empty detail adds no comma.
    p.setError(c.file, 5, "P", "m", "x", 1, c.detail);
    EXPECT_STREQ(p.getErrorMessage().getString(), c.expected);
  }
}

}  // namespace
