// Text arguments of the script methods as the control reads them.
#pragma once

#include <optional>
#include <string>

#include "ComTypes.h"

// A BSTR argument as 8-bit text up to its first NUL, as "%s" formats it;
// nothing for an absent text.
inline std::optional<std::string> CText(BSTR text) {
  if (!text) return std::nullopt;
  std::string s = AnsiFromBstr(text);
  const size_t stop = s.find('\0');
  if (stop != std::string::npos) s.resize(stop);
  return s;
}
