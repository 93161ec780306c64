// The texts the picker shows in message boxes, kept in one table, and the
// plain message box they appear in (the dialog layer answers it).
#pragma once

#include <string>

namespace certpick {

enum class MessageId {
  kLowEndMedia,     // a certificate issued on a low-end medium moved to the PC
  kHardDiskCopy,    // a certificate moved to the PC's hard disk
};

// The caption of the picker's plain message boxes.
const std::string& ApplicationTitle();
// The text in code page 949.
const std::string& MessageText(MessageId id);
// A message box with an OK button and the picker's title.
void ShowMessage(MessageId id);

}  // namespace certpick
