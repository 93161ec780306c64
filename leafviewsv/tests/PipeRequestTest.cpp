/*
 * Checks how the bytes a client writes become a request. ParseRequest reads up to the first NUL
 * and matches a case-sensitive command word at the very start, with no separator needed. The rest,
 * leading white space dropped, becomes the argument. The helpers then split off tokens, undo %XX
 * escapes in printer names and read the numbers each command takes.
 */
#include "PipeRequest.h"

#include <gtest/gtest.h>

namespace {

using leafviewsv::Command;

TEST(PipeRequest, TheCommandWordStandsFirstAndMatchesCase) {
  struct Case {
    const char* name;
    std::string bytes;
    Command command;
    const char* argument;
  };
  // An unknown command always leaves the argument empty. A NUL at the very start empties the text,
  // so the word after it is never seen.
  const Case cases[] = {
      {"quit", "QUIT", Command::kQuit, ""},
      {"quit and a blank is no quit", "QUIT ", Command::kUnknown, ""},
      {"quit up to the NUL", std::string("QUIT\0junk", 9), Command::kQuit, ""},
      {"lower case", "getdev Printer", Command::kUnknown, ""},
      {"no separator needed", "GETDEVMy%20Printer", Command::kGetDev, "My%20Printer"},
      {"leading white space goes", "VERIFY\r\n\t  2 100", Command::kVerify, "2 100"},
      {"trailing white space stays", "ADDCERT 1 \t", Command::kAddCert, "1 \t"},
      {"prnset", "PRNSET P 1 2", Command::kPrnSet, "P 1 2"},
      {"showinfo", "SHOWINFO 0 5 10", Command::kShowInfo, "0 5 10"},
      {"word inside", "XGETDEV P", Command::kUnknown, ""},
      {"empty", std::string("\0GETDEV", 7), Command::kUnknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const leafviewsv::Request r = leafviewsv::ParseRequest(c.bytes);
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.argument, c.argument);
    // The text stops at the first NUL, or runs whole when there is none, since find then returns
    // npos.
    EXPECT_EQ(r.text, c.bytes.substr(0, c.bytes.find('\0')));
  }
}

TEST(PipeRequest, TokensNumbersAndPrinterNames) {
  struct SplitCase {
    const char* text;
    const char* token;
    const char* rest;
  };
  // Only the space character splits, so a tab stays inside its token. A run of spaces after the
  // token is dropped, and a leading space gives an empty token.
  for (const SplitCase& c : {SplitCase{"a b c", "a", "b c"}, SplitCase{"a   b", "a", "b"}, SplitCase{"abc", "abc", ""},
                             SplitCase{"", "", ""}, SplitCase{" a", "", "a"}, SplitCase{"a\tb c", "a\tb", "c"}}) {
    SCOPED_TRACE(c.text);
    const leafviewsv::Split s = leafviewsv::SplitToken(c.text);
    EXPECT_EQ(s.token, c.token);
    EXPECT_EQ(s.rest, c.rest);
  }
  struct NameCase {
    const char* escaped;
    const char* name;
  };
  // Escapes are decoded once, left to right, so %2520 gives %20 and not a space. A % not followed
  // by two hex digits stays as it is: in %%2020 the first % is kept and the following %20 becomes
  // a space.
  for (const NameCase& c : {NameCase{"My%20Printer%2520", "My Printer%20"}, NameCase{"%2520", "%20"},
                            NameCase{"100%25", "100%"}, NameCase{"%2", "%2"}, NameCase{"%%2020", "% 20"},
                            NameCase{"Plain", "Plain"}}) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(leafviewsv::UnescapePrinterName(c.escaped), c.name);
  }
}

TEST(PipeRequest, ArgumentsOfTheCommands) {
  const leafviewsv::PrnSetArguments full = leafviewsv::ParsePrnSet("Office%20Laser 1 2");
  EXPECT_EQ(full.printer, "Office Laser");
  EXPECT_EQ(full.flag, 1);
  EXPECT_EQ(full.orientation, 2);
  // A missing field reads as 0.
  const leafviewsv::PrnSetArguments short_form = leafviewsv::ParsePrnSet("P 1");
  EXPECT_EQ(short_form.orientation, 0);
  EXPECT_EQ(leafviewsv::ParsePrnSet("").flag, 0);

  // VERIFY reads a first number and a length; words past them are ignored, and a missing length
  // reads as 0.
  const leafviewsv::BodyArguments verify = leafviewsv::ParseVerify("7 1024 extra");
  EXPECT_EQ(verify.first, 7);
  EXPECT_EQ(verify.length, 1024);
  EXPECT_EQ(leafviewsv::ParseVerify("7").length, 0);
  // SHOWINFO reads three signed numbers, first, status and length, with negatives kept.
  const leafviewsv::BodyArguments info = leafviewsv::ParseShowInfo("65552 -3 -1");
  EXPECT_EQ(info.first, 65552);
  EXPECT_EQ(info.status, -3);
  EXPECT_EQ(info.length, -1);
}

}  // namespace
