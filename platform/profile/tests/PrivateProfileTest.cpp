/*
 * Checks the profile functions case by case: FindValue over in-memory texts, GetString and
 * WriteString over files placed under a scratch machine root, and SetValue's refusals. The file
 * tests install a winpath::Machine whose root is a scratch directory, so a path such as
 * "C:\conf\a.conf" lands at root + "/c/conf/a.conf". The write test hands each result to Python's
 * configparser to confirm that only the one key changed. It then writes the same value a second
 * time to show that no byte moves.
 */
#include "platform/profile/PrivateProfile.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "FileTraps.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

// Each case runs under SCOPED_TRACE with its name, so a failure message says which row broke.
TEST(PrivateProfile, FindsValuesAsWindowsReadsThem) {
  struct Case {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // A null here means FindValue must return nothing for the case.
    const char* value;   // null: not found
  };
  const Case cases[] = {
      {"plain", "[A]\nk=v\n", "A", "k", "v"},
      {"names ignore letter case", "[Cert Policy]\nKey.One=v\n", "cert policy", "key.one", "v"},
      {"blanks around names and values", "  [ A ]  \n  k  =  v w  \n", "A", "k", "v w"},
      {"CR LF and a last line without end", "[A]\r\nx=1\r\nk=v", "A", "k", "v"},
      {"a value keeps later equal signs", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"one pair of matching double quotes goes", "[A]\nk=\"v w\"\n", "A", "k", "v w"},
      {"one pair of matching single quotes goes", "[A]\nk='\"v\"'\n", "A", "k", "\"v\""},
      {"unmatched quotes stay", "[A]\nk=\"v'\n", "A", "k", "\"v'"},
      {"empty value", "[A]\nk=\n", "A", "k", ""},
      {"key of another section", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "2"},
      {"key outside any section", "k=0\n[A]\nx=1\n", "A", "k", nullptr},
      {"first key of a name wins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
      {"only the first section of a name is read", "[A]\nx=1\n[B]\n[A]\nk=2\n", "A", "k", nullptr},
      {"comment lines", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
      {"line without equal sign", "[A]\nk\nk=3\n", "A", "k", "3"},
      {"section header without bracket", "[A\nk=1\n", "A", "k", "1"},
      {"missing section", "[A]\nk=1\n", "C", "k", nullptr},
      {"dotted key", "[CERTPOLICY]\n1.2.410.200005.1.1.1=personal\n", "CERTPOLICY", "1.2.410.200005.1.1.1",
       "personal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = profile::FindValue(c.text, c.section, c.key);
    if (!c.value) {
      // The streamed message is evaluated only when the expectation fails, which is when v holds a
      // value, so printing *v shows the unexpected value.
      EXPECT_FALSE(v.has_value()) << *v;
    } else {
      // ASSERT_TRUE returns from the whole test on failure, so the dereference on the next line
      // never reads an empty optional.
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(*v, c.value);
    }
  }
}

// The std::string literals keep the embedded NUL bytes, which plain C strings would end at.
TEST(PrivateProfile, ComparesNamesByAsciiLettersUpToANul) {
  using namespace std::string_literals;
  // A NUL at the same place in both names ends the comparison there.
  EXPECT_EQ(profile::FindValue("[A\0x]\nk=v\n"s, "a\0y"s, "K"), "v");
  // "a\0" is two bytes against the three-byte section name "A\0x", so the sizes differ before any
  // byte is compared.
  EXPECT_FALSE(profile::FindValue("[A\0x]\nk=v\n"s, "a\0"s, "k"));
  // Bytes past ASCII are no letters, in any locale: 0xC0 is not 0xE0.
  EXPECT_FALSE(profile::FindValue("[\xC0]\nk=v\n", "\xE0", "k"));
  // A byte past ASCII still equals itself, so the only mismatch above comes from the case-folding
  // rule.
  EXPECT_EQ(profile::FindValue("[\xC0]\nk=v\n", "\xC0", "k"), "v");
}

TEST(PrivateProfile, ReadsFilesUnderTheMachineRootWithDefaultsAndCuts) {
  const std::string root = testing_support::ScratchDir("profile_file");
  std::filesystem::create_directories(root + "/c/conf");
  winpath::Machine m;
  m.root = root;
  winpath::ScopedMachine scoped(m);
  // The value is held as CP949 bytes, so the cut further down counts double-byte characters rather
  // than UTF-8 ones.
  const std::string value = cp949::FromUtf8("공인인증서 긴 이름");
  testing_support::WriteFile(root + "/c/conf/a.conf", "[ISSUERNAME]\nyessign=" + value + "\n");

  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "yessign", "d", 260), value);
  // The default loses its trailing blanks, in every missing case.
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "kica", "default  ", 260), "default");
  // A missing section gives the fallback, just as a missing key or a missing file does.
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "OTHER", "yessign", "d", 260), "d");
  EXPECT_EQ(profile::GetString("C:\\conf\\none.conf", "ISSUERNAME", "yessign", "d", 260), "d");
  // A share path also yields the fallback.
  EXPECT_EQ(profile::GetString("\\\\server\\share\\a.conf", "ISSUERNAME", "yessign", "d", 260), "d");
  // A buffer of 6 holds five bytes: "공인" is four, and the next double-byte
  // character does not fit.
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "yessign", "", 6), cp949::FromUtf8("공인"));
  // A capacity of zero gives an empty string, whatever the file holds.
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "yessign", "", 0), "");
  // A FIFO under the name gives the default at once.
  testing_support::BlockingFifo fifo(root + "/c/conf/pipe.conf");
  ASSERT_TRUE(fifo.made());
  EXPECT_EQ(profile::GetString("C:\\conf\\pipe.conf", "ISSUERNAME", "yessign", "d", 260), "d");
  EXPECT_FALSE(fifo.reader_waited());
}

// Python's configparser reads the written file: the key holds the value and
// every other key of the file is as it was.
constexpr char kCompare[] = R"(
import configparser, json, sys
def load(path):
    c = configparser.ConfigParser(interpolation=None, strict=False)
    try:
        c.read(path, encoding="latin-1")
    except FileNotFoundError:
        pass
    return {s.lower(): dict(c[s]) for s in c.sections()}
before, after = load(sys.argv[1]), load(sys.argv[2])
before.setdefault(sys.argv[3].lower(), {})[sys.argv[4].lower()] = sys.argv[5]
print("same" if before == after else json.dumps([before, after]))
)";

// Each case starts from its own text, or from no file at all, and writes Update/Version. The
// result must read back through GetString and through configparser. A second identical write must
// leave the bytes unchanged.
TEST(PrivateProfile, WritesOneKeyAndKeepsTheRest) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"empty file", ""},
      {"key replaced", "[Update]\r\nVersion=20101022\r\n"},
      {"names in other letter case", "[update]\r\nversion = old\r\nOther=1\r\n"},
      {"section added after the others", "[Other]\nA=1\n"},
      {"key added inside its section", "[Update]\nOther=x\n\n[Next]\nB=2\n"},
      {"last line without an end", "[Update]\nOther=x"},
      {"comment is not the key", "[Update]\n;Version=1\nOther=x\n"},
  };
  const std::string root = testing_support::ScratchDir("profile_write");
  winpath::Machine m;
  m.root = root;
  winpath::ScopedMachine scoped(m);
  const std::string file = "C:\\Program Files\\WebAgent\\Update.conf";
  const std::string host = winpath::ToHost(file);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed first, so a case never sees the previous case's result. The "no file"
    // case leaves both absent.
    std::filesystem::remove(host);
    std::filesystem::remove(root + "/before.ini");
    if (c.text) {
      testing_support::WriteFile(host, c.text);
      // before.ini keeps the original text, so the Python script can compare before and after.
      testing_support::WriteFile(root + "/before.ini", c.text);
    }
    ASSERT_TRUE(profile::WriteString(file, "Update", "Version", "20240105"));
    // A capacity of 261 is far above the value's eight bytes, so no cut interferes with the
    // comparison.
    EXPECT_EQ(profile::GetString(file, "Update", "Version", "", 261), "20240105");
    // The script lowercases section and key names on both sides, and puts the expected key into
    // "before". It prints "same" only when every other key survived unchanged.
    EXPECT_EQ(testing_support::Python(kCompare, {root + "/before.ini", host, "Update", "Version", "20240105"}),
              "same");
    // Writing the same value again leaves the file as it is.
    const testing_support::Bytes once = testing_support::ReadFile(host);
    // SetValue replaces the existing key's line in place, so a repeat write has nothing to add.
    ASSERT_TRUE(profile::WriteString(file, "Update", "Version", "20240105"));
    EXPECT_EQ(testing_support::ReadFile(host), once);
  }
}

// Every case is refused before the text is looked at, so nothing is ever written.
TEST(PrivateProfile, RefusesTextsThatWouldMakeLinesOfTheirOwn) {
  struct Case {
    const char* name;
    std::string section, key, value;
  };
  const Case cases[] = {
      {"line end in the value", "Update", "Version", "1\r\n[Other]\r\nk=v"},
      {"zero byte in the value", "Update", "Version", std::string("1\0x", 3)},
      {"empty key", "Update", " ", "1"},
      {"equal sign in the key", "Update", "a=b", "1"},
      {"key that reads as a section", "Update", "[Other", "1"},
      {"key that reads as a comment", "Update", ";Version", "1"},
      {"bracket in the section", "Up]date", "Version", "1"},
      {"line end in the section", "Update\n", "Version", "1"},
  };
  // The text already holds the section and the key, so each refusal comes from the arguments
  // alone.
  const std::string text = "[Update]\r\nVersion=1\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(profile::SetValue(text, c.section, c.key, c.value).has_value());
  }
}

}  // namespace
