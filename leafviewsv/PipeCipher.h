// The cipher of request bodies: RC4 under a key made from the pipe name by
// MD5. Every local process can compute that key from the computer name, so
// the cipher only keeps a body from being read at a glance on its way; it
// protects nothing. The clients speak it, so it stays as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace leafviewsv {

using PipeKey = std::array<uint8_t, 16>;

// MD5 (RFC 1321) of the data.
bool Md5(const uint8_t* data, size_t size, uint8_t digest[16]);
// MD5 of the pipe name's characters, then MD5 five more times over the
// previous digest; the sixth digest is the key.
bool DerivePipeKey(std::string_view pipe_name, PipeKey& key);
// RC4 with a 16-byte key over the data, in place, from the first byte of
// the key stream.
bool Rc4(const PipeKey& key, uint8_t* data, size_t size);
// RC4 under the pipe's key, in place. Enciphering is the same operation.
// False when the cipher is not available.
bool DecipherPipeData(std::string_view pipe_name, uint8_t* body, size_t size);

}  // namespace leafviewsv
