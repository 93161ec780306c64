// The phone medium's parameter text, as the page passes it: five fields
// joined by "&" (empty fields do not count).
//   0  the web page opened when the phone library is missing or too old
//   1  the window size: "Width=<n>" and "Height=<n>", items apart by ","
//   2  the lowest phone library version accepted
//   3, 4  the phone store's parameter, joined again as "<3>&<4>"
#pragma once

#include <string>
#include <string_view>

namespace certpick {

struct PhoneParameters {
  std::string page;
  int width = 0;
  int height = 0;
  std::string required_version;
  std::string store_parameter;
};

// The largest window side taken, in pixels.
constexpr int kMaxPhoneWindowSide = 32767;

// True with the fields read; false when the text does not hold exactly five
// fields, or the size field lacks "Width=" or "Height=" or gives a side that
// is no whole number from 1 to kMaxPhoneWindowSide.
bool ReadPhoneParameters(std::string_view text, PhoneParameters* out);

}  // namespace certpick
