// The vector-file reader every known-answer test goes through: what it
// returns for a well-formed file, and that it refuses, naming file and line,
// a line of another form or a key given twice in one record, where a lax
// reader would drop the line or keep the last value.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Records = std::vector<std::map<std::string, std::string>>;

std::string Planted(const std::string& text) {
  const std::string path = testing_support::ScratchDir("vector-file") + "/planted.txt";
  testing_support::WriteFile(path, text);
  return path;
}

// What ReadVectorFile throws for the file at `path`, or "" when it reads it.
std::string Refusal(const std::string& path) {
  try {
    testing_support::ReadVectorFile(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(VectorFile, ReadsRecordsCommentsSectionsAndLineEnds) {
  const std::string path = Planted(
      "# A standard\n"
      "[SECTION]\n"
      "\n"
      "Name = one\r\n"
      "Msg = 00\n"
      "# a comment inside a record\n"
      "Text = a = b\n"
      "\n"
      "\n"
      "Name = two\n"
      "Msg = \n");
  const Records expected = {
      {{"Name", "one"}, {"Msg", "00"}, {"Text", "a = b"}},
      {{"Name", "two"}, {"Msg", ""}},
  };
  EXPECT_EQ(testing_support::ReadVectorFile(path), expected);
  EXPECT_EQ(testing_support::ReadVectorFile(path, 2), expected);
  EXPECT_THROW(testing_support::ReadVectorFile(path, 3), std::runtime_error);
}

TEST(VectorFile, RefusesRepeatedKeysAndUnparsableLines) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;  // after "<path>:"
  };
  const Case cases[] = {
      {"a key twice in one record", "# A standard\n\nName = a\nMsg = 00\nMsg = 01\n",
       "5: repeats Msg within one record"},
      {"a key twice, the record after a blank line", "Name = a\n\nName = b\nLen = 0\nLen = 8\n",
       "5: repeats Len within one record"},
      {"no blanks around the sign", "Name = a\nMsg=00\n", "2: not a \"key = value\" line: Msg=00"},
      {"no value and no blank after the sign", "Name = a\nMsg =\n", "2: not a \"key = value\" line: Msg ="},
      {"a value on a line of its own", "Name = a\nMsg = 00\n01\n", "3: not a \"key = value\" line: 01"},
      {"a line of blanks between records", "Name = a\n \nName = b\n", "2: not a \"key = value\" line:  "},
      {"no key", "Name = a\n = 00\n", "2: not a \"key = value\" line:  = 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Planted(c.text);
    EXPECT_EQ(Refusal(path), path + ":" + c.message);
  }
}

TEST(VectorFile, TakesOneKeyInEachOfTwoRecords) {
  const std::string path = Planted("Name = a\nMsg = 00\n\nName = b\nMsg = 01\n");
  const Records records = testing_support::ReadVectorFile(path, 2);
  EXPECT_EQ(records[0].at("Msg"), "00");
  EXPECT_EQ(records[1].at("Msg"), "01");
}

}  // namespace
