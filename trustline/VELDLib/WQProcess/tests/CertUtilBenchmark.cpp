// The certificate accessor on a typical certificate (1,174 bytes: an RSA CA
// certificate with the usual extensions): one parse with its extension
// index, the subject and issuer as DN text, the serial number and both
// validity instants; beside OpenSSL's d2i_X509 with X509_NAME_oneline of
// both names, X509_get_serialNumber and ASN1_TIME_to_tm of both times.
// OpenSSL is linked into this program only, as the yardstick.
//
// The certificate is letsencryptx3.pem of python3-cryptography-vectors, or
// the PEM file that CERT_UTIL_BENCH_CERT names.
#include "PCertUtil.h"

#include "BenchCertificate.h"

#include <benchmark/benchmark.h>
#include <openssl/asn1.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

const std::vector<unsigned char>& certificate() {
  static const std::vector<unsigned char> der = benchcert::load("CERT_UTIL_BENCH_CERT");
  return der;
}

void BM_PCertUtil_ParseAndRead(benchmark::State& state) {
  if (certificate().empty()) {
    state.SkipWithError("no certificate: install python3-cryptography-vectors or set CERT_UTIL_BENCH_CERT");
    return;
  }
  const ByteString der(certificate().data(), static_cast<int>(certificate().size()));
  for (auto _ : state) {
    PCertUtil cert;
    if (cert.parseCertificate(der) != 0) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(cert.getSubjectDN().getBytes());
    benchmark::DoNotOptimize(cert.getIssuerDN().getBytes());
    benchmark::DoNotOptimize(cert.getSerialNo(false).getBytes());
    benchmark::DoNotOptimize(cert.getValidityNotBefore_value());
    benchmark::DoNotOptimize(cert.getValidityNotAfter_value());
  }
  state.SetLabel(std::to_string(der.getLength()) + " bytes");
}
BENCHMARK(BM_PCertUtil_ParseAndRead);

void BM_OpenSSL_d2i_X509AndRead(benchmark::State& state) {
  const std::vector<unsigned char>& der = certificate();
  if (der.empty()) {
    state.SkipWithError("no certificate");
    return;
  }
  char text[512];
  for (auto _ : state) {
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    benchmark::DoNotOptimize(X509_NAME_oneline(X509_get_subject_name(x), text, sizeof text));
    benchmark::DoNotOptimize(X509_NAME_oneline(X509_get_issuer_name(x), text, sizeof text));
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(X509_get_serialNumber(x)));
    struct tm before {};
    struct tm after {};
    ASN1_TIME_to_tm(X509_get0_notBefore(x), &before);
    ASN1_TIME_to_tm(X509_get0_notAfter(x), &after);
    benchmark::DoNotOptimize(timegm(&before));
    benchmark::DoNotOptimize(timegm(&after));
    X509_free(x);
  }
}
BENCHMARK(BM_OpenSSL_d2i_X509AndRead);

}  // namespace

BENCHMARK_MAIN();
