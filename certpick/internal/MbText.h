// Byte texts in code page 949, handled character by character: a trail byte
// of a double-byte character may look like an ASCII letter or separator and
// must never be taken for one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace certpick {

// A copy with the ASCII letters lowered; double-byte characters unchanged.
std::string LowerMb(std::string_view text);

// The first position at or after `from` where `needle` starts on a character
// boundary; npos when none.
size_t FindMb(std::string_view text, std::string_view needle, size_t from = 0);

// The pieces of `text` between '$' and '|' separators, empty pieces skipped.
std::vector<std::string> SplitFilterTokens(std::string_view text);

}  // namespace certpick
