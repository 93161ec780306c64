// The selection dialog's rules that need no window: the CA mask and the
// policy cleaning of the caller's filters, the list's order of texts, the
// drive menu's roots and the expiry column's dates.
#include "SelectionRules.h"

#include <gtest/gtest.h>

#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using testing_support::Cp949;

TEST(SelectionRules, CaMaskAndPolicyCleaningOfTheFilters) {
  struct Case {
    const char* filter;
    uint32_t mask;        // as a CA filter
    const char* policy;   // as a policy filter, cleaned
  };
  const Case cases[] = {
      {"KICA$YESSIGN", 0x220, "$"},
      {"yessign", 0xFFF, "yessign"},
      {"", 0xFFF, ""},
      {"SIGNGATE|KNCA|KTNET", 0x160, "|"},
      {"VANTO", 0x1, ""},
      {"CROSSCERT$SIGNKOREA$TRADESIGN", 0x190, "$"},
      {"GPKICLASS1GPKICLASS2", 0xC00, ""},
      {"KICA|1.2.3||1.2.4", 0x20, "|1.2.3|1.2.4"},
      {"1.2.3$$$1.2.4", 0xFFF, "1.2.3$$1.2.4"},
      // The names go in their order: NCASIGN before KNCA.
      {"KNCASIGN", 0x40, "K"},
      {"1.2.410.200005.1.1.1$YESSIGN$1.2.3", 0x200, "1.2.410.200005.1.1.1$1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(certpick::CaMaskFromFilter(c.filter), c.mask);
    EXPECT_EQ(certpick::CleanPolicyFilter(c.filter), c.policy);
  }
}

// A trail byte of a double-byte character can be an ASCII letter (0x81 0x4B
// is one character): a name that starts inside a character is no name.
TEST(SelectionRules, CaNamesAreFoundOnCharacterBoundariesOnly) {
  const std::string hidden = "\x81" "KICA";
  EXPECT_EQ(certpick::CaMaskFromFilter(hidden), 0xFFFu);
  EXPECT_EQ(certpick::CaMaskFromFilter(Cp949("가KICA")), 0x20u);
}

TEST(SelectionRules, ListOrdersNumbersDatesAndTexts) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"10", "9", 1},
      {"1.5", "1.25", 1},
      {"2", "2.0", 0},
      {"19/01/2012", "02/03/2011", 1},
      {"01/02/2012", "02/01/2012", 1},   // day, month, year
      {"2012-01-19", "2011-12-31", 1},
      {"2012-01-19", "2012-01-19", 0},
      {Cp949("가나"), Cp949("나"), -1},
      {Cp949("홍길동"), Cp949("김철수"), 1},
      {"abc", "ABD", -1},
      {"a", "A", -1},
      {"Kim", "kim", 1},
      {"", "a", -1},
      {"10", "2012-01-19", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    const int got = certpick::CompareListTexts(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
    const int back = certpick::CompareListTexts(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(SelectionRules, DriveRootFromTheMenuText) {
  EXPECT_EQ(certpick::DriveRootFromMenuText(Cp949("이동식 디스크 (E:)")), "E:\\");
  EXPECT_EQ(certpick::DriveRootFromMenuText("(F:)"), "F:\\");
  EXPECT_EQ(certpick::DriveRootFromMenuText("F:"), "F:");
  EXPECT_EQ(certpick::DriveRootFromMenuText(""), "");
}

// Removable, fixed and CD-ROM drives in letter order, never the Windows
// drive, whatever the case of the Windows folder's letter.
TEST(SelectionRules, DriveMenuRoots) {
  using winpath::DriveType;
  winpath::Machine m;
  m.root = testing_support::ScratchDir("drive_roots");
  m.windows_dir = "d:\\Windows";
  m.drives = {{'C', DriveType::kFixed, "", ""},     {'D', DriveType::kFixed, "", ""},
              {'E', DriveType::kRemovable, "", ""}, {'F', DriveType::kRemote, "", ""},
              {'G', DriveType::kCdRom, "", ""},     {'H', DriveType::kRamDisk, "", ""}};
  winpath::ScopedMachine scoped(m);
  EXPECT_EQ(certpick::ListDriveRoots(), (std::vector<std::string>{"C:\\", "E:\\", "G:\\"}));
}

// The core's notAfter as a date of the user's locale: Korean unless the
// user's short date pattern says otherwise.
TEST(SelectionRules, ExpiryDatesInTheUsersLocale) {
  struct Case {
    const char* pattern;   // null: no setting
    const char* not_after;
    const char* shown;
  };
  const Case cases[] = {
      {nullptr, "2012-01-19 10:00:00", "2012-01-19"},
      {nullptr, "2049-12-31 23:59:59", "2049-12-31"},
      {"dd/MM/yyyy", "2012-01-19 10:00:00", "19/01/2012"},
      {"yy. M. d", "2012-01-09 00:00:00", "12. 1. 9"},
      {"yyyy'year'MM", "2012-01-09 00:00:00", "2012-01-09"},   // no day: not used
      {nullptr, "2012-02-30 00:00:00", ""},
      {nullptr, "20120119", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.not_after);
    winpath::Machine m;
    m.root = testing_support::ScratchDir("locale_dates");
    winpath::ScopedMachine scoped(m);
    if (c.pattern) {
      ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kCurrentUser, "Control Panel\\International"));
      ASSERT_TRUE(winpath::registry::SetString(winpath::Hive::kCurrentUser, "Control Panel\\International",
                                               "sShortDate", c.pattern));
    }
    EXPECT_EQ(certpick::ListDateText(c.not_after), c.shown);
  }
}

}  // namespace
