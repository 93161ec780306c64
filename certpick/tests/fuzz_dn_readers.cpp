// Distinguished names come from certificates of any origin.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "DnReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view dn(reinterpret_cast<const char*>(data), size);
  std::string out;
  // A value is a piece of the DN.
  if (certpick::GetDNDisplayName(dn, &out) == 0 && out.size() >= dn.size()) __builtin_trap();
  if (certpick::GetDNCommonOrOrg(dn, &out) == 0 && out.size() >= dn.size()) __builtin_trap();
  if (certpick::GetDNOrganization(dn, &out) == 0 && out.size() >= dn.size()) __builtin_trap();
  return 0;
}
