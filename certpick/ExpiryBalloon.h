// The expiry balloon: a tracking tip with a title and a fixed body that
// points at the expiry date of a selected certificate, one at a time in the
// process. It closes on the next key (Tab, Enter, Esc, the arrows and F1 to
// F24 are swallowed by it; Shift, Ctrl and Alt leave it open), the next
// mouse button, or when its owner dialog is activated, opens a menu, gets a
// command or is closed. Hosts see it as balloon events in the dialog's
// snapshots.
#pragma once

#include <string>

#include "Snapshot.h"

namespace dialog {
class ModalDialog;
}

namespace certpick {

// The body every balloon shows.
const std::string& ExpiryBalloonBody();

// Title and body bounds of the balloon's buffers, in bytes.
constexpr size_t kBalloonTitleMax = 498;
constexpr size_t kBalloonBodyMax = 3998;

// What a key pressed while the balloon shows does.
struct BalloonKeyRule {
  bool closes;
  bool swallowed;
};
BalloonKeyRule BalloonRuleForKey(int virtual_key);

// Whether "EnableBalloonTips" of the user leaves balloons on (a missing key
// or value counts as on).
bool BalloonTipsEnabled();

// Closes a shown balloon, then shows one over `owner`'s control `control`,
// pointing at `anchor` (its top-left corner, screen pixels). Nothing without
// an owner or when the owner has no such control.
void ShowExpiryBalloon(dialog::ModalDialog* owner, int control, const std::string& title, const dialog::Rect& anchor);
// Closes the balloon when one is shown.
void CloseExpiryBalloon();
// Whether a balloon is shown.
bool ExpiryBalloonShown();

}  // namespace certpick
