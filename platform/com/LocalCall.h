// The messages that carry calls to an object of a local server (a COM class
// served by another program) over a pipe: a request names the interface and
// the method's vtable slot and carries its arguments (texts, longs and long
// out-arguments); the reply carries the method's HRESULT and the values of
// the out-arguments. Both are length-prefixed frames, little-endian:
//
//   request  u32 size | u8 version (1) | u8 op | 16 bytes IID | u32 slot |
//            u8 count | count x (u8 kind | kind 1: u32 bytes, UTF-16LE text;
//                                         kind 2, 3: i32 value)
//   reply    u32 size | i32 HRESULT | u8 count | count x i32
//
// `size` counts the bytes after it. A frame that is too large, too short,
// longer than its size or of an unknown version, op or kind does not decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ComTypes.h"

namespace local_call {

constexpr uint8_t kVersion = 1;
// Frames, texts and argument lists are small: these bound what a peer can
// make the other side hold.
constexpr size_t kMaxFrame = 64 * 1024;
constexpr size_t kMaxTextUnits = 8 * 1024;
constexpr size_t kMaxArgs = 8;

enum class Op : uint8_t {
  kCreate = 1,  // make the class's object for this connection; slot unused
  kCall = 2,    // call a method of that object
};

enum class Kind : uint8_t { kText = 1, kLong = 2, kLongOut = 3 };

struct Value {
  Kind kind = Kind::kLong;
  std::u16string text;   // kText
  int32_t number = 0;    // kLong, and the initial value of kLongOut
};

struct Request {
  Op op = Op::kCall;
  IID iid{};
  uint32_t slot = 0;
  std::vector<Value> args;
};

struct Reply {
  HRESULT hr = E_FAIL;
  std::vector<int32_t> outs;
};

// The whole frame, size field included; empty when the request breaks a
// bound above.
std::vector<uint8_t> EncodeRequest(const Request& request);
std::vector<uint8_t> EncodeReply(const Reply& reply);

// The size a frame announces in its first 4 bytes, when it is within
// kMaxFrame; the reader then takes exactly that many more bytes.
std::optional<size_t> FrameBodySize(const uint8_t header[4]);

// The bytes after the size field.
std::optional<Request> DecodeRequest(const uint8_t* body, size_t size);
std::optional<Reply> DecodeReply(const uint8_t* body, size_t size);

}  // namespace local_call
