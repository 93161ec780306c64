// The texts the picker shows in message boxes, kept in one table, and the
// plain message box they appear in (the dialog layer answers it).
#pragma once

#include <string>

namespace certpick {

enum class MessageId {
  kLowEndMedia,     // a certificate issued on a low-end medium moved to the PC
  kHardDiskCopy,    // a certificate moved to the PC's hard disk
  // The security token and the phone in the selection dialog.
  kTokenSetupFailed,    // the driver list could not be had
  kNoKnownToken,        // no token of a known driver is connected
  kInstallDriver,       // the question before the driver's installer opens
  kTokenDriverBroken,   // the token store cannot be opened
  kNoTokenSlot,         // the token shows no slot
  kTokenStoreFailed,    // the chosen slot cannot be read
  kPhoneParameters,     // the page's phone parameters are wrong
  kQuestionCaption,     // "질문"
};

// The caption of the picker's plain message boxes.
const std::string& ApplicationTitle();
// The text in code page 949.
const std::string& MessageText(MessageId id);
// A message box with an OK button and the picker's title.
void ShowMessage(MessageId id);

}  // namespace certpick
