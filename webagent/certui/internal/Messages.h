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
};

const std::string& Text(Message message);

// The control's own message box (the class library's application message
// box): the control's name as caption, an OK button and the exclamation
// icon. Dialogs report to the user with it and set no error code.
void AppMessageBox(const std::string& text);

}  // namespace certui
