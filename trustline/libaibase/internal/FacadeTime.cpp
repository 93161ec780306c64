/*
 * Checks that a caller's format takes at most six int conversions, then fills such a format with
 * an instant's local calendar fields, year first. FormatMemberTime uses the slashed format and
 * adds a trace line to the owner when formatting fails.
 */
#include "internal/FacadeTime.h"

#include <cstring>

#include "ClientTexts.h"
#include "UDateTime.h"

namespace clfacade {

bool IsSixIntFormat(const char* format) {
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    // "%%" prints a percent sign and uses no argument, so it is not counted.
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // Refuses a conversion cut off by the end of the text, or one ending in any other character,
    // such as s, p, l or "*".
    if (*p == '\0' || std::strchr("diouxXc", *p) == nullptr) return false;
    // kSlashedTime counts exactly six and passes; a seventh conversion returns false.
    if (++conversions > 6) return false;
  }
  return true;
}

int FormatLocalTime(int64_t time, const char* format, ByteString& out) {
  UDateTime fields;
  fields.setTime(static_cast<time_t>(time), 1);
  return out.format(format, fields.getYear(), fields.getMonth(), fields.getDay(), fields.getHour(),
                    fields.getMinute(), fields.getSecond());
}

int FormatMemberTime(CLErrorBase& owner, const char* location, const char* step, int64_t time,
                     ByteString& text) {
  const int code = FormatLocalTime(time, kSlashedTime, text);
  if (code != 0) owner.CL_TRACE(location, step, code, cltext::kDetailFormatFailed);
  return code;
}

}  // namespace clfacade
