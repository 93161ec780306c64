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

}  // namespace certui
