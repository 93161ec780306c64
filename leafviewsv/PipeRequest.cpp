/*
 * Turns one pipe request into a Command and its argument text, and that text into the numbers and
 * printer name each command carries. ParseRequest matches the request's start against a table of
 * command words; the per-command parsers cut the argument into space-parted tokens through Tokens
 * and SplitToken and read numbers with cp949::AtoL.
 */
#include "PipeRequest.h"

#include <array>
#include <cstdint>

#include "AsciiText.h"
#include "Cp949.h"

namespace leafviewsv {
namespace {

struct Word {
  const char* text;
  Command command;
};
// Matched by prefix in this order, so "VERIFYX" still counts as VERIFY; no word here is a prefix
// of another.
constexpr Word kWords[] = {
    {"GETDEV", Command::kGetDev},   {"PRNSET", Command::kPrnSet}, {"ADDCERT", Command::kAddCert},
    {"VERIFY", Command::kVerify},   {"SHOWINFO", Command::kShowInfo},
};

// What may stand between a command word and its argument.
constexpr std::string_view kArgumentBlanks = " \t\r\n";

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  for (size_t at = 0;;) {
    const size_t found = text.find(what, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, found - at)).append(with);
    // Matching resumes after the replacement, so text that `with` brings in is not searched again.
    at = found + what.size();
  }
}

}  // namespace

// The first N tokens, cut one after the other; missing ones are empty.
template <size_t N>
std::array<std::string, N> Tokens(std::string_view text) {
  std::array<std::string, N> out;
  std::string rest(text);
  for (std::string& token : out) {
    Split s = SplitToken(rest);
    token = std::move(s.token);
    rest = std::move(s.rest);
  }
  return out;
}

Request ParseRequest(std::string_view bytes) {
  Request r;
  // Bytes after the first NUL are dropped; with no NUL, find gives npos and substr keeps
  // everything.
  r.text = std::string(bytes.substr(0, bytes.find('\0')));
  // QUIT must be the whole text, unlike the other words.
  if (r.text == "QUIT") {
    r.command = Command::kQuit;
    return r;
  }
  for (const Word& w : kWords) {
    const std::string_view word = w.text;
    if (r.text.compare(0, word.size(), word) != 0) continue;
    r.command = w.command;
    std::string_view rest = std::string_view(r.text).substr(word.size());
    r.argument = std::string(ascii::TrimFront(rest, kArgumentBlanks));
    break;
  }
  return r;
}

Split SplitToken(std::string_view text) {
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {std::string(text), {}};
  // Only spaces part a token from the rest.
  return {std::string(ascii::TrimBack(text.substr(0, blank), " ")),
          std::string(ascii::TrimFront(text.substr(blank + 1), " "))};
}

std::string UnescapePrinterName(std::string_view name) {
  // Order matters: "%2520" holds no "%20", so the second pass turns it into "%20", which stays as
  // it is.
  return ReplaceAll(ReplaceAll(name, "%20", " "), "%25", "%");
}

PrnSetArguments ParsePrnSet(std::string_view argument) {
  const auto t = Tokens<3>(argument);
  PrnSetArguments a;
  a.printer = UnescapePrinterName(t[0]);
  a.flag = cp949::AtoL(t[1]);
  // A missing third token gives 0 without calling AtoL.
  a.orientation = t[2].empty() ? 0 : cp949::AtoL(t[2]);
  return a;
}

BodyArguments ParseVerify(std::string_view argument) {
  const auto t = Tokens<2>(argument);
  BodyArguments a;
  a.first = cp949::AtoL(t[0]);
  a.length = cp949::AtoL(t[1]);
  return a;
}

BodyArguments ParseShowInfo(std::string_view argument) {
  const auto t = Tokens<3>(argument);
  BodyArguments a;
  a.first = cp949::AtoL(t[0]);
  a.status = cp949::AtoL(t[1]);
  a.length = cp949::AtoL(t[2]);
  return a;
}

}  // namespace leafviewsv
