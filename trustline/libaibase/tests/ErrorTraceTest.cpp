/*
 * Tests the client error trace and two static byte helpers of CLErrorBase. CL_TRACE puts a
 * formatted line and its detail in front of the trace the object already holds. SetErrorTrace
 * replaces the trace, and ResetError clears it along with the result code and status. GetFirstByte
 * and CopyBytes are called as static functions on ByteString inputs, and CopyBytes is driven
 * through in-range, edge and out-of-range positions and lengths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLErrorBase.h"
#include "WireTestSupport.h"

namespace {

using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;

// The arguments of one CL_TRACE call. The cases below show that a null detail and an empty detail
// both add nothing to the trace.
struct TraceCall {
  const char* location;
  const char* step;
  int code;
  const char* detail;
};

// Lines go in front of the older trace; the detail follows its own line with
// no separator of its own, so the older line starts right behind it.
TEST(ClientErrorTrace, LinesChainNewestFirst) {
  // 2100 characters make the line too long to format. That line is dropped, but the detail passed
  // with it ("kept") is still put at the front.
  const std::string longStep(2100, 's');
  struct Case {
    const char* name;
    std::vector<TraceCall> calls;
    std::string expected;
  };
  const Case cases[] = {
      {"one line without detail", {{"A::B", "s", 7, nullptr}}, "A::B - s(7)\r\n"},
      {"detail directly followed by the older line",
       {{"A::B", "s", 7, nullptr}, {"C::D", "x", 1, "inner"}},
       "C::D - x(1)\r\ninnerA::B - s(7)\r\n"},
      {"negative code keeps its sign", {{"A::B", "s", -12, nullptr}}, "A::B - s(-12)\r\n"},
      {"empty detail adds nothing", {{"A::B", "s", 3, ""}, {"C::D", "x", 4, ""}}, "C::D - x(4)\r\nA::B - s(3)\r\n"},
      {"detail carrying its own line end", {{"A::B", "s", 3, nullptr}, {"C::D", "x", 4, "why\r\n"}},
       "C::D - x(4)\r\nwhy\r\nA::B - s(3)\r\n"},
      {"a line too long to format is left out, the rest is kept",
       {{"A::B", "s", 3, nullptr}, {"C::D", longStep.c_str(), 4, "kept"}},
       "keptA::B - s(3)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLErrorBase e;
    // Calls run oldest first, so the last call's line ends up first in the trace.
    for (const TraceCall& t : c.calls) e.CL_TRACE(t.location, t.step, t.code, t.detail);
    EXPECT_EQ(Str(e.GetErrorTrace()), c.expected);
  }
}

TEST(ClientErrorTrace, SetAndResetReplaceTheTrace) {
  CLErrorBase e;
  e.CL_TRACE("A::B", "s", 7, nullptr);
  e.SetErrorTrace(FromHex("00 41 0d 0a"));  // binary-safe: a zero byte survives
  EXPECT_EQ(Hex(e.GetErrorTrace()), "00410d0a");
  e.SetErrorTrace("text");
  EXPECT_EQ(Str(e.GetErrorTrace()), "text");
  // ResetError clears the trace and also zeroes the result code and the status, as the next three
  // checks show.
  e.ResetError();
  EXPECT_EQ(e.GetErrorTrace().getLength(), 0);
  EXPECT_EQ(e.GetResultCode(), 0);
  EXPECT_EQ(e.GetStatus(), 0);
}

TEST(ClientErrorTrace, FirstByteIsUnsigned) {
  // 0xA1 comes back as 161, not as a negative signed char. An empty string gives 0.
  EXPECT_EQ(CLErrorBase::GetFirstByte(FromHex("A1 00")), 161);
  EXPECT_EQ(CLErrorBase::GetFirstByte(ByteString()), 0);
}

TEST(ClientErrorTrace, CopyBytesStaysInsideTheSource) {
  struct Case {
    const char* name;
    int position;
    int length;
    int result;
    const char* copied;  // hex
  };
  // CopyBytes replaces the EE EE sentinel every time: with exactly the range and result 0, or with
  // nothing and result 1. The last case is refused although 3 plus 0x7FFFFFFF is past the int
  // range.
  const Case cases[] = {
      {"tail up to the end", 2, 3, 0, "030405"},
      {"one byte past the end", 2, 4, 1, ""},
      {"whole source", 0, 5, 0, "0102030405"},
      {"empty range at the end", 5, 0, 0, ""},
      {"position past the end", 6, 0, 1, ""},
      {"negative position", -1, 2, 1, ""},
      {"negative length", 1, -1, 1, ""},
      {"length that overflows an int when added", 3, 0x7FFFFFFF, 1, ""},
  };
  const ByteString source = FromHex("01 02 03 04 05");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString out = FromHex("EE EE");
    EXPECT_EQ(CLErrorBase::CopyBytes(c.position, c.length, source, out), c.result);
    EXPECT_EQ(Hex(out), c.copied);
  }
  ByteString self = FromHex("01 02 03 04 05");
  // Source and destination may be the same object: copying 2 bytes from position 1 leaves only 02
  // 03.
  EXPECT_EQ(CLErrorBase::CopyBytes(1, 2, self, self), 0);
  EXPECT_EQ(Hex(self), "0203");
}

}  // namespace
