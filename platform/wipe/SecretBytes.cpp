#include "SecretBytes.h"

#include <algorithm>

#include "SecureWipe.h"

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBytes::Wipe() {
  SecureWipe(bytes_.data(), bytes_.size());
  bytes_.clear();
}

void SecretBytes::Assign(const uint8_t* p, size_t n) {
  SecretBytes fresh(p, n);
  *this = std::move(fresh);
}

void SecretBytes::resize(size_t n) {
  if (n <= bytes_.size()) {
    SecureWipe(bytes_.data() + n, bytes_.size() - n);
    bytes_.resize(n);
    return;
  }
  // Growing may move the bytes; copy into a fresh buffer and wipe the old one.
  SecretBytes bigger(n);
  std::copy(bytes_.begin(), bytes_.end(), bigger.bytes_.begin());
  *this = std::move(bigger);
}
