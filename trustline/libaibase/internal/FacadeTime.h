// Time texts of the certificate, CRL and signed-data facade: a 64-bit
// instant broken into local calendar fields (the zone's rules at that
// instant) and written with a format that takes the six fields as ints,
// year first.
#pragma once

#include <cstdint>

#include "ByteString.h"
#include "CLErrorBase.h"

namespace clfacade {

inline constexpr const char kSlashedTime[] = "%04d/%02d/%02d %02d:%02d:%02d";
inline constexpr const char kDashedTime[] = "%04d-%02d-%02d %02d:%02d:%02d";

// Whether `format` is safe to fill with the six ints: only ordinary text,
// "%%" and at most six conversions of an int (d, i, o, u, x, X, c) with
// flags, a width and a precision written as digits. A caller's format that
// asked for a string, a pointer, a longer integer, "*" or a seventh value
// would read arguments that are not there.
bool IsSixIntFormat(const char* format);

// out = `format` filled with the local fields of `time`: 0, or the byte
// string's formatting code (out keeps its contents then). `format` must
// pass IsSixIntFormat.
int FormatLocalTime(int64_t time, const char* format, ByteString& out);

// A member's time text ("YYYY/MM/DD hh:mm:ss", local): 0, or the
// formatter's code after adding the member's line ("Fail Format2K") to
// `owner`'s trace.
int FormatMemberTime(CLErrorBase& owner, const char* location, const char* step, int64_t time,
                     ByteString& text);

}  // namespace clfacade
