#include "DnReaders.h"

#include <initializer_list>

#include "Cp949.h"
#include "internal/MbText.h"

namespace certpick {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Calls `visit` with the start of every attribute of the DN (position 0 and
// each position after a "," outside a quoted value, blanks skipped) until it
// answers true.
template <typename Visit>
bool ForEachAttribute(std::string_view dn, Visit visit) {
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0;; ) {
    if (i >= dn.size() || (!quoted && dn[i] == ',')) {
      size_t s = start;
      while (s < dn.size() && IsBlank(dn[s])) ++s;
      if (visit(s)) return true;
      if (i >= dn.size()) return false;
      start = i + 1;
      ++i;
      continue;
    }
    // Only a value that starts with a quote is quoted, up to its next quote.
    if (dn[i] == '"' && (quoted || (i > 0 && dn[i - 1] == '='))) quoted = !quoted;
    i += cp949::IsLeadByte(static_cast<uint8_t>(dn[i])) && i + 1 < dn.size() ? 2 : 1;
  }
}

// The value after the tag at `at` (the tag's length included in `at`).
std::string ValueAt(std::string_view dn, size_t at) {
  std::string_view rest = dn.substr(at);
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(rest.substr(0, FindMb(rest, ",")));
}

int ReadFirst(std::string_view dn, std::initializer_list<std::string_view> tags, std::string* out) {
  const std::string lowered = LowerMb(dn);
  for (std::string_view tag : tags) {
    size_t found = std::string_view::npos;
    ForEachAttribute(lowered, [&](size_t s) {
      if (std::string_view(lowered).substr(s, tag.size()) != tag) return false;
      found = s + tag.size();
      return true;
    });
    if (found != std::string_view::npos) {
      if (out) *out = ValueAt(dn, found);
      return 0;
    }
  }
  return -1;
}

}  // namespace

int GetDNDisplayName(std::string_view dn, std::string* out) { return ReadFirst(dn, {"cn=", "ou=", "o="}, out); }
int GetDNCommonOrOrg(std::string_view dn, std::string* out) { return ReadFirst(dn, {"cn=", "o="}, out); }
int GetDNOrganization(std::string_view dn, std::string* out) { return ReadFirst(dn, {"o="}, out); }

}  // namespace certpick
