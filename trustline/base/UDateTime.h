// A calendar date and time: conversions between its fields, time_t values and
// texts, comparison and arithmetic. Time values are 64-bit; local time and
// UTC are converted per instant through the platform's time zone rules.
#pragma once

#include <ctime>

#include "ByteString.h"

class UDateTime {
 public:
  UDateTime();
  UDateTime(int year, int month, int day, int hour, int minute, int second);
  UDateTime(const UDateTime& other) = default;
  virtual ~UDateTime() = default;

  int getYear() const { return m_year; }
  int getMonth() const { return m_month; }
  int getDay() const { return m_day; }
  int getHour() const { return m_hour; }
  int getMinute() const { return m_minute; }
  int getSecond() const { return m_second; }

  // UTC minus local time now, in seconds (-32400 nine hours east of UTC).
  int getGMTOffset() const;

  // Copies the six calendar fields; the text stays.
  UDateTime& operator=(const UDateTime& other);
  bool operator==(const UDateTime& other) const;
  bool operator<(const UDateTime& other) const;
  bool operator>(const UDateTime& other) const;
  bool operator<=(const UDateTime& other) const;
  bool operator>=(const UDateTime& other) const;

  // This time minus the other, both read as local time.
  time_t getDiffSeconds(const UDateTime& other) const;

  // Adds signed amounts, carrying through the calendar. Returns 0, or 1
  // (fields unchanged) when the year would leave the range of an int.
  int addTime(int years, int months, int days, int hours, int minutes, int seconds);

  // The fields become the local time of `value` when flag is 1, its UTC
  // time otherwise; a value the platform cannot break down changes nothing.
  void setTime(time_t value, int flag);
  // setTime of the value shifted by the offset between UTC and local time
  // at that instant: turns a value that was made by reading local fields as
  // UTC back into the true fields.
  void setTimeWithOffset(time_t value, int flag);

  // The fields read as UTC.
  time_t getGMTTime() const;

  // The current local time as "YYYYMMDDhhmmssmmm" (milliseconds last); the
  // fields become that time.
  const ByteString& getNowString();
  // strftime-style directives over the fields; empty when the result is
  // empty or longer than the work area.
  const ByteString& format(const char* fmt);

  // Splits "YYYY-MM-DD hh:mm:ss" (at minus signs, colons and blanks) and
  // returns the time_t of the fields read as UTC; the number 1 .. 6 of the
  // first missing field instead, or 6 when a field is not a number.
  static time_t parseTime(const char* text);

  // "YYYYMMDDhhmmss" in UTC (local time) to the same instant in local time
  // (UTC), formatted. A text that is not 14 digits gives the error text.
  const ByteString& convertGMTToLocal(const char* text, const char* fmt);
  const ByteString& convertLocalToGMT(const char* text, const char* fmt);

 private:
  // False (nothing changed) when the year does not fit.
  bool setFields(const struct tm& t);
  // The fields as a struct tm for the platform's conversions; false when the
  // year does not fit.
  bool toTm(struct tm& t) const;
  // The two 14-digit conversions: from UTC to local time or the other way.
  const ByteString& convertCompact(const char* text, const char* fmt, bool fromGmt);

  int m_year = 0;
  int m_month = 0;
  int m_day = 0;
  int m_hour = 0;
  int m_minute = 0;
  int m_second = 0;
  ByteString m_text;
};
