/*
 * Holds the single balloon in a file-level record (owner, control, input hook) and reports it to
 * hosts as events queued on the owner dialog. ShowExpiryBalloon closes any earlier balloon, fills
 * the record, queues a shown event with a bounded title and body, then installs OnInput.
 * CloseExpiryBalloon removes the hook, queues a closed event on the recorded owner and resets the
 * record. A null owner in the record means no balloon is shown.
 */
#include "ExpiryBalloon.h"

#include "Cp949.h"
#include "ModalDialog.h"
#include "Registry.h"

namespace certpick {
namespace {

struct Balloon {
  dialog::ModalDialog* owner = nullptr;
  int control = 0;
  int hook = 0;
};
// One balloon per process, used on the dialog's thread.
Balloon g_balloon;

std::string Bounded(const std::string& text, size_t max) {
  // The cut length comes from CutOnCharBoundary, so a bounded title or body is meant not to end
  // inside a two-byte character.
  return text.substr(0, cp949::CutOnCharBoundary(text, max));
}

// The balloon's keyboard and mouse hooks and its subclass of the owner's
// window, in one: true swallows the key.
bool OnInput(const dialog::InputEvent& e) {
  using Kind = dialog::InputEvent::Kind;
  switch (e.kind) {
    case Kind::kKeyDown: {
      // One rule decides both effects: Tab closes and is swallowed, a letter closes and still
      // reaches the dialog, Shift does neither.
      const BalloonKeyRule rule = BalloonRuleForKey(e.key);
      if (rule.closes) CloseExpiryBalloon();
      return rule.swallowed;
    }
    case Kind::kMouseDown:
      CloseExpiryBalloon();
      return false;
    case Kind::kActivate:
    case Kind::kDestroy:
    case Kind::kEnterMenuLoop:
    case Kind::kCommand:
    case Kind::kSysCommand:
      // Window events of any other dialog leave the balloon open.
      if (e.dialog == g_balloon.owner) CloseExpiryBalloon();
      return false;
  }
  return false;
}

}  // namespace

const std::string& ExpiryBalloonBody() { return KS("인증서 만료일 이전에 인증서를 갱신하시기 바랍니다."); }

BalloonKeyRule BalloonRuleForKey(int vk) {
  namespace k = dialog::vk;
  if (vk == k::kShift || vk == k::kControl || vk == k::kMenu) return {false, false};
  // F1 to F24 are tested as a range, so the virtual-key codes must be consecutive.
  if (vk == k::kTab || vk == k::kReturn || vk == k::kEscape || vk == k::kLeft || vk == k::kUp || vk == k::kRight ||
      vk == k::kDown || (vk >= k::kF1 && vk <= k::kF24))
    return {true, true};
  return {true, false};
}

bool BalloonTipsEnabled() {
  const auto value = winpath::registry::GetDword(winpath::Hive::kCurrentUser,
                                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                                 "EnableBalloonTips");
  // Only a stored 0 turns balloons off; a failed read counts as on.
  return !value || *value != 0;
}

void ShowExpiryBalloon(dialog::ModalDialog* owner, int control, const std::string& title, const dialog::Rect& anchor) {
  if (!owner || !owner->Has(control)) return;
  // Closing first removes the old hook and queues the closed event on the old owner before the
  // record is overwritten.
  CloseExpiryBalloon();
  g_balloon.owner = owner;
  g_balloon.control = control;
  dialog::Event shown;
  shown.kind = dialog::Event::Kind::kBalloonShown;
  shown.control = control;
  shown.title = Bounded(title, kBalloonTitleMax);
  shown.text = Bounded(ExpiryBalloonBody(), kBalloonBodyMax);
  shown.x = anchor.left;
  shown.y = anchor.top;
  // The flag only sets the style; the balloon is queued either way.
  shown.balloon_style = BalloonTipsEnabled();
  owner->AddEvent(std::move(shown));
  // The hook goes in last, after the record is filled, so OnInput's owner check already sees the
  // new owner.
  g_balloon.hook = dialog::AddInputHook(&OnInput);
}

void CloseExpiryBalloon() {
  if (!g_balloon.owner) return;
  dialog::RemoveInputHook(g_balloon.hook);
  dialog::Event closed;
  closed.kind = dialog::Event::Kind::kBalloonClosed;
  closed.control = g_balloon.control;
  g_balloon.owner->AddEvent(std::move(closed));
  // Resetting clears the owner, so ExpiryBalloonShown becomes false and a second close does
  // nothing.
  g_balloon = Balloon{};
}

bool ExpiryBalloonShown() { return g_balloon.owner != nullptr; }

}  // namespace certpick
