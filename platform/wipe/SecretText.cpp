#include "SecretText.h"

#include "SecureWipe.h"

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) Assign(other.view());
  return *this;
}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) {
  // A short text is copied by the move, not handed over: the old bytes stay
  // in the other object's inline buffer.
  other.Wipe();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    Wipe();
    text_ = std::move(other.text_);
    other.Wipe();
  }
  return *this;
}

void SecretText::Assign(std::string_view text) {
  const char* begin = text_.data();
  if (text.data() >= begin && text.data() < begin + text_.capacity() + 1) {
    // A part of our own bytes, which the wipe clears: go through a copy
    // that wipes itself in turn.
    SecretText copy(text);
    *this = std::move(copy);
    return;
  }
  // The old bytes are cleared before the buffer is reused or given back.
  Wipe();
  text_.assign(text.data(), text.size());
}

void SecretText::Wipe() {
  SecureWipe(text_.data(), text_.capacity());
  text_.clear();
}
