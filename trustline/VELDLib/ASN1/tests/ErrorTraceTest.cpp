// The one error-line builder: header format, base names, chaining.
#include "ASN1Object.h"
#include "ErrorTrace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using veld::TraceBaseName;

// buildErrorTrace replaces out with "[base:line]Class::method-member(code)", adding ",detail" only
// when detail is neither null nor empty. AfterLastSeparator cuts at the last '/' or '\\'.
// FromSecondCharacter still gives the base of an ordinary path, but leaves "/RCert.cpp" whole.
TEST(ErrorTrace, BuildsHeaderAndChainsDetail) {
  struct Case {
    const char* name;
    TraceBaseName rule;
    const char* file;
    const char* detail;
    const char* expected;
  };
  const Case cases[] = {
      {"unix path", TraceBaseName::AfterLastSeparator, "/src/lib/RCert.cpp", "inner",
       "[RCert.cpp:12]RCert::fromASN1Object-m_tbs(4),inner"},
      {"windows path", TraceBaseName::AfterLastSeparator, "c:\\src\\RCert.cpp", nullptr,
       "[RCert.cpp:12]RCert::fromASN1Object-m_tbs(4)"},
      {"mixed, last wins", TraceBaseName::AfterLastSeparator, "a\\b/c\\RCert.cpp", "",
       "[RCert.cpp:12]RCert::fromASN1Object-m_tbs(4)"},
      {"no separator", TraceBaseName::AfterLastSeparator, "RCert.cpp", "x",
       "[RCert.cpp:12]RCert::fromASN1Object-m_tbs(4),x"},
      {"only leading separator, records cut it", TraceBaseName::AfterLastSeparator, "/RCert.cpp",
       nullptr, "[RCert.cpp:12]RCert::fromASN1Object-m_tbs(4)"},
      {"only leading separator, processing keeps it", TraceBaseName::FromSecondCharacter,
       "/RCert.cpp", nullptr, "[/RCert.cpp:12]RCert::fromASN1Object-m_tbs(4)"},
      {"processing, ordinary path", TraceBaseName::FromSecondCharacter, "/a/b\\RCert.cpp", "y",
       "[RCert.cpp:12]RCert::fromASN1Object-m_tbs(4),y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The preset text shows that out is replaced, not appended to.
    ByteString out("previous text");
    veld::buildErrorTrace(out, c.rule, c.file, 12, "RCert", "fromASN1Object", "m_tbs", 4, c.detail);
    EXPECT_STREQ(out.getString(), c.expected);
  }
}

TEST(ErrorTrace, DetailMayBeTheTargetItself) {
  ByteString trace("[In.cpp:1]In::m-x(2)");
  // The detail points into the buffer being rebuilt. The expected result shows the old trace still
  // arrives whole after the new header.
  veld::buildErrorTrace(trace, TraceBaseName::AfterLastSeparator, "Out.cpp", 7, "Out", "run", "this",
                        1, trace.getString());
  EXPECT_STREQ(trace.getString(), "[Out.cpp:7]Out::run-this(1),[In.cpp:1]In::m-x(2)");
}

// The macro must name the file and line of the failing statement itself.
TEST(ErrorTrace, MacroCapturesFileAndLineOfTheSite) {
  ASN1Object object;
  // A lone 0x30 byte has no length byte, so the base decoder fails with 1.
  ASSERT_EQ(object.fromASN1Object(ByteString("\x30", 1)), 1);
  const std::string trace = object.getErrorMessage().getString();
  const std::string prefix = "[ASN1Object.cpp:";
  ASSERT_EQ(trace.compare(0, prefix.size(), prefix), 0) << trace;
  // stoi reads the line number digits and stops at the ']' that follows them.
  const int line = std::stoi(trace.substr(prefix.size()));
  EXPECT_NE(trace.find("]ASN1Object::fromASN1Object-baData(1),ASN1 Format(Length) Error"),
            std::string::npos)
      << trace;

  std::ifstream source(ASN1_SOURCE_DIR "/ASN1Object.cpp");
  ASSERT_TRUE(source.good());
  std::string text;
  // The loop body is empty: each condition reads one more line, so text ends up holding the line
  // the trace names.
  for (int i = 0; i < line && std::getline(source, text); ++i) {
  }
  // The named line must be the SET_ERROR call for "baData" itself, not a helper that the macro
  // passes through.
  EXPECT_NE(text.find("SET_ERROR"), std::string::npos) << "line " << line << ": " << text;
  EXPECT_NE(text.find("\"baData\""), std::string::npos) << "line " << line << ": " << text;
}

}  // namespace
