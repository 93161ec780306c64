// RSA's readers of outside input from untrusted bytes: the two key-blob
// decoders, and signature checks, padding removal and OAEP decryption with
// a key made at start-up. The first byte picks the reader; the rest is the
// input, handed over in a buffer of exactly its length (AddressSanitizer
// catches any read past it). A blob that decodes must encode back to a
// blob that decodes to the same record; the operations must answer with
// one of their codes and never write past k bytes.
// Below 10,000 inputs a second (about 700 on a quiet machine): most inputs run
// a 1024-bit private or public key operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BigInt.h"
#include "RSA.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

RSAKey g_key;  // 1024 bits, made once
int g_k = 0;

bool SameRecord(const RSAKey& a, const RSAKey& b, bool withPrivate) {
  const BigInt* x[] = {&a.n, &a.e, &a.d, &a.p, &a.q, &a.dP, &a.dQ, &a.qInv};
  const BigInt* y[] = {&b.n, &b.e, &b.d, &b.p, &b.q, &b.dP, &b.dQ, &b.qInv};
  for (int i = 0; i < (withPrivate ? 8 : 2); ++i) {
    if (!BigInt_EqualMagnitude(x[i], y[i])) return false;
  }
  return true;
}

void DecodeAndReencode(const uint8_t* data, size_t size, bool isPrivate) {
  RSAKey key;
  RSA_ClearKey(&key);
  const int got = isPrivate ? RSA_DecodePrivateKey(&key, data, long(size)) : RSA_DecodePublicKey(&key, data, long(size));
  // 1, -1 for a blob that does not read, or one of the key refusals.
  Check(got == 1 || (got <= -1 && got >= RSA_KEY_EVEN_MODULUS));
  if (got != 1) return;
  const int blobSize = isPrivate ? RSA_PrivateKeyBlobSize(&key) : RSA_PublicKeyBlobSize(&key);
  std::vector<uint8_t> blob(static_cast<size_t>(blobSize));
  Check((isPrivate ? RSA_EncodePrivateKey(&key, blob.data()) : RSA_EncodePublicKey(&key, blob.data())) == blobSize);
  RSAKey again;
  RSA_ClearKey(&again);
  Check((isPrivate ? RSA_DecodePrivateKey(&again, blob.data(), long(blob.size()))
                   : RSA_DecodePublicKey(&again, blob.data(), long(blob.size()))) == 1);
  Check(SameRecord(key, again, isPrivate) && key.numPrimes == again.numPrimes);
  // A decoded key of modest size goes through the operations whatever its
  // values: the arithmetic must refuse what it cannot serve, not crash.
  if (BigInt_BitLength(&key.n) <= 512) {
    std::vector<uint8_t> out(size_t(RSA_ModulusBytes(&key)) + 1);
    const uint8_t message[3] = {1, 2, 3};
    const int k = RSA_ModulusBytes(&key);
    if (isPrivate) {
      int r = RSA_PrivateEncryptPKCS1(&key, out.data(), message, 3);
      Check(r == k || r == -1);
    }
    std::vector<uint8_t> ct(size_t(k), 0x01);
    int r = RSA_PublicDecryptPKCS1(&key, out.data(), ct.data(), k);
    Check(r == -1 || (r >= 0 && r <= k - 11));
  }
  RSA_ClearKey(&key);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Check(RSA_GenerateKey(&g_key, 1024, 65537) == 1);
  g_k = RSA_ModulusBytes(&g_key);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  std::vector<uint8_t> input(data + 1, data + size);  // exactly the input's bytes
  const uint8_t* in = input.data();
  const int n = int(input.size());
  // Outputs get k bytes and a guard byte that must survive.
  std::vector<uint8_t> out(size_t(g_k) + 1, 0xA5);
  switch (selector % 7) {
    case 0:
      DecodeAndReencode(in, input.size(), true);
      break;
    case 1:
      DecodeAndReencode(in, input.size(), false);
      break;
    case 2: {
      // Expected bytes, then a signature: the split comes from the second byte.
      const int split = n > 0 ? in[0] % (n + 1) : 0;
      const int r = RSA_VerifyPKCS1(&g_key, in + (n > 0 ? 1 : 0), split > 0 ? split - 1 : 0, in + split, n - split);
      Check(r == 1 || r == -1);
      break;
    }
    case 3: {
      const int r = RSA_PrivateDecryptPKCS1(&g_key, out.data(), in, n);
      Check(r >= -1 && r <= g_k - 11);
      break;
    }
    case 4: {
      const int r = RSA_PublicDecryptPKCS1(&g_key, out.data(), in, n);
      Check(r >= -1 && r <= g_k - 11);
      break;
    }
    case 5: {
      const int hash = selector >> 7;
      const int r = RSA_DecryptOAEP(&g_key, hash, out.data(), in, n, nullptr, 0);
      Check(r >= -3 && r <= g_k);
      break;
    }
    case 6: {
      const int hash = selector >> 7;
      const uint8_t mHash[20] = {0};
      const int r = RSA_VerifyPSS(&g_key, hash, mHash, hash ? 20 : 16, in, n, (selector >> 3) & 15);
      Check(r == 1 || r == -1 || r == -5);
      break;
    }
  }
  Check(out[size_t(g_k)] == 0xA5);
  return 0;
}
