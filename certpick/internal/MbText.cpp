/*
 * Walks code page 949 text one character at a time using the lead-byte test. Searching and
 * splitting therefore only look at positions where a character begins.
 */
#include "internal/MbText.h"

#include "Cp949.h"

namespace certpick {
namespace {

// Length of the character that starts at `i`.
size_t CharLength(std::string_view text, size_t i) {
  // A lead byte that is the text's last byte counts as one character, so the walk never runs past
  // the end.
  return cp949::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace

std::string LowerMb(std::string_view text) { return cp949::MakeLower(text); }

size_t FindMb(std::string_view text, std::string_view needle, size_t from) {
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    // The walk starts at 0 even when `from` is later, because only a walk from the start knows
    // where characters begin.
    if (i < from) continue;
    if (text.compare(i, needle.size(), needle) == 0) return i;
  }
  // An empty needle matches at the first boundary at or after `from`. This line handles `from` at
  // the very end, which the loop never reaches.
  if (needle.empty() && from <= text.size()) return from;
  return std::string_view::npos;
}

std::vector<std::string> SplitFilterTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    // Only a single-byte character can separate tokens, so a trail byte equal to '$' or '|' stays
    // inside the token.
    if (n == 1 && (text[i] == '$' || text[i] == '|')) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(i, n));
    }
    i += n;
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

}  // namespace certpick
