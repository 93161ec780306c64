// Local date-times as the crypto core writes them ("YYYY-MM-DD hh:mm:ss",
// local time), compared on the wall clock: seconds counted from
// 1970-01-01 00:00:00 of the local calendar, without any zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace certpick {

// Nothing for a text that is not exactly such a date-time of a real date.
std::optional<int64_t> ParseLocalDateTime(std::string_view text);

// The wall-clock seconds of an instant (seconds since 1970, UTC) in the
// process's time zone.
int64_t LocalWallSeconds(int64_t unix_seconds);

// The current instant, seconds since 1970 (UTC).
int64_t UnixNow();

}  // namespace certpick
