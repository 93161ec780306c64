// Base64 of RFC 4648 (the standard alphabet, "=" filler), the one codec of
// the tree. Text is written in one line; how a text is read (which
// characters are skipped, how "=" ends it) is the caller's Rules, since the
// formats that carry Base64 differ there. A component whose answers differ
// beyond the rules keeps a thin wrapper that says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base64 {

// The length of the text of `size` bytes: 4 characters for each 3 bytes
// begun. The caller keeps `size` below SIZE_MAX / 4 * 3.
constexpr size_t EncodedSize(size_t size) { return (size + 2) / 3 * 4; }

// The text of `size` bytes into `out` (room for EncodedSize(size)
// characters), the last group filled with "="; the number written.
size_t EncodeInto(const uint8_t* data, size_t size, char* out);
std::string Encode(const uint8_t* data, size_t size);

enum class Padding {
  // Whole groups of four: "=" or "==" fill the last one as the encoder
  // writes it, and nothing else may stand for the missing characters.
  kRequired,
  // The last group may be short (two or three characters); "=" may still
  // fill it, as many as it lacks.
  kOptional,
  // "=" is skipped wherever it stands, and the text may end anywhere: the
  // bits short of a byte at its end are dropped.
  kSkipped,
};

struct Rules {
  bool skip_line_breaks;  // CR and LF are skipped wherever they stand
  bool skip_blanks;       // space and tab are skipped wherever they stand
  Padding padding;
};

// At most this many bytes come from `length` characters of text.
constexpr size_t DecodedBound(size_t length) { return length / 4 * 3 + 2; }

// Decodes `text` into `out` (room for DecodedBound(text.size()) bytes, or
// for the length a check before gave) when `out` is set, else only checks:
// the decoded length, or nothing for a text the rules refuse. Under
// kRequired and kOptional, "=" ends the text: only skipped characters may
// follow. A character outside the alphabet and the skipped ones (bytes of
// 0x80 and above included) is refused. Bits beyond the last byte need not be
// zero. On a refusal, `out` may hold some of the bytes.
std::optional<size_t> DecodeInto(std::string_view text, const Rules& rules, uint8_t* out);

// The bytes of `text`; false, and `out` as it was, for a text the rules
// refuse.
bool Decode(std::string_view text, const Rules& rules, std::vector<uint8_t>& out);

}  // namespace base64
