// Opening a key-transport EnvelopedData of 1 KB of content (RSA-2048,
// PKCS#1 v1.5, Triple-DES CBC) made by OpenSSL's CMS_encrypt: our
// setRecipientIdentifier, parseEnvelopedData and getContent beside
// OpenSSL's d2i_CMS_ContentInfo and CMS_decrypt over the same bytes, with
// the same key and certificate. OpenSSL is linked into this program only,
// as the yardstick.
#include "PEnvelopedDataProcess.h"

#include <benchmark/benchmark.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Shared by both benchmarks: the RSA key and certificate as OpenSSL objects for CMS_decrypt, their
// DER forms for the library, the CMS_encrypt output and the 1024-byte plaintext it must open to.
struct Fixture {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  Bytes keyDer, certDer, message, content;
};

// Two-pass i2d encoding: the call with a null output only returns the length, the second writes
// into the buffer; a non-positive length aborts the program. The i2d call advances its pointer, so
// a copy of out.data() is passed, not the vector's own pointer.
template <class T, class F>
Bytes der(T* object, F encode) {
  const int n = encode(object, nullptr);
  if (n <= 0) std::abort();
  Bytes out(static_cast<size_t>(n));
  unsigned char* p = out.data();
  encode(object, &p);
  return out;
}

const Fixture& fixture() {
  // The static local runs the lambda once on the first call, so key generation and encryption
  // happen outside every timed loop and both benchmarks open the very same bytes.
  static const Fixture f = [] {
    Fixture x;
    x.key = EVP_RSA_gen(2048);
    x.cert = X509_new();
    // A self-signed certificate: the subject is reused as issuer, validity runs from now for 86400
    // seconds, and it is signed with the key it carries, so this certificate and key form one
    // recipient.
    ASN1_INTEGER_set(X509_get_serialNumber(x.cert), 0x1234);
    X509_NAME* name = X509_get_subject_name(x.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("bench"), -1, -1, 0);
    X509_set_issuer_name(x.cert, name);
    X509_gmtime_adj(X509_getm_notBefore(x.cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(x.cert), 86400);
    X509_set_pubkey(x.cert, x.key);
    if (X509_sign(x.cert, x.key, EVP_sha256()) <= 0) std::abort();
    // The private key goes to the library as PKCS#8 DER, the form setRecipientIdentifier is given
    // here.
    PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY2PKCS8(x.key);
    x.keyDer = der(p8, i2d_PKCS8_PRIV_KEY_INFO);
    PKCS8_PRIV_KEY_INFO_free(p8);
    x.certDer = der(x.cert, i2d_X509);
    x.content.assign(1024, 0);
    // Byte i holds i*7 truncated to 8 bits: i=37 gives 259, stored as 3.
    for (size_t i = 0; i < x.content.size(); ++i) x.content[i] = static_cast<unsigned char>(i * 7);
    STACK_OF(X509)* recipients = sk_X509_new_null();
    sk_X509_push(recipients, x.cert);
    BIO* in = BIO_new_mem_buf(x.content.data(), static_cast<int>(x.content.size()));
    // CMS_BINARY keeps the content bytes untranslated, so the decrypted output must match them
    // byte for byte.
    CMS_ContentInfo* cms = CMS_encrypt(recipients, in, EVP_des_ede3_cbc(), CMS_BINARY);
    if (cms == nullptr) std::abort();
    x.message = der(cms, i2d_CMS_ContentInfo);
    CMS_ContentInfo_free(cms);
    BIO_free(in);
    sk_X509_free(recipients);
    return x;
  }();
  return f;
}

ByteString bs(const Bytes& b) { return ByteString(b.data(), static_cast<int>(b.size())); }

void BM_Trustline_OpenEnvelopedData(benchmark::State& state) {
  const Fixture& f = fixture();
  // The ByteString conversions happen once, outside the loop, so only opening is timed.
  const ByteString message = bs(f.message), cert = bs(f.certDer), key = bs(f.keyDer);
  for (auto _ : state) {
    // A fresh opener each iteration, so every timed pass includes key setup, parsing, the RSA
    // decryption and the content decryption.
    PEnvelopedDataProcess opener;
    ByteString out;
    // Any nonzero return or a length other than the 1024 plaintext bytes marks the run failed and
    // leaves the loop.
    if (opener.setRecipientIdentifier(cert, key) != 0 || opener.parseEnvelopedData(message) != 0 ||
        opener.getContent(out) != 0 || out.getLength() != 1024) {
      state.SkipWithError("open failed");
      break;
    }
    // Keeps the compiler from discarding the decrypted content as unused.
    benchmark::DoNotOptimize(out.getBytes());
  }
}
BENCHMARK(BM_Trustline_OpenEnvelopedData)->Unit(benchmark::kMicrosecond);

void BM_OpenSSL_CMS_decrypt(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    // d2i advances the pointer past what it read, so it is reset to the start each iteration.
    const unsigned char* p = f.message.data();
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(f.message.size()));
    BIO* out = BIO_new(BIO_s_mem());
    if (cms == nullptr || CMS_decrypt(cms, f.key, f.cert, nullptr, out, CMS_BINARY) != 1 ||
        BIO_ctrl_pending(out) != 1024) {
      state.SkipWithError("CMS_decrypt failed");
    }
    // Both objects are freed inside the loop, so their teardown is part of OpenSSL's timed cost.
    BIO_free(out);
    CMS_ContentInfo_free(cms);
  }
}
BENCHMARK(BM_OpenSSL_CMS_decrypt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
