// The text of a pipe request: its command word and arguments. A request is
// what one read of at most 128 bytes brings, cut at its first NUL; the
// command word stands at its very start (case matters) and the argument
// text follows it directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace leafviewsv {

inline constexpr size_t kLongestRequest = 128;

enum class Command { kQuit, kGetDev, kPrnSet, kAddCert, kVerify, kShowInfo, kUnknown };

struct Request {
  Command command = Command::kUnknown;
  std::string text;       // the request, cut at its first NUL
  std::string argument;   // after the command word, leading CR, LF, tab and blanks removed
};

Request ParseRequest(std::string_view bytes);

// The text before the first blank (trailing blanks removed) and the rest
// after it (leading blanks removed); without a blank the whole text is the
// token and the rest is empty.
struct Split {
  std::string token;
  std::string rest;
};
Split SplitToken(std::string_view text);

// "%20" stands for a blank and "%25" for "%", replaced in that order.
std::string UnescapePrinterName(std::string_view name);

struct PrnSetArguments {
  std::string printer;
  int32_t flag = 0;
  int32_t orientation = 0;   // 0 when the request has none
};
PrnSetArguments ParsePrnSet(std::string_view argument);

struct BodyArguments {
  int32_t first = 0;    // VERIFY: service id; SHOWINFO: window handle
  int32_t status = 0;   // SHOWINFO: verify status
  int32_t length = 0;   // body length
};
BodyArguments ParseVerify(std::string_view argument);
BodyArguments ParseShowInfo(std::string_view argument);

}  // namespace leafviewsv
