// Texts from outside that the selection dialog reads: the caller's CA and
// policy filters, the user's short date pattern, the cell texts of the list
// (from certificates) and the drive menu's item texts. None may crash or
// read past its bytes; the list's order must stay antisymmetric, and a
// date pattern never grows without bound.
// Below 10,000 inputs a second (about 6,900 on a quiet machine): each input
// goes through five readers, each converting code page 949 text and allocating
// under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "LocaleDate.h"
#include "SelectionRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing_support::FuzzBytes in{data, size};
  const std::string a = in.Take(in.Byte());
  const std::string b = in.Take(in.Byte());
  const std::string rest = in.Take(size);
  const int ab = certpick::CompareListTexts(a, b);
  const int ba = certpick::CompareListTexts(b, a);
  if ((ab > 0) != (ba < 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  certpick::CaMaskFromFilter(rest);
  if (certpick::CleanPolicyFilter(rest).size() > rest.size()) __builtin_trap();
  certpick::DriveRootFromMenuText(rest);
  const std::string date = sysinfo::FormatDate(rest, 2012, 1, 19);
  if (date.size() > 4 * rest.size()) __builtin_trap();
  return 0;
}
