// A byte buffer for secrets (passwords, keys, plain private keys, work
// areas that held them): wiped whenever it is released, replaced or shrunk.
// Allocation failures throw std::bad_alloc as std::vector's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SecretBytes {
 public:
  SecretBytes() = default;
  // n zero bytes.
  explicit SecretBytes(size_t n) : bytes_(n) {}
  SecretBytes(const uint8_t* p, size_t n) : bytes_(p, p + n) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes() { Wipe(); }

  // Clears the bytes and empties the buffer.
  void Wipe();
  void Assign(const uint8_t* p, size_t n);
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // Growing adds zero bytes; the old buffer is wiped when the bytes move.
  void resize(size_t n);

 private:
  std::vector<uint8_t> bytes_;
};
