// The dot font of the label strip: 5 x 7 dots per character, digits, capital
// letters and the punctuation of serial numbers and page counters.
#pragma once

namespace symboldraw {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Seven rows of five characters, '#' for a set dot, top row first. Small
// letters take their capital's glyph; a character the font lacks takes '?'.
const char* const* Glyph(unsigned char c);

}  // namespace symboldraw
