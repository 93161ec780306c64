// A text that holds a secret (a password, a PIN): its bytes are wiped
// whenever the text is emptied, replaced, moved from or destroyed, so no copy
// of the secret stays behind in memory that goes back to the heap. Copies are
// explicit secret texts too; a plain std::string made from one is the
// caller's to wipe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) { Assign(text); }
  SecretText(const SecretText& other) { Assign(other.view()); }
  SecretText& operator=(const SecretText& other);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText() { Wipe(); }

  // Wipes what was held, then keeps `text` (which may be a part of this
  // text's own bytes).
  void Assign(std::string_view text);
  // Wipes the bytes and empties the text.
  void Wipe();

  const char* c_str() const { return text_.c_str(); }
  std::string_view view() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  std::string text_;
};
