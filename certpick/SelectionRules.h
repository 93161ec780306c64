// The selection dialog's rules that do not need a window: the CA mask and
// the policy filter its caller hands over, how its list orders texts, the
// drive menu's roots and the expiry column's dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace certpick {

// The CA families named in a CA filter (each name searched for on its own,
// letter case counting); every family (0xFFF) when none is named.
uint32_t CaMaskFromFilter(std::string_view filter);

// A policy filter without the CA names, its "$$" and "||" made single.
std::string CleanPolicyFilter(std::string filter);

// How the certificate list orders two cell texts: texts of digits and "."
// as numbers, "dd/mm/yyyy" and "yyyy-mm-dd" as dates, all others by the
// locale's string order (Hangul in dictionary order, Latin letters without
// regard to case first). Negative, zero or positive.
int CompareListTexts(std::string_view a, std::string_view b);

// The drive root in a drive menu item's text: its last three characters
// with ")" made "\" ("이동식 디스크 (E:)" gives "E:\").
std::string DriveRootFromMenuText(std::string_view text);

// The roots the drive menu offers: removable, fixed and CD-ROM drives other
// than the Windows drive (compared without regard to case), in the system's
// order.
std::vector<std::string> ListDriveRoots();

// The expiry column's text: the core's notAfter ("YYYY-MM-DD hh:mm:ss") as
// a date in the user's locale; empty when it cannot be read.
std::string ListDateText(std::string_view notAfter);

// The row image of a certificate: 1 invalid, 2 expiring soon, 0 valid.
constexpr int kImageValid = 0;
constexpr int kImageInvalid = 1;
constexpr int kImageExpiring = 2;
// A valid certificate with fewer days left than this is marked as expiring.
constexpr int kWarningDays = 31;

}  // namespace certpick
