// BSTR, GUID, VARIANT and SAFEARRAY values, checked against iconv and
// Python's uuid module.
#include <gtest/gtest.h>

#include "ComTypes.h"
#include "Cp949.h"
#include "TestSupport.h"
#include "Variant.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

// Each UTF-16 unit is written low byte first to match iconv's UTF-16LE output: unit 0x0041 becomes
// bytes 41 00.
std::string Utf16Le(BSTR b) {
  std::string out;
  // Going by SysStringLen rather than a NUL keeps the embedded-NUL case whole.
  for (uint32_t i = 0; i < SysStringLen(b); ++i) {
    out.push_back(static_cast<char>(b[i] & 0xFF));
    out.push_back(static_cast<char>(b[i] >> 8));
  }
  return out;
}

// Code page 949 texts cross into BSTRs and back as iconv converts them.
TEST(ComValues, BstrConversionsAgreeWithIconv) {
  struct Case {
    const char* name;
    std::string cp949;
  };
  const Case cases[] = {
      {"empty", ""},
      {"ASCII", "WebAgent Control, Version 1.0"},
      {"Korean", KS("입력값이 올바르지 않습니다.")},
      {"mixed with symbols", KS("인증서 ①②, ㈜한국 -- ABC 123")},
      {"embedded NUL", std::string("a\0b", 3)},
      {"Hanja and extended hangul", KS("漢字 똠방각하 햏")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BSTR b = BstrFromAnsi(c.cp949);
    ASSERT_NE(b, nullptr);
    // iconv is the reference conversion; a nonzero exit means iconv itself could not convert the
    // text.
    const auto to16 = RunCommand("iconv -f CP949 -t UTF-16LE", c.cp949);
    ASSERT_EQ(to16.exit_code, 0);
    EXPECT_EQ(Utf16Le(b), to16.output);
    // The unit just past the length must be a terminating NUL, even when the text holds an
    // embedded NUL.
    EXPECT_EQ(b[SysStringLen(b)], 0);
    EXPECT_EQ(AnsiFromBstr(b), c.cp949);
    const auto to8 = RunCommand("iconv -f CP949 -t UTF-8", c.cp949);
    EXPECT_EQ(Utf8FromBstr(b), to8.output);
    // Coming back from UTF-8 must give the same UTF-16 units as the direct conversion.
    BSTR back = BstrFromUtf8(to8.output);
    EXPECT_EQ(Utf16Le(back), to16.output);
    SysFreeString(back);
    SysFreeString(b);
  }
  // A null BSTR reads as an empty text of length 0.
  EXPECT_EQ(AnsiFromBstr(nullptr), "");
  EXPECT_EQ(SysStringLen(nullptr), 0u);
}

// GUID text and fields agree with Python's uuid (bytes_le is the in-memory
// order of the record's fields).
TEST(ComValues, GuidTextAgreesWithPythonUuid) {
  struct Case {
    const char* name;
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"control class", "{0A8DFD14-EA96-4292-A74A-A0738ED262F6}", true},
      {"lower case", "{7dd95801-9882-11cf-9fa9-00aa006c42c4}", true},
      {"no braces", "0A8DFD14-EA96-4292-A74A-A0738ED262F6", false},
      {"misplaced dash", "{0A8DFD14E-A96-4292-A74A-A0738ED262F6}", false},
      {"not hex", "{0A8DFD14-EA96-4292-A74A-A0738ED262FG}", false},
      {"short", "{0A8DFD14-EA96-4292-A74A-A0738ED262F}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = GuidFromString(c.text);
    // Texts that must be rejected stop here, with no Python run.
    ASSERT_EQ(g.has_value(), c.valid);
    if (!g) continue;
    // Python prints the bytes_le hex and then the upper-case braced text, so both lines are
    // compared as one string.
    const auto py = RunCommand(testing_support::OraclePython() + " -c " +
                               ShellQuote(std::string("import uuid;u=uuid.UUID('") + c.text +
                                          "');print(u.bytes_le.hex());print('{'+str(u).upper()+'}')"));
    ASSERT_EQ(py.exit_code, 0);
    // These are the raw in-memory bytes of the GUID record, compared with bytes_le.
    const std::string ours(reinterpret_cast<const char*>(&*g), sizeof(GUID));
    EXPECT_EQ(testing_support::ToHex(reinterpret_cast<const uint8_t*>(ours.data()), ours.size()) + "\n" +
                  GuidToString(*g) + "\n",
              py.output);
  }
}

// Copies own their values; clearing releases them (the sanitizer build
// checks that nothing leaks); references are never released.
TEST(ComValues, VariantCopyAndClear) {
  const uint8_t bytes[] = {0, 1, 2, 0xFF};
  struct Case {
    const char* name;
    VARIANT value;
  };
  const Case cases[] = {
      {"text", MakeBstrVariant(KS("한글"))},
      {"byte array", MakeBytesVariant(bytes, sizeof bytes)},
      {"empty byte array", MakeBytesVariant(nullptr, 0)},
      {"number", MakeLongVariant(-7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedVariant original(c.value);
    ScopedVariant copy;
    // The destination already holds a BSTR, which VariantCopy must release; the sanitizer build
    // would report it otherwise.
    copy.v = MakeBstrVariant("replaced");
    ASSERT_EQ(VariantCopy(&copy.v, &original.v), S_OK);
    EXPECT_EQ(copy.v.vt, original.v.vt);
    if (original.v.vt == VT_BSTR) {
      // A different pointer shows that the text was reallocated, not shared.
      EXPECT_NE(copy.v.bstrVal, original.v.bstrVal);
      EXPECT_EQ(AnsiFromBstr(copy.v.bstrVal), KS("한글"));
    }
    // For the text and number cases both sides are empty vectors, so this check only bites for
    // arrays.
    EXPECT_EQ(BytesOfVariant(copy.v), BytesOfVariant(original.v));
    if (original.v.vt & VT_ARRAY) {
      EXPECT_NE(copy.v.parray, original.v.parray);
    }
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &original.v;
    // Clearing the reference only resets its type, so original.v is still released once, by its
    // ScopedVariant.
    EXPECT_EQ(VariantClear(&ref), S_OK);
    EXPECT_EQ(ref.vt, VT_EMPTY);
  }
  // A locked array is not destroyed.
  ScopedVariant locked(MakeBytesVariant(bytes, 2));
  void* data = nullptr;
  // The lock count is now 1.
  ASSERT_EQ(SafeArrayAccessData(locked.v.parray, &data), S_OK);
  // The clear is refused and the array stays in locked.v, so after the unlock its ScopedVariant
  // destroys it.
  EXPECT_EQ(VariantClear(&locked.v), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(locked.v.parray), S_OK);
  // A second unaccess finds the count at zero and leaves it there.
  EXPECT_EQ(SafeArrayUnaccessData(locked.v.parray), E_FAIL);
}

}  // namespace
