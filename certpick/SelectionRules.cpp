/*
 * Implements the selection dialog's rules that need no window: a family bit mask from a CA filter,
 * a policy filter with those names removed, the order of list cell texts, drive roots from the
 * system and from menu texts, and the expiry date text. The two filter functions share the
 * kCaNames table and search it with FindMb, so a name matches only where a code page 949 character
 * begins. CompareListTexts tries number, then date, then locale order, and moves on only when the
 * two texts do not share the current form. ListDateText turns a core date-time into a calendar day
 * through ParseLocalDateTime and the Julian day helpers.
 */
#include "SelectionRules.h"

#include <cstdlib>

#include "AsciiText.h"
#include "CertpickPaths.h"
#include "Cp949.h"
#include "LocaleDate.h"
#include "NetworkTime.h"
#include "WinPath.h"
#include "internal/LocalTime.h"
#include "internal/MbText.h"

namespace certpick {
namespace {

// A CA name looked for in a filter and the family bit it sets; some bits belong to two names, so
// either name selects that family.
struct CaName {
  const char* name;
  uint32_t bit;
};

// The CA families, in the order their names are cleaned from a policy
// filter.
const CaName kCaNames[] = {
    {"VANTO", 0x1},       {"CROSSCERT", 0x10}, {"KICA", 0x20},        {"SIGNGATE", 0x20},
    {"NCASIGN", 0x40},    {"KNCA", 0x40},      {"SIGNKOREA", 0x80},   {"TRADESIGN", 0x100},
    {"KTNET", 0x100},     {"YESSIGN", 0x200},  {"GPKICLASS1", 0x400}, {"GPKICLASS2", 0x800},
};

// The union of every bit in kCaNames, returned when a filter names no family.
constexpr uint32_t kEveryFamily = 0xFFF;

// One left-to-right pass replacing non-overlapping occurrences.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  // FindMb keeps matches on character boundaries, so a trail byte never starts one. After each
  // match the search goes on past it, so replacing "$$" with "$" in "$$$" gives "$$".
  for (size_t found; (found = FindMb(text, from, at)) != std::string::npos; at = found + from.size()) {
    out.append(text, at, found - at);
    out.append(to);
  }
  out.append(text, at, std::string::npos);
  return out;
}

// Any mix of digits and dots counts as a number; an empty text does not.
bool IsNumberText(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!(c >= '0' && c <= '9') && c != '.') return false;
  return true;
}

// Reads `count` decimal digits starting at `from`. The caller keeps the range inside `t`, and
// *value is left untouched when a non-digit is found.
bool Digits(std::string_view t, size_t from, size_t count, int* value) {
  int v = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  *value = v;
  return true;
}

// "dd/mm/yyyy" or "yyyy-mm-dd" as year * 10000 + month * 100 + day.
bool DateKey(std::string_view t, long* key) {
  if (t.size() != 10) return false;
  int y = 0, m = 0, d = 0;
  // The separator positions decide the form, and ymd is tried only when dmy fails. On success
  // every field is written, so values left by a failed dmy attempt do not survive.
  const bool dmy = t[2] == '/' && t[5] == '/' && Digits(t, 0, 2, &d) && Digits(t, 3, 2, &m) && Digits(t, 6, 4, &y);
  const bool ymd = !dmy && t[4] == '-' && t[7] == '-' && Digits(t, 0, 4, &y) && Digits(t, 5, 2, &m) &&
                   Digits(t, 8, 2, &d);
  // Month and day are not range-checked. The key only has to order dates, and a later date gives a
  // larger key because each field has a fixed width.
  if (!dmy && !ymd) return false;
  *key = y * 10000L + m * 100L + d;
  return true;
}

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int LocaleCompare(std::string_view a, std::string_view b) {
  // Both texts are widened from code page 949, so a double-byte Hangul character compares as one
  // UTF-16 unit. Letters are lowered first, so letter case only breaks ties.
  const std::u16string wa = cp949::ToUtf16(a), wb = cp949::ToUtf16(b);
  const size_t n = std::min(wa.size(), wb.size());
  for (size_t i = 0; i < n; ++i)
    if (ascii::Lower(wa[i]) != ascii::Lower(wb[i])) return ascii::Lower(wa[i]) < ascii::Lower(wb[i]) ? -1 : 1;
  // A text that is a prefix of the other, ignoring case, sorts first. For a tie on case alone, "a"
  // against "A": 'a' (97) is greater than 'A' (65), so the loop below returns -1 and "a" comes
  // first.
  if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
  // Equal but for case: lower case first, as the locale orders them.
  for (size_t i = 0; i < n; ++i)
    if (wa[i] != wb[i]) return wa[i] > wb[i] ? -1 : 1;
  return 0;
}

}  // namespace

// Each name is searched for on its own, so naming both names of one family sets its bit once. A
// mask that stays 0 becomes kEveryFamily.
uint32_t CaMaskFromFilter(std::string_view filter) {
  uint32_t mask = 0;
  for (const CaName& ca : kCaNames)
    if (FindMb(filter, ca.name) != std::string::npos) mask |= ca.bit;
  return mask ? mask : kEveryFamily;
}

std::string CleanPolicyFilter(std::string filter) {
  // Names are removed in table order, one pass each, and doubled separators are collapsed once; a
  // run of four "$" becomes "$$", not "$".
  for (const CaName& ca : kCaNames) filter = ReplaceAll(filter, ca.name, "");
  filter = ReplaceAll(filter, "$$", "$");
  return ReplaceAll(filter, "||", "|");
}

int CompareListTexts(std::string_view a, std::string_view b) {
  // Both texts must share a form for that form to decide; a number against a date or a word falls
  // through to locale order.
  if (IsNumberText(a) && IsNumberText(b)) {
    const double x = std::strtod(std::string(a).c_str(), nullptr);
    const double y = std::strtod(std::string(b).c_str(), nullptr);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  long da = 0, db = 0;
  // The keys are subtracted as long long and reduced to their sign, so the result is -1, 0 or 1.
  if (DateKey(a, &da) && DateKey(b, &db)) return Sign(static_cast<long long>(da) - db);
  return LocaleCompare(a, b);
}

std::string DriveRootFromMenuText(std::string_view text) {
  // A text of three bytes or fewer is kept whole. Bytes are counted, not characters, so the last
  // three bytes must be the drive letter, the colon and ")".
  std::string root(text.size() > 3 ? text.substr(text.size() - 3) : text);
  for (char& c : root)
    if (c == ')') c = '\\';
  return root;
}

std::vector<std::string> ListDriveRoots() {
  std::string strings = winpath::LogicalDriveStrings();
  // The list is capped at 500 bytes, and each root at 19 characters, before any drive call is
  // made.
  if (strings.size() > 500) strings.resize(500);
  const std::string windows_root = GetWindowsRoot();
  std::vector<std::string> roots;
  for (size_t at = 0; at < strings.size();) {
    const size_t end = strings.find('\0', at);
    std::string root = strings.substr(at, (end == std::string::npos ? strings.size() : end) - at);
    // An empty entry, from two NULs in a row or a leading NUL, ends the walk.
    if (root.empty()) break;
    at = end == std::string::npos ? strings.size() : end + 1;
    if (root.size() > 19) root.resize(19);
    const winpath::DriveType type = winpath::DriveTypeOf(root);
    if (type != winpath::DriveType::kRemovable && type != winpath::DriveType::kFixed &&
        type != winpath::DriveType::kCdRom)
      continue;
    // The Windows root is compared without regard to case, so "c:\" and "C:\" match and are both
    // left out.
    if (ascii::EqualNoCase(root, windows_root)) continue;
    roots.push_back(root);
  }
  return roots;
}

std::string ListDateText(std::string_view notAfter) {
  const auto wall = ParseLocalDateTime(notAfter);
  if (!wall) return {};
  // The wall-clock seconds name a calendar day; read it back as such.
  const int64_t days = (*wall >= 0 ? *wall : *wall - 86399) / 86400;
  int64_t year = 0;
  int month = 0, day = 0;
  // Adding the Julian day of 1970-01-01 turns the day count back into a Julian day number for
  // DateFromJulianDay.
  DateFromJulianDay(days + JulianDayNumber(1970, 1, 1), &year, &month, &day);
  return sysinfo::FormatShortDate(static_cast<int>(year), month, day);
}

}  // namespace certpick
