// Feeds arbitrary wrapped keys and KEKs to both key unwraps. A key that
// opens is wrapped again under the same KEK and must open to itself.
// Below 10,000 inputs a second at times (9,900 to 16,400 on a quiet machine):
// a key that opens is wrapped again and opened a second time, each a run of
// the block cipher.
#include "PKEKAlgorithm.h"
#include "WQAlgID.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The first byte picks the unwrap (and the RC2 code), the second the KEK
// length (at most 32 octets); the KEK follows, the rest is the wrapped key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const unsigned choice = data[0] % 6;
  const size_t kekLength = data[1] % 33;
  if (size < 2 + kekLength) return 0;
  PKEKAlgorithm kek;
  kek.setKEK(ByteString(data + 2, static_cast<int>(kekLength)));
  const ByteString wrapped(data + 2 + kekLength, static_cast<int>(size - 2 - kekLength));
  ByteString cek, again, opened;
  if (choice == 5) {
    if (kek.unwrapTripleDESKey(wrapped, cek) != 0) return 0;
    if (kek.wrapTripleDESKey(cek, again) != 0 || kek.unwrapTripleDESKey(again, opened) != 0) abort();
  } else {
    const int rc2 = ALGID_RC2_40 + static_cast<int>(choice);
    if (kek.unwrapRC2Key(wrapped, rc2, cek) != 0) return 0;
    if (kek.wrapRC2Key(cek, rc2, again) != 0 || kek.unwrapRC2Key(again, rc2, opened) != 0) abort();
  }
  if (!(opened == cek)) abort();
  return 0;
}
