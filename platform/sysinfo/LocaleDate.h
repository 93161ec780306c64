// Dates as the user's locale shows them. The short date pattern is the
// user's setting HKEY_CURRENT_USER "Control Panel\International" "sShortDate"
// (as Windows keeps it: "yyyy-MM-dd" on a Korean system, which is also the
// default when the value is missing or holds no year, month and day).
// Pattern letters: yyyy (or yyy) the year, yy its last two digits, MM and M
// the month with and without a leading zero, dd and d the day; text in
// single quotes and every other character are copied.
#pragma once

#include <string>

namespace sysinfo {

// The user's short date pattern.
std::string ShortDatePattern();

// A date in the user's short date pattern ("2012-01-19").
std::string FormatShortDate(int year, int month, int day);
// A date in `pattern`.
std::string FormatDate(const std::string& pattern, int year, int month, int day);

}  // namespace sysinfo
