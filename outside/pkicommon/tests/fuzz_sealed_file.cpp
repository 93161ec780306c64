// An enciphered file from disk, as the crypto core and the government
// library open it: whatever the bytes, opening ends in a clean refusal or
// in content, and content that opens seals and opens again to itself.
#include "SealedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "QXSealedFile";
constexpr uint8_t kKey[16] = {0x46, 0x75, 0x7a, 0x7a, 0x20, 0x6b, 0x65, 0x79,
                              0x20, 0x66, 0x6f, 0x72, 0x20, 0x53, 0x45, 0x45};
constexpr uint8_t kIv[16] = {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* cipher : {"SEED-CBC", "DES-CBC"}) {
    const size_t key_size = cipher[0] == 'S' ? 16 : 8;
    pki::SecretBytes content;
    if (!pki::OpenSealedCbc(cipher, kMagic, kKey, key_size, kIv, key_size, data, size, content)) continue;
    pki::Bytes sealed;
    if (!pki::SealCbc(cipher, kMagic, kKey, key_size, kIv, key_size, content.data(), content.size(), sealed))
      __builtin_trap();
    pki::SecretBytes again;
    if (!pki::OpenSealedCbc(cipher, kMagic, kKey, key_size, kIv, key_size, sealed.data(), sealed.size(), again) ||
        again.size() != content.size() || !std::equal(again.data(), again.data() + again.size(), content.data()))
      __builtin_trap();
  }
  pki::ClearErrors();
  return 0;
}
