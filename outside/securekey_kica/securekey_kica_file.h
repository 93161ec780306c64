// The secure key's data file: text lines, hex for bytes.
//   KICA-SECUREKEY 1
//   salt <16 bytes>
//   check <32 bytes>
//   part <kind 0|1> <iv 12 bytes> <tag 16 bytes> <certificate> <sealed key>
// A part line per pair held; the salt and check lines are required.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kica {

using Bytes = std::vector<unsigned char>;

constexpr size_t kMaxFileSize = 1 << 20;

struct KeyFile {
  struct Part {
    bool present = false;
    Bytes iv, tag, cert, sealedKey;
  };
  Bytes salt, check;
  Part parts[2];
};

// False for anything but a sound file (the output is then unspecified).
bool ParseKeyFile(const std::string& text, KeyFile* out);
std::string FormatKeyFile(const KeyFile& file);

}  // namespace kica
