// Password-based key derivation at the iteration count OpenSSL writes by
// default (2,048): opening a PKCS#8 EncryptedPrivateKeyInfo (PBES2, PBKDF2
// over HMAC-SHA1, Triple-DES CBC) and deriving 24 octets the PKCS#12 way
// (SHA-1), ours beside OpenSSL's PKCS8_decrypt and PKCS12_key_gen_asc over
// the same inputs; and PBKDF2-HMAC-SHA1 alone (PPKCS8::PBKDF2 beside
// PKCS5_PBKDF2_HMAC) at 2,048 and 1,000,000 iterations for 16, 20, 32 and
// 40 octets (20 and 40 are whole SHA-1 blocks). OpenSSL is linked into this
// program only, as the yardstick.
#include "PPKCS12.h"
#include "PPKCS8.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kIterations = 2048;
constexpr char kPassword[] = "derivation bench";
const unsigned char kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};

const Bytes& encryptedKey() {
  static const Bytes der = [] {
    EVP_PKEY* key = EVP_EC_gen("prime256v1");
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    X509_ALGOR* pbe = PKCS5_pbe2_set_iv(EVP_des_ede3_cbc(), kIterations, nullptr, 8, nullptr, NID_hmacWithSHA1);
    X509_SIG* sig = PKCS8_set0_pbe(kPassword, -1, info, pbe);
    if (!sig) std::abort();
    const int n = i2d_X509_SIG(sig, nullptr);
    Bytes out(static_cast<size_t>(n));
    unsigned char* p = out.data();
    i2d_X509_SIG(sig, &p);
    X509_SIG_free(sig);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
    return out;
  }();
  return der;
}

void BM_Pkcs8Pbes2Open(benchmark::State& state) {
  const ByteString der(encryptedKey().data(), static_cast<int>(encryptedKey().size()));
  for (auto _ : state) {
    PPKCS8 pkcs8;
    pkcs8.setPassword(kPassword);
    ByteString info;
    if (pkcs8.getPrivateKeyInfo(der, info) != 0) state.SkipWithError("getPrivateKeyInfo failed");
  }
}

void BM_Pkcs8Pbes2Open_OpenSSL(benchmark::State& state) {
  const unsigned char* p = encryptedKey().data();
  X509_SIG* sig = d2i_X509_SIG(nullptr, &p, static_cast<long>(encryptedKey().size()));
  for (auto _ : state) {
    PKCS8_PRIV_KEY_INFO* info = PKCS8_decrypt(sig, kPassword, -1);
    if (!info) state.SkipWithError("PKCS8_decrypt failed");
    PKCS8_PRIV_KEY_INFO_free(info);
  }
  X509_SIG_free(sig);
}

// PPKCS8's PBKDF2 alone, for a key of the asked length and no IV.
class Pbkdf2Alone : public PPKCS8 {
 public:
  Pbkdf2Alone(int iterations, int octets) {
    setPassword(kPassword);
    m_bsSalt = ByteString(kSalt, sizeof kSalt);
    m_nIterationCount = iterations;
    m_nKeyLen = octets;
    m_nIVLen = 0;
    m_nHashLen = 20;
  }
  bool derive() {
    m_bsIV.clear();
    return PBKDF2() == 0 && m_bsDerivedKey.getLength() == m_nKeyLen;
  }
};

void BM_Pbkdf2HmacSha1(benchmark::State& state) {
  Pbkdf2Alone pbkdf2(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    if (!pbkdf2.derive()) state.SkipWithError("PBKDF2 failed");
  }
}

void BM_Pbkdf2HmacSha1_OpenSSL(benchmark::State& state) {
  unsigned char key[64];
  const int iterations = static_cast<int>(state.range(0));
  const int octets = static_cast<int>(state.range(1));
  for (auto _ : state) {
    if (!PKCS5_PBKDF2_HMAC(kPassword, -1, kSalt, sizeof kSalt, iterations, EVP_sha1(), octets, key))
      state.SkipWithError("PKCS5_PBKDF2_HMAC failed");
    benchmark::DoNotOptimize(key);
  }
}

void BM_Pkcs12KeyGen(benchmark::State& state) {
  const ByteString password(kPassword);
  const ByteString salt(kSalt, sizeof kSalt);
  for (auto _ : state) {
    PPKCS12 pkcs12;
    ByteString key;
    if (pkcs12.keyGenAsc(password, salt, 1, kIterations, 24, key) != 0) state.SkipWithError("keyGenAsc failed");
  }
}

void BM_Pkcs12KeyGen_OpenSSL(benchmark::State& state) {
  unsigned char key[24];
  for (auto _ : state) {
    if (!PKCS12_key_gen_asc(kPassword, -1, const_cast<unsigned char*>(kSalt), sizeof kSalt, 1, kIterations,
                            sizeof key, key, EVP_sha1()))
      state.SkipWithError("PKCS12_key_gen_asc failed");
  }
}

}  // namespace

BENCHMARK(BM_Pkcs8Pbes2Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pkcs8Pbes2Open_OpenSSL)->Unit(benchmark::kMicrosecond);
// Each size beside OpenSSL's, so that both run in the same stretch of a
// run on a loaded machine.
const bool kPbkdf2Rows = [] {
  for (int iterations : {kIterations, 1000000}) {
    for (int octets : {16, 20, 32, 40}) {
      benchmark::RegisterBenchmark("BM_Pbkdf2HmacSha1", BM_Pbkdf2HmacSha1)
          ->ArgNames({"iterations", "octets"})
          ->Args({iterations, octets})
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark("BM_Pbkdf2HmacSha1_OpenSSL", BM_Pbkdf2HmacSha1_OpenSSL)
          ->ArgNames({"iterations", "octets"})
          ->Args({iterations, octets})
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();
BENCHMARK(BM_Pkcs12KeyGen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pkcs12KeyGen_OpenSSL)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
