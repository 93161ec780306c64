// A bounds-checked walk over DER elements, and their encoding, for the few
// structures the core edits byte by byte (the attributes of a PKCS#8 key).
// Definite lengths only, at most four length octets, one-octet tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxtcore {

// Tags of the universal types the core walks and writes.
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kUtf8String = 0x0C;
constexpr uint8_t kPrintableString = 0x13;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kSet = 0x31;

struct DerElement {
  uint8_t tag = 0;
  const uint8_t* whole = nullptr;    // from the tag on
  size_t whole_size = 0;
  const uint8_t* content = nullptr;
  size_t content_size = 0;
};

class DerCursor {
 public:
  DerCursor(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  // The next element; false (and nothing taken) when none is left or it
  // does not fit in what is left.
  bool Next(DerElement& out);
  bool AtEnd() const { return left_ == 0; }

 private:
  const uint8_t* p_;
  size_t left_;
};

// Reads exactly one element spanning the whole input.
bool ReadOnly(const uint8_t* data, size_t size, DerElement& out);

// Appends tag, definite length and content.
void AppendDer(uint8_t tag, const uint8_t* content, size_t size, std::vector<uint8_t>& out);

}  // namespace vxtcore
