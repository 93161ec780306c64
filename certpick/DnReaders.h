// Attribute values of distinguished-name texts as the crypto core writes
// them ("cn=User01,ou=personal,o=yessign,c=kr"). An attribute counts only at
// the start of the DN or right after a "," separator (blanks after it
// allowed), never inside another attribute's value; attribute names match
// without regard to letter case, values keep theirs. A quoted value runs to
// its closing quote, commas included; any other value to the next ",".
#pragma once

#include <string>
#include <string_view>

namespace certpick {

// 0 with the CN value, else the OU value, else the O value; -1 when the DN
// has none of them (`out` unchanged).
int GetDNDisplayName(std::string_view dn, std::string* out);
// 0 with the CN value, else the O value; -1 otherwise.
int GetDNCommonOrOrg(std::string_view dn, std::string* out);
// 0 with the O value; -1 otherwise.
int GetDNOrganization(std::string_view dn, std::string* out);

}  // namespace certpick
