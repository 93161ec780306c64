// A calendar date and time of six fields, with the shim's own carry rules
// and its local-time text.
#pragma once

#include <ctime>

#include "ShimString.h"

namespace bridgeworks {

class ShimDateTime {
 public:
  // Month 1 to 12; the fields are kept as given.
  ShimDateTime(int year, int month, int day, int hour, int minute, int second);

  // Strictly before other, field by field from the year down.
  bool IsEarlierThan(const ShimDateTime& other) const;
  // Adds each amount to its field, then carries: seconds and minutes into
  // 0..59, hours into 0..23, months into 1..12, days through the lengths of
  // the months (leap Februaries included). A day of 0 is left for the local
  // time to read as the last day of the month before; a negative year
  // becomes 1900.
  void Add(int years, int months, int days, int hours, int minutes, int seconds);
  // The value read as local time (mktime normalises what Add left), printed
  // with strftime; the empty text when it cannot be. The text stays valid
  // until the next Format.
  const char* Format(const char* format);
  // The value read as local time; false when mktime cannot represent it.
  bool ToTime(time_t& out) const;

  int Year() const { return year_; }
  int Month() const { return month_; }
  int Day() const { return day_; }
  int Hour() const { return hour_; }
  int Minute() const { return minute_; }
  int Second() const { return second_; }

 private:
  bool ToTm(struct tm& out) const;

  int year_, month_, day_, hour_, minute_, second_;
  ShimString text_;
};

}  // namespace bridgeworks
