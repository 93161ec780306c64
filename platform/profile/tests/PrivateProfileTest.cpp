#include "PrivateProfile.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "FileTraps.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

TEST(PrivateProfile, FindsValuesAsWindowsReadsThem) {
  struct Case {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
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
      EXPECT_FALSE(v.has_value()) << *v;
    } else {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(*v, c.value);
    }
  }
}

TEST(PrivateProfile, ReadsFilesUnderTheMachineRootWithDefaultsAndCuts) {
  const std::string root = testing_support::ScratchDir("profile_file");
  std::filesystem::create_directories(root + "/c/conf");
  winpath::Machine m;
  m.root = root;
  winpath::ScopedMachine scoped(m);
  const std::string value = cp949::FromUtf8("공인인증서 긴 이름");
  testing_support::WriteFile(root + "/c/conf/a.conf", "[ISSUERNAME]\nyessign=" + value + "\n");

  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "yessign", "d", 260), value);
  // The default loses its trailing blanks, in every missing case.
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "kica", "default  ", 260), "default");
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "OTHER", "yessign", "d", 260), "d");
  EXPECT_EQ(profile::GetString("C:\\conf\\none.conf", "ISSUERNAME", "yessign", "d", 260), "d");
  EXPECT_EQ(profile::GetString("\\\\server\\share\\a.conf", "ISSUERNAME", "yessign", "d", 260), "d");
  // A buffer of 6 holds five bytes: "공인" is four, and the next double-byte
  // character does not fit.
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "yessign", "", 6), cp949::FromUtf8("공인"));
  EXPECT_EQ(profile::GetString("C:\\conf\\a.conf", "ISSUERNAME", "yessign", "", 0), "");
  // A FIFO under the name gives the default at once.
  testing_support::BlockingFifo fifo(root + "/c/conf/pipe.conf");
  ASSERT_TRUE(fifo.made());
  EXPECT_EQ(profile::GetString("C:\\conf\\pipe.conf", "ISSUERNAME", "yessign", "d", 260), "d");
  EXPECT_FALSE(fifo.reader_waited());
}

}  // namespace
