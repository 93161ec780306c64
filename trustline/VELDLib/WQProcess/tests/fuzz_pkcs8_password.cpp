// Feeds arbitrary bytes to the PKCS#8 reader as an EncryptedPrivateKeyInfo
// under a password taken from the input's first bytes: parsing every scheme's
// parameters, deriving and deciphering must never crash or read out of
// bounds, and a success must hand out a PrivateKeyInfo.
// Below 10,000 inputs a second (about 5,000 on a quiet machine): an input that
// reaches the scheme derives a key from the password and deciphers.
#include "PPKCS8.h"
#include "RPrivateKeyInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Iteration counts come from the input; a small bound keeps every run
  // short while still taking the refusal path past it.
  setenv("TRUSTLINE_PBE_MAX_ITERATIONS", "64", 1);
  setenv("TRUSTLINE_PBE_SEED_FIXED_IV", "0123456789012345", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  // First byte: the password's length (up to 15), then the password.
  const size_t passwordLength = data[0] & 0x0F;
  if (size < 1 + passwordLength) return 0;
  const ByteString password(data + 1, static_cast<int>(passwordLength));
  const ByteString input(data + 1 + passwordLength, static_cast<int>(size - 1 - passwordLength));

  PPKCS8 reader;
  reader.setPassword(password);
  ByteString out;
  if (reader.getPrivateKeyInfo(input, out) == 0) {
    RPrivateKeyInfo check;
    if (check.fromASN1Object(out) != 0) abort();
  }
  PPKCS8 raw;
  raw.setPassword(password);
  ByteString plain;
  if (raw.decryptData(input, plain) == 0 && plain.getLength() == 0) abort();
  return 0;
}
