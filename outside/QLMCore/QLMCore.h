/* The local-time formatter (libQLMCore.so). QLMLocalTime turns a time of
 * seconds since 1970 (UTC) into the parts of the local date and time (the
 * process's time zone); 0 on success, -1 for null arguments or a time the
 * system cannot convert. */
#ifndef QLMCORE_H
#define QLMCORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

typedef struct LocalTimeParts {
  int16_t year;       /* e.g. 2026 */
  int16_t month;      /* 1 to 12 */
  int16_t day;        /* 1 to 31 */
  int16_t dayOfWeek;  /* 0 Sunday to 6 Saturday */
  int16_t hour;       /* 0 to 23 */
  int16_t minute;
  int16_t second;
  int16_t milliseconds; /* always 0: the time has whole seconds */
} LocalTimeParts;

BUNDLE_EXPORT int QLMLocalTime(const int64_t* time, LocalTimeParts* parts);

#ifdef __cplusplus
}
#endif

#endif /* QLMCORE_H */
