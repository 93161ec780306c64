// The phone medium's web page, opened in a window of its own when the phone
// library is missing or too old, and the library's version check.
#pragma once

#include <string>

namespace certpick {

// Opens `address` (http or https only; anything else is ignored) in a new
// browser window whose client area is `width` x `height` pixels: at the
// screen's top left, without resizing, bars or menu, above other windows.
void OpenPhoneWindow(const char* address, int width, int height);

// 1 when the phone library carries a file version at least `required`,
// else 0 (no library, no version, or a text that is no version). Versions
// are numbers separated by "." (or ","), spaces ignored, compared number by
// number, missing ones counting as 0: "10.0.0.1" is newer than "9.0".
int IsPhoneLibraryCurrent(const char* required);

// The comparison itself: below 0, 0 or above 0 as `a` is older than, the
// same as or newer than `b`; false when either is no version text.
bool CompareVersionTexts(const std::string& a, const std::string& b, int* order);

}  // namespace certpick
