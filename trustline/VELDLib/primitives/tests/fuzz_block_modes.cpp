// Drives every cipher and mode with arbitrary keys, IVs, lengths and
// feedback widths, and the ARIA and RC4 block functions with arbitrary key
// contexts (callers may hand back a context they kept). Checks that nothing
// reads or writes out of bounds, that the length rule holds, and that each
// mode's decryption undoes its encryption.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BlockModes.h"
#include "RC4.h"
#include "ModeFunctions.h"

using primitives_tests::ModeFunctions;

namespace {

// Reads the fuzzer's bytes front to back; past the end it yields zeros.
struct Input {
  const uint8_t* p;
  size_t n;
  // Past the end this returns zero and leaves n at zero, so Take always fills all k bytes.
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::vector<uint8_t> Take(size_t k) {
    std::vector<uint8_t> out(k, 0);
    for (auto& b : out) b = Byte();
    return out;
  }
};

// Reads a mode, a feedback width, a one-block IV and then every remaining byte as plaintext,
// encrypts and decrypts, and checks the return codes and the IVs; modes the cipher has no function
// for end the input.
template <class Key>
void Exercise(const Key& key, size_t block, const ModeFunctions<Key>& f, Input& in) {
  const uint8_t mode = in.Byte() % 4;
  // For an 8-byte block this is 0..9.
  const size_t feedback = in.Byte() % (block + 2);  // includes the refused 0 and B + 1
  const std::vector<uint8_t> iv0 = in.Take(block);
  // Read before Take consumes the rest, so the plaintext is exactly the bytes left.
  const size_t length = in.n;
  const std::vector<uint8_t> plain = in.Take(length);
  std::vector<uint8_t> cipher(length), back(length);
  // Encryption and decryption each advance their own copy of the IV, so the two copies can be
  // compared afterwards.
  std::vector<uint8_t> iv = iv0, iv2 = iv0;
  int rc = 0, rc2 = 0;
  switch (mode) {
    case 0:
      rc = f.ecbEncrypt(&key, cipher.data(), plain.data(), length);
      rc2 = f.ecbDecrypt(&key, back.data(), cipher.data(), length);
      break;
    case 1:
      rc = f.cbcEncrypt(&key, cipher.data(), plain.data(), length, iv.data());
      rc2 = f.cbcDecrypt(&key, back.data(), cipher.data(), length, iv2.data());
      break;
    case 2:
      if (!f.cfbEncrypt) return;
      rc = f.cfbEncrypt(&key, cipher.data(), plain.data(), length, iv.data(), feedback);
      rc2 = f.cfbDecrypt(&key, back.data(), cipher.data(), length, iv2.data(), feedback);
      break;
    case 3:
      if (!f.ofbEncrypt) return;
      rc = f.ofbEncrypt(&key, cipher.data(), plain.data(), length, iv.data(), feedback);
      rc2 = f.ofbDecrypt(&key, back.data(), cipher.data(), length, iv2.data(), feedback);
      break;
  }
  // ECB and CBC work in whole blocks, CFB and OFB in feedback units. With an 8-byte block and CFB
  // feedback 3, a length of 9 is accepted while 10 is refused; ECB with length 12 is refused.
  const size_t unit = mode < 2 ? block : feedback;
  const bool whole = unit != 0 && unit <= block && length % unit == 0;
  // Both directions must give the same code.
  if (rc != (whole ? BLOCKMODE_SUCCESS : BLOCKMODE_BAD_LENGTH) || rc2 != rc) abort();
  if (whole && (back != plain || iv != iv2)) abort();
  // A refused call must leave the IV untouched.
  if (!whole && iv != iv0) abort();
}

// An ARIA context of arbitrary bytes, as a caller could hand one back.
void ArbitraryAriaContext(Input& in) {
  ARIA_KeyContext key;
  const std::vector<uint8_t> raw = in.Take(sizeof key);
  // No result is checked here, since the context is arbitrary; only out-of-bounds access would
  // show, and decryption runs in place.
  std::memcpy(&key, raw.data(), sizeof key);
  uint8_t block[16];
  ARIA_EncryptBlock(&key, in.Take(16).data(), block);
  ARIA_DecryptBlock(&key, block, block);
}

// RC4 from a key, or from a state of arbitrary bytes.
void Rc4(Input& in) {
  RC4_KeyContext state;
  // The low bit of the next byte chooses an arbitrary state or a real key schedule.
  if (in.Byte() & 1) {
    const std::vector<uint8_t> raw = in.Take(sizeof state);
    std::memcpy(&state, raw.data(), sizeof state);
  } else {
    // A key of 0..255 bytes; only the empty key must be refused, with -1.
    const std::vector<uint8_t> key = in.Take(in.Byte());
    if (RC4_KeySchedule(&state, key.data(), key.size()) != (key.empty() ? -1 : 1)) abort();
    if (key.empty()) return;
  }
  // Copied before encrypting so that the second RC4_Crypt starts from the same state and undoes
  // the first.
  RC4_KeyContext copy = state;
  const std::vector<uint8_t> plain = in.Take(in.n);
  std::vector<uint8_t> cipher(plain.size()), back(plain.size());
  RC4_Crypt(&state, cipher.data(), plain.data(), plain.size());
  RC4_Crypt(&copy, back.data(), cipher.data(), cipher.size());
  if (back != plain) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  switch (in.Byte() % 7) {
    case 0: {
      DES_KeyContext key;
      // A key the schedule refuses ends the input.
      if (DES_KeySchedule(&key, in.Take(8).data()) != DES_SUCCESS) return 0;
      Exercise<DES_KeyContext>(key, 8,
                               {DES_ECBEncrypt, DES_ECBDecrypt, DES_CBCEncrypt, DES_CBCDecrypt,
                                DES_CFBEncrypt, DES_CFBDecrypt, DES_OFBEncrypt, DES_OFBDecrypt},
                               in);
      break;
    }
    case 1: {
      TDES_KeyContext key;
      if (TDES_KeySchedule(&key, in.Take(24).data()) != DES_SUCCESS) return 0;
      Exercise<TDES_KeyContext>(key, 8,
                                {TDES_ECBEncrypt, TDES_ECBDecrypt, TDES_CBCEncrypt,
                                 TDES_CBCDecrypt, TDES_CFBEncrypt, TDES_CFBDecrypt, nullptr, nullptr},
                                in);
      break;
    }
    case 2: {
      const size_t keyLength = in.Byte();
      const int bits = int(in.Byte()) << 3 | in.Byte() % 8;  // 0..2047, outside 1..1024 too
      const std::vector<uint8_t> keyBytes = in.Take(keyLength);
      RC2_KeyContext key;
      // Refused key lengths or bit counts end the input.
      if (RC2_KeySchedule(&key, keyBytes.data(), keyBytes.size(), bits) != 1) return 0;
      Exercise<RC2_KeyContext>(key, 8,
                               {RC2_ECBEncrypt, RC2_ECBDecrypt, RC2_CBCEncrypt, RC2_CBCDecrypt,
                                RC2_CFBEncrypt, RC2_CFBDecrypt, nullptr, nullptr},
                               in);
      break;
    }
    case 3: {
      SEED_KeyContext key;
      // The schedule's return value is not checked.
      SEED_KeySchedule(&key, in.Take(16).data());
      Exercise<SEED_KeyContext>(key, 16,
                                {SEED_ECBEncrypt, SEED_ECBDecrypt, SEED_CBCEncrypt,
                                 SEED_CBCDecrypt, SEED_CFBEncrypt, SEED_CFBDecrypt, nullptr, nullptr},
                                in);
      break;
    }
    case 4: {
      // 128, 192 or 256 bits.
      const int bits = 128 + 64 * (in.Byte() % 3);
      ARIA_KeyContext key;
      // 32 key bytes are always taken; the schedule must return (bits + 256) / 32, that is 12, 14
      // or 16.
      if (ARIA_KeySchedule(&key, in.Take(32).data(), bits) != (bits + 256) / 32) abort();
      Exercise<ARIA_KeyContext>(key, 16,
                                {ARIA_ECBEncrypt, ARIA_ECBDecrypt, ARIA_CBCEncrypt,
                                 ARIA_CBCDecrypt, nullptr, nullptr, nullptr, nullptr},
                                in);
      break;
    }
    case 5:
      ArbitraryAriaContext(in);
      break;
    case 6:
      Rc4(in);
      break;
  }
  return 0;
}
