// The attributes of an unencrypted PKCS#8 key: taking the identity random
// number out and putting it back. A split followed by a join must give back
// what was split.
#include "internal/RandomNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const pki::SecretBytes plain(data, size);
  pki::Bytes r;
  pki::SecretBytes stripped;
  if (vxtcore::SplitRandomNumber(plain, r, stripped) == 0) {
    pki::SecretBytes joined;
    if (vxtcore::JoinRandomNumber(stripped, r.data(), r.size(), joined) != 0) __builtin_trap();
    pki::Bytes again;
    pki::SecretBytes stripped_again;
    if (vxtcore::SplitRandomNumber(joined, again, stripped_again) != 0 || again != r ||
        stripped_again.size() != stripped.size() ||
        std::memcmp(stripped_again.data(), stripped.data(), stripped.size()) != 0)
      __builtin_trap();
  } else {
    pki::SecretBytes joined;
    static const uint8_t kR[] = {1, 2, 3};
    vxtcore::JoinRandomNumber(plain, kR, sizeof kR, joined);
  }
  return 0;
}
