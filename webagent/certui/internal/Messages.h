// The texts the certificate dialogs and media show, in code page 949.
#pragma once

#include <string>

namespace certui {

enum class Message {
  kEnterPin,       // the PIN prompt's OK with an empty field
  kNotice,         // the title of notices
  kPinTooLong,     // the PIN prompt's OK with a PIN longer than a token takes
  kOk,             // button labels
  kCancel,
  kTokenPin,       // the token media's PIN prompt
  kCardPin,        // the smart card's PIN prompt
  // The certificate dialogs.
  kAppTitle,             // the caption of the module's own message boxes
  kProviderLoadFailed,   // the crypto core's provider cannot be loaded
  kNoCertSelected,       // view without a selected row
  kCertProblem,          // the viewer cannot show the selected certificate
  kError,                // the title of errors
  kCertMissing,          // OK and no file at the certificate path
  kGpkiInitFailed,       // OK and the government library does not start
  kWrongPassword,        // OK and the key does not open with the password
  kNoRemovableDisk,      // the disk choice without any drive
};

const std::string& Text(Message message);

// The control's own message box (the class library's application message
// box) for a window that is not a dialog yet (a sheet filling its records):
// kAppTitle as caption and an OK button. Dialogs report to the user with it
// and set no error code.
void AppMessageBox(const std::string& text);

}  // namespace certui
