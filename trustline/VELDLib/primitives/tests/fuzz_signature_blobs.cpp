// The ECDSA and KCDSA readers of outside input, from untrusted bytes: the
// key-blob and signature decoders, and verification over what they decode.
// The first byte picks the reader; the rest is the input, in a buffer of
// exactly its length (AddressSanitizer catches any read past it). What
// decodes must encode back to bytes that decode to the same values, and a
// decoded key or signature goes through verification, which must answer 1
// or -1 whatever the values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BigInt.h"
#include "ECCurve.h"
#include "ECDSA.h"
#include "KCDSA.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

bool Same(const BigInt& a, const BigInt& b) { return BigInt_EqualMagnitude(&a, &b) == 1; }

const ECCurve* Curves() {
  static ECCurve curves[3];
  static bool made = false;
  if (!made) {
    ECCurve_InitSect163k1(&curves[0]);
    ECCurve_InitC2pnb163v1(&curves[1]);
    ECCurve_InitSecp160r1(&curves[2]);
    made = true;
  }
  return curves;
}

const uint8_t kDigest[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

void EcPublic(const uint8_t* data, size_t size) {
  ECKey key{};
  const int got = ECDSA_DecodePublicKey(&key, data, long(size));
  Check(got == 1 || got == -1);
  if (got != 1) return;
  std::vector<uint8_t> blob(size_t(ECDSA_PublicKeyBlobSize(&key)));
  Check(ECDSA_EncodePublicKey(&key, blob.data()) == int(blob.size()));
  ECKey again{};
  Check(ECDSA_DecodePublicKey(&again, blob.data(), long(blob.size())) == 1 && Same(key.encoded, again.encoded));
  BigInt r, s;
  BigInt_SetWord(&r, 12345);
  BigInt_SetWord(&s, 678);
  for (int i = 0; i < 3; ++i) {
    const int v = ECDSA_Verify(&Curves()[i], &key, kDigest, 20, &r, &s);
    Check(v == 1 || v == -1);
    ECPoint R;
    BigInt d;
    BigInt_SetWord(&d, 7);
    const int e = ECDH_SharedSecret(&Curves()[i], &d, &key, &R);
    Check(e == 1 || e == -1);
  }
}

void EcPrivate(const uint8_t* data, size_t size) {
  ECKey key{};
  const int got = ECDSA_DecodePrivateKey(&key, data, long(size));
  Check(got == 1 || got == -1);
  if (got != 1) return;
  std::vector<uint8_t> blob(size_t(ECDSA_PrivateKeyBlobSize(&key)));
  const int n = ECDSA_EncodePrivateKey(&key, blob.data());
  Check(n > 0 && n <= int(blob.size()));
  ECKey again{};
  Check(ECDSA_DecodePrivateKey(&again, blob.data(), n) == 1 && Same(key.d, again.d));
}

void EcSignature(const uint8_t* data, size_t size) {
  BigInt r, s;
  BigInt* list[2] = {&r, &s};
  const int got = ECDSA_DecodeSignature(list, 2, data, long(size));
  Check(got == 1 || got == -1);
  if (got != 1) return;
  std::vector<uint8_t> blob(size_t(ECDSA_EncodeSignature(list, 2, nullptr)));
  Check(ECDSA_EncodeSignature(list, 2, blob.data()) == int(blob.size()));
  // One form only: what was taken is what the encoder writes.
  Check(blob.size() == size && std::memcmp(blob.data(), data, size) == 0);
  BigInt r2, s2;
  BigInt* again[2] = {&r2, &s2};
  Check(ECDSA_DecodeSignature(again, 2, blob.data(), long(blob.size())) == 1 && Same(r, r2) && Same(s, s2));
  for (int i = 0; i < 3; ++i) {
    ECKey key{};
    Curves()[i].encodePoint(&Curves()[i], &key.encoded, &Curves()[i].G);
    const int v = ECDSA_Verify(&Curves()[i], &key, kDigest, 20, &r, &s);
    Check(v == 1 || v == -1);
  }
}

bool SameKcdsa(const KCDSAKey& a, const KCDSAKey& b) {
  return Same(a.p, b.p) && Same(a.q, b.q) && Same(a.g, b.g) && Same(a.x, b.x) && Same(a.y, b.y);
}

void Kcdsa(const uint8_t* data, size_t size, int which) {
  using Decode = int (*)(KCDSAKey*, const uint8_t*, long);
  using Encode = int (*)(const KCDSAKey*, uint8_t*);
  static const Decode decoders[] = {KCDSA_DecodeParameters, KCDSA_DecodePrivateKey, KCDSA_DecodePublicKey};
  static const Encode encoders[] = {KCDSA_EncodeParameters, KCDSA_EncodePrivateKey, KCDSA_EncodePublicKey};
  KCDSAKey key{};
  const int got = decoders[which](&key, data, long(size));
  Check(got == 1 || got == -1);
  if (got != 1) return;
  // A bare y has no SEQUENCE to write back.
  if (!(which == 2 && size > 0 && (data[0] == 0x02 || data[0] == 0x22))) {
    std::vector<uint8_t> blob(size_t(encoders[which](&key, nullptr)));
    Check(encoders[which](&key, blob.data()) == int(blob.size()));
    KCDSAKey again{};
    Check(decoders[which](&again, blob.data(), long(blob.size())) == 1 && SameKcdsa(key, again));
  }
  // Verification over whatever was decoded, when its numbers are small
  // enough for a quick exponentiation.
  if (BigInt_BitLength(&key.p) <= 1024 && BigInt_BitLength(&key.q) <= 256) {
    BigInt r, s;
    BigInt_SetWord(&r, 99);
    BigInt_SetWord(&s, 5);
    for (int hash : {KCDSA_HASH_SHA1, KCDSA_HASH_HAS160}) {
      const int v = KCDSA_Verify(&key, hash, kDigest, 20, &r, &s);
      Check(v == 1 || v == -1);
    }
  }
}

void KcdsaSignature(const uint8_t* data, size_t size) {
  BigInt r, s;
  const int got = KCDSA_DecodeSignature(&r, &s, data, long(size));
  Check(got == 1 || got == -1);
  if (got != 1) return;
  // r is always a whole digest.
  std::vector<uint8_t> rb(KCDSA_DIGEST_LENGTH), sb(BigInt_ByteLength(&s) + 1);
  Check(BigInt_ToBytesFixed(rb.data(), &r, rb.size()) == 0);
  BigInt_ToBytes(sb.data(), &s);
  KCDSASignature value{rb.data(), 8 * KCDSA_DIGEST_LENGTH, sb.data(), BigInt_BitLength(&s)};
  std::vector<uint8_t> blob(size_t(KCDSA_EncodeSignature(&value, nullptr)));
  Check(KCDSA_EncodeSignature(&value, blob.data()) == int(blob.size()));
  // One form only: what was taken is what the encoder writes.
  Check(blob.size() == size && std::memcmp(blob.data(), data, size) == 0);
  BigInt r2, s2;
  Check(KCDSA_DecodeSignature(&r2, &s2, blob.data(), long(blob.size())) == 1 && Same(r, r2) && Same(s, s2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t which = data[0] % 7;
  std::vector<uint8_t> input(data + 1, data + size);
  const uint8_t* p = input.empty() ? nullptr : input.data();
  switch (which) {
    case 0:
      EcPublic(p, input.size());
      break;
    case 1:
      EcPrivate(p, input.size());
      break;
    case 2:
      EcSignature(p, input.size());
      break;
    case 3:
    case 4:
    case 5:
      Kcdsa(p, input.size(), which - 3);
      break;
    default:
      KcdsaSignature(p, input.size());
      break;
  }
  return 0;
}
