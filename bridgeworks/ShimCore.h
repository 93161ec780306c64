// The shim's own behaviour behind its exports: the process-wide error text,
// the generation-time correction of time-stamp tokens, and the check of a
// certificate by the toolkit or, once it has expired, by the validation
// server.
//
// The error text is one for the whole process, without a lock: concurrent
// callers overwrite each other's text.
#pragma once

#include <cstddef>
#include <ctime>

#include "ShimDateTime.h"
#include "WQCToolkit.h"

namespace bridgeworks {

// The service id the validation server knows the shim by.
constexpr char kServiceId[] = "brook";
// The validation client's code for a missing argument.
constexpr int kMissingArgument = 2000;
// The server's "valid" besides 0.
constexpr int kServerValid = 9000;
// Bytes of the own error text, its terminating zero included.
constexpr size_t kOwnTextSize = 1024;

// Empties the own error text.
void ResetOwnError();
// The own text when there is one: copies it into buffer (cut to size - 1
// bytes and terminated; nothing is written for size 0 or a null buffer),
// sets *answered and returns 0, the code that goes with every own text.
// Without an own text, *answered is false and the toolkit answers instead.
int OwnErrorInfo(unsigned size, char* buffer, bool* answered);
const char* OwnErrorText();

// Reads a date-time text from fixed places, as atoi reads numbers: year at
// 0 (4 characters), month at 5, day at 8, hour at 11, minute at 14, second
// at 17 (2 each); a field not wholly within the text reads as 0. At most
// `limit` bytes of text are looked at.
ShimDateTime ReadDateTimeText(const char* text, size_t limit);

// Rewrites a token's generation time "YYYY-MM-DD hh:mm:ss" in place (the
// buffer holds WQTK_TIME_SIZE bytes): nine hours earlier when it lies before
// 2012-07-13 07:05:00, as "%Y-%m-%d %H:%M:%S"; the empty text when it
// cannot be written in that form.
void CorrectGenerationTime(char* text);

// The decimal digits of text, in order, at most 127 of them, as a text.
void DateDigits(const char* text, char (&digits)[128]);

// The toolkit's check while the certificate's notAfter is not before now;
// after that the validation server's (0 and 9000 count as success).
int SignVerifyAt(time_t now, WQTK_HANDLE handle, const char* host, int port, BINSTR* cert, int checks,
                 const BINSTR* intermediates, const BINSTR* crl, const char* atTime, const char* policyOid,
                 const char* dateText);

}  // namespace bridgeworks
