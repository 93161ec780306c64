// Decoding a 3 KB SignedData (one RSA certificate, one signer with signed
// attributes, 1.5 KB of content) and reading its members, beside OpenSSL's
// d2i_CMS_ContentInfo with the same getters. OpenSSL is linked into this
// program only: it makes the message at start-up (a throwaway key and
// self-signed certificate, CMS_sign) and is the yardstick.
#include "RCertificateChoices.h"
#include "RContentInfo.h"
#include "RSignedData.h"

#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace {

// Builds the test message with OpenSSL from a fresh 2048-bit RSA key and a self-signed X.509 v3
// certificate. It returns an empty vector when the key, the certificate or CMS_sign fails, and
// haveMessage turns that into a skipped benchmark.
std::vector<unsigned char> makeSignedData() {
  std::vector<unsigned char> out;
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  if (key == nullptr || cert == nullptr) return out;
  // X.509 versions count from zero, so the value 2 is v3.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 4242);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  // The certificate is valid from now for 365 days of 86,400 seconds each.
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * 365);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("KR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Trustline Bench"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("bench signer"), -1,
                             -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, key);
  X509_sign(cert, key, EVP_sha256());
  const std::string content(1500, 'x');
  BIO* in = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  // There are no extra certificates. CMS_BINARY keeps the 1,500 bytes unchanged, and without
  // CMS_DETACHED the content travels inside the message, so both benchmarks can read it back.
  CMS_ContentInfo* cms = CMS_sign(cert, key, nullptr, in, CMS_BINARY);
  if (cms != nullptr) {
    // With a null output pointer the call only reports the encoded length. The second call writes
    // into the sized buffer and advances p.
    const int n = i2d_CMS_ContentInfo(cms, nullptr);
    out.resize(static_cast<size_t>(n));
    unsigned char* p = out.data();
    i2d_CMS_ContentInfo(cms, &p);
    CMS_ContentInfo_free(cms);
  }
  BIO_free(in);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

// The function-local static makes the message once, on first use, so both benchmarks decode the
// very same bytes and key generation is never timed.
const std::vector<unsigned char>& message() {
  static const std::vector<unsigned char> der = makeSignedData();
  return der;
}

// Each benchmark calls this before its loop and labels the run with the message size.
bool haveMessage(benchmark::State& state) {
  if (message().empty()) {
    state.SkipWithError("openssl could not make the message");
    return false;
  }
  state.SetLabel(std::to_string(message().size()) + " bytes");
  return true;
}

// Decode, then the content type, the content, the certificate, and the
// signer's identifier, digest algorithm, signed attributes and signature.
void BM_Records_SignedDataDecodeAndRead(benchmark::State& state) {
  if (!haveMessage(state)) return;
  // The copy into a ByteString happens once, outside the timed loop.
  const ByteString der(message().data(), static_cast<int>(message().size()));
  for (auto _ : state) {
    // Every iteration decodes from scratch: the ContentInfo, its content as SignedData, then the
    // first certificate and the first signer.
    RContentInfo info(der);
    benchmark::DoNotOptimize(info.getContentType().getBytes());
    RSignedData data(info.getContent());
    benchmark::DoNotOptimize(data.getEncapContentInfo().getContent().getBytes());
    RCertificateSet& certs = data.getCertificates();
    RCertificateChoices choice(certs.getCertificateChoices(0));
    RCertificate cert(choice.getCertificate());
    // DoNotOptimize keeps each getter's result alive so the compiler cannot drop the calls.
    benchmark::DoNotOptimize(&cert.getTBSCertificate());
    RSignerInfo signer(data.getSignerInfos().getSignerInfo(0));
    benchmark::DoNotOptimize(signer.getSid().getIssuerAndSerialNumber().getSerialNumber().getBytes());
    benchmark::DoNotOptimize(signer.getDigestAlgorithm().getAlgorithm().getBytes());
    benchmark::DoNotOptimize(signer.getSignedAttrs().getCount());
    benchmark::DoNotOptimize(signer.getSignature().getBytes());
    // Error codes are checked after all reads. A nonzero code marks the run failed instead of
    // reporting a time for a partial decode.
    if (data.getError() != 0 || signer.getError() != 0 || cert.getError() != 0) state.SkipWithError("decode failed");
  }
  // Reports throughput as iterations times message length in bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * der.getLength());
}
BENCHMARK(BM_Records_SignedDataDecodeAndRead);

void BM_OpenSSL_d2i_CMS_ContentInfoAndRead(benchmark::State& state) {
  if (!haveMessage(state)) return;
  const std::vector<unsigned char>& der = message();
  char text[80];
  for (auto _ : state) {
    // d2i advances p past what it read, so p is reset on every iteration.
    const unsigned char* p = der.data();
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size()));
    benchmark::DoNotOptimize(OBJ_obj2txt(text, sizeof text, CMS_get0_type(cms), 1));
    ASN1_OCTET_STRING** content = CMS_get0_content(cms);
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(*content));
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    benchmark::DoNotOptimize(X509_get_subject_name(sk_X509_value(certs, 0)));
    sk_X509_pop_free(certs, X509_free);
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
    ASN1_OCTET_STRING* keyid = nullptr;
    X509_NAME* issuer = nullptr;
    ASN1_INTEGER* serial = nullptr;
    CMS_SignerInfo_get0_signer_id(si, &keyid, &issuer, &serial);
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(serial));
    X509_ALGOR* digest = nullptr;
    X509_ALGOR* signature = nullptr;
    // Only the digest and signature algorithms are asked for; the other outputs are passed as
    // null.
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digest, &signature);
    benchmark::DoNotOptimize(OBJ_obj2txt(text, sizeof text, digest->algorithm, 1));
    benchmark::DoNotOptimize(CMS_signed_get_attr_count(si));
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(CMS_SignerInfo_get0_signature(si)));
    CMS_ContentInfo_free(cms);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(der.size()));
}
BENCHMARK(BM_OpenSSL_d2i_CMS_ContentInfoAndRead);

}  // namespace

BENCHMARK_MAIN();
