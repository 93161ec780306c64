// The selection dialog's smart-card, security-token and phone buttons: each
// needs more than a store and a list (a card and its PIN; the driver list,
// a token and a slot; the page's phone parameters and a current phone
// library).
#include <cstring>
#include <string>
#include <vector>

#include "CSecurityTokenProvider.h"
#include "CSecurityTokenStore.h"
#include "CSelectCertDlg.h"
#include "BrowserWindow.h"
#include "Dialog.h"
#include "PhoneParameters.h"
#include "PhoneWindow.h"
#include "Prompts.h"
#include "TokenDriverCertificates.h"
#include "VIZOV.h"
#include "certpick/Messages.h"

namespace certpick {
namespace {

// Radio button indices of the media handled here; ListSmartCard and ListPhone pass theirs to
// StartListing, while ListToken checks RadioIndex directly.
constexpr int kRadioSmartCard = 2, kRadioToken = 3, kRadioPhone = 4;

// The slot records filled by GetSlotInfo are handed to the library's slot picker as its own type,
// so both must have the same size.
static_assert(sizeof(RUX_ST_SLOT_INFO) == sizeof(TokenSlotInfo), "the slot picker reads the store's slot records");

// The driver's installer is opened only from an https: address, and only in
// a browser window: never handed to a shell.
void OpenInstaller(const P11DriverRecord& driver) {
  // strnlen keeps the read inside the fixed field when it holds no terminator; the prefix test is
  // case-sensitive.
  const std::string address(driver.installer, strnlen(driver.installer, sizeof driver.installer));
  if (address.size() < 8 || address.compare(0, 8, "https://") != 0) return;
  browser::OpenAddress(address);
}

}  // namespace

void CSelectCertDlg::ListSmartCard() {
  if (!StartListing(kRadioSmartCard)) return;
  CCertStore store;
  // Every exit from here on closes the store, whether it fails or lists.
  if (store.Open(media::kSmartCard, service_, ca_mask, nullptr) != 0 || !store.store()) {
    ShowStringMessage(kIdsCardUnavailable, this, kIdsError, dialog::kMbOk | dialog::kMbIconError);
    store.Close();
    return;
  }
  CCertStoreObject* card = store.store();
  // Retry asks again until a card is present; any other answer closes the store and returns
  // without listing.
  while (card->IsAvailable() == 0) {
    if (ShowStringMessage(kIdsNoCard, this, kIdsWarning, dialog::kMbRetryCancel | dialog::kMbIconExclamation) !=
        dialog::kIdRetry) {
      store.Close();
      return;
    }
  }
  SecretText pin;
  if (PromptPin(this, media::kSmartCard, &pin) != 1) {
    store.Close();
    return;
  }
  // The PIN goes to the card before enumeration; an enumeration failure ends without a message.
  card->SetParam(2, pin.c_str());
  if (card->Enumerate(-1) != 0) {
    store.Close();
    return;
  }
  AddRows(*card, false);
  store.Close();
  FinishListing();
}

void CSelectCertDlg::ListToken() {
  // Unlike the other media, this checks the radio button itself, and the token's store is the
  // member token_store_, which is not closed here and stays open after listing.
  if (RadioIndex() != kRadioToken) return;
  CSecurityTokenProvider provider(service_);
  if (LoadTokenDrivers(service_, &provider) != 0) {
    Warn(MessageText(MessageId::kTokenSetupFailed));
    EmptyList();
    return;
  }
  P11DriverRecord* drivers = provider.drivers();
  const int count = provider.driverCount();
  int chosen = -1;
  // The count of connected known tokens; the call sets chosen, which is checked against the driver
  // count before each use.
  const int connected = RUX_UI_GetConnectedSecurityTokenCount(drivers, count, &chosen);
  if (connected <= 0) {
    Warn(MessageText(MessageId::kNoKnownToken));
    EmptyList();
    return;
  }
  if (connected == 1) {
    if (provider.tokenStores().size() != 1) {
      // A token is plugged in whose driver is not installed (or the drivers
      // cannot tell which): offer the driver's installer.
      const int answer = MessageBox(MessageText(MessageId::kInstallDriver), MessageText(MessageId::kQuestionCaption),
                                    dialog::kMbYesNo | dialog::kMbIconQuestion);
      if (answer == dialog::kIdYes && chosen >= 0 && chosen < count) OpenInstaller(drivers[chosen]);
      else EmptyList();
      return;
    }
  } else if (RUX_UI_SelectSecurityToken(this, drivers, count, &chosen) != 1) {
    EmptyList();
    return;
  }
  if (chosen < 0 || chosen >= count) {
    EmptyList();
    return;
  }

  if (token_store_.Open(media::kSecurityToken, service_, 0, &drivers[chosen]) != 0 || !token_store_.store()) {
    Warn(MessageText(MessageId::kTokenDriverBroken));
    EmptyList();
    return;
  }
  CCertStoreObject* token = token_store_.store();
  const int slots = token->GetSlotCount();
  if (slots <= 0) {
    Warn(MessageText(MessageId::kNoTokenSlot));
    EmptyList();
    return;
  }
  int slot = 0;
  if (slots > 1) {
    // Each slot's record is read in index order, so the picker's answer indexes the same list.
    std::vector<TokenSlotInfo> infos(static_cast<size_t>(slots));
    for (int i = 0; i < slots; ++i) token_store_.GetSlotInfo(i, &infos[static_cast<size_t>(i)]);
    if (RUX_UI_SelectSTSlot(this, reinterpret_cast<const RUX_ST_SLOT_INFO*>(infos.data()), slots, &slot) != 1 ||
        slot < 0 || slot >= slots) {
      EmptyList();
      return;
    }
  }
  TokenSlotInfo info{};
  // The slot is read again after the choice, and the store is enumerated by its slotId, which need
  // not equal the index.
  if (token_store_.GetSlotInfo(slot, &info) != 0 || token_store_.Enumerate(static_cast<int>(info.slotId)) != 0) {
    MessageBox(MessageText(MessageId::kTokenStoreFailed), LoadString(kIdsError),
               dialog::kMbOk | dialog::kMbIconError);
    EmptyList();
    return;
  }
  EmptyList();
  Enable(idc::kPasswordLabel, false);
  Enable(idc::kPassword, false);
  // A token may hold the same certificate twice (under two labels).
  AddRows(*token, true);
  FinishListing();
}

void CSelectCertDlg::ListPhone() {
  if (!StartListing(kRadioPhone)) return;
  PhoneParameters p;
  if (!ReadPhoneParameters(phone_parameters, &p)) {
    MessageBox(MessageText(MessageId::kPhoneParameters), LoadString(kIdsError), dialog::kMbOk | dialog::kMbIconError);
    return;
  }
  // An old or missing library opens the page at the size from the parameters and lists nothing.
  if (!IsPhoneLibraryCurrent(p.required_version.c_str())) {
    OpenPhoneWindow(p.page.c_str(), p.width, p.height);
    return;
  }
  CCertStore store;
  // The store gets fields 3 and 4 joined again with "&"; a failed open returns without a message.
  if (store.Open(media::kPhone, service_, 0, p.store_parameter.c_str()) != 0 || !store.store()) {
    store.Close();
    return;
  }
  store.store()->Enumerate(-1);
  AddRows(*store.store(), false);
  store.Close();
  FinishListing();
}

}  // namespace certpick
