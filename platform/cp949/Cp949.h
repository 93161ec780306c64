// Code page 949 (the Korean Windows code page) <-> Unicode, over the complete
// table generated from iconv. Every component converts its texts here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp949 {

// The replacement for a character that the other side cannot hold.
constexpr char16_t kReplacement = u'?';

// One double-byte code to its UCS-2 character; 0 when the pair is unassigned.
char16_t DecodePair(uint8_t lead, uint8_t trail);

// One UCS-2 character to code page 949 bytes in out[0..1]; returns how many
// bytes were written (1 for ASCII, 2 for a double-byte code) or 0 when code
// page 949 has no such character.
size_t EncodeChar(char16_t ch, uint8_t out[2]);

// True for a byte that starts a double-byte code.
inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Whole texts. Undecodable bytes and unencodable characters become '?';
// a lead byte at the very end of the input becomes '?' too.
std::u16string ToUtf16(std::string_view cp949);
std::string FromUtf16(std::u16string_view utf16);

// UTF-8 <-> code page 949. UTF-8 decoding takes every valid sequence up to
// U+FFFF; anything else (bad, overlong, surrogate or beyond U+FFFF) is '?'.
// With kPerByte, a character that cannot be written gives one '?' for every
// byte it took in the UTF-8 text (so the text keeps its byte length).
enum class Replacement { kPerCharacter, kPerByte };
std::string FromUtf8(std::string_view utf8, Replacement mode = Replacement::kPerCharacter);
std::string ToUtf8(std::string_view cp949);

// UTF-8 <-> UTF-16, with the same rules.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The byte length of the longest prefix of `text` that is at most `max`
// bytes and does not end inside a double-byte character.
size_t CutOnCharBoundary(std::string_view text, size_t max);

// ASCII letters changed as the class library's MakeLower and MakeUpper
// change an ANSI text: double-byte characters stay whole, even where their
// second byte is a letter.
std::string MakeLower(std::string_view text);
std::string MakeUpper(std::string_view text);
// Whether `text` begins with `prefix`, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Whether `part` occurs in `text` starting on a character of it, never on
// the second byte of a double-byte character.
bool Contains(std::string_view text, std::string_view part);

// A decimal number in a text as the C library's atol reads it where a long
// has 32 bits: leading white space, a sign, the digits up to the first other
// character (the rest is ignored); 0 without digits; a value beyond either
// end of the range is held at that end.
int32_t AtoL(std::string_view text);

}  // namespace cp949

// Korean literals are written as UTF-8 in the source; KS("...") yields their
// code page 949 bytes as a std::string, converted once at first use.
#define KS(utf8_literal)                                              \
  ([]() -> const std::string& {                                       \
    static const std::string converted = ::cp949::FromUtf8(utf8_literal); \
    return converted;                                                 \
  }())
