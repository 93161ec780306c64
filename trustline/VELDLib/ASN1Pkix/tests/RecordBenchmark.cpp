// Decoding a typical certificate (1,174 bytes: an RSA CA certificate with
// the usual extensions) and reading its subject, issuer, serial number and
// validity, beside OpenSSL's d2i_X509 with the same getters. OpenSSL is
// linked into this program only, as the yardstick.
//
// The certificate is letsencryptx3.pem of python3-cryptography-vectors, or
// the PEM file that RECORD_BENCH_CERT names.
#include "RAttributeTypeAndValue.h"
#include "RCertificate.h"
#include "RRelativeDistinguishedName.h"

#include "BenchCertificate.h"

#include <benchmark/benchmark.h>
#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The function-local static loads the file once, on first call, and every benchmark shares those
// bytes; an empty vector means no certificate was found.
const std::vector<unsigned char>& certificate() {
  static const std::vector<unsigned char> der = benchcert::load("RECORD_BENCH_CERT");
  return der;
}

bool haveCertificate(benchmark::State& state) {
  if (certificate().empty()) {
    state.SkipWithError("no certificate: install python3-cryptography-vectors or set RECORD_BENCH_CERT");
    return false;
  }
  state.SetLabel(std::to_string(certificate().size()) + " bytes");
  return true;
}

// ASN1_TIME_to_tm fills the fields in UTC and timegm turns them into seconds since 1970 without
// the local zone, giving a 64-bit instant like the records' getNotBefore and getNotAfter.
int64_t openSslTime(const ASN1_TIME* t) {
  struct tm tm {};
  ASN1_TIME_to_tm(t, &tm);
  return static_cast<int64_t>(timegm(&tm));
}

// Decode, then the subject and issuer names, the serial number's octets and
// the two instants of the validity.
void BM_Records_DecodeAndRead(benchmark::State& state) {
  if (!haveCertificate(state)) return;
  // Built once outside the loop, so the timing covers only decoding and reading.
  const ByteString der(certificate().data(), static_cast<int>(certificate().size()));
  for (auto _ : state) {
    // The constructor decodes, so each iteration pays for a full decode of the certificate.
    RCertificate cert(der);
    RTBSCertificate& tbs = cert.getTBSCertificate();
    benchmark::DoNotOptimize(&tbs.getSubject());
    benchmark::DoNotOptimize(&tbs.getIssuer());
    // false drops a leading sign octet, so "ff7f" would read back as "7f".
    benchmark::DoNotOptimize(tbs.getSerialNumberByteString(false).getBytes());
    benchmark::DoNotOptimize(tbs.getValidity().getNotBefore());
    benchmark::DoNotOptimize(tbs.getValidity().getNotAfter());
    if (cert.getError() != 0) state.SkipWithError("decode failed");
  }
  // For example, 1,000 iterations of the 1,174-byte certificate count 1,174,000 bytes, from which
  // the report derives a throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * der.getLength());
}
BENCHMARK(BM_Records_DecodeAndRead);

void BM_OpenSSL_d2i_X509AndRead(benchmark::State& state) {
  if (!haveCertificate(state)) return;
  const std::vector<unsigned char>& der = certificate();
  for (auto _ : state) {
    // d2i_X509 moves the pointer it is given past what it read, so p starts at the first byte
    // again on each iteration.
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    benchmark::DoNotOptimize(X509_get_subject_name(x));
    benchmark::DoNotOptimize(X509_get_issuer_name(x));
    const ASN1_INTEGER* serial = X509_get0_serialNumber(x);
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(serial));
    benchmark::DoNotOptimize(openSslTime(X509_get0_notBefore(x)));
    benchmark::DoNotOptimize(openSslTime(X509_get0_notAfter(x)));
    // Freed inside the loop, so the release of the structure is timed just as the record's
    // destruction at the end of each loop body is.
    X509_free(x);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(der.size()));
}
BENCHMARK(BM_OpenSSL_d2i_X509AndRead);

// The same, also walking every attribute of both names: its type as
// dotted or blank-separated text and its value.
void readNameRecords(RRDNSequence& name) {
  for (int i = 0; i < name.getCount(); ++i) {
    // Each RDN, and each attribute in it, is built from its element, so decoding these inner
    // records is part of the measured work.
    RRelativeDistinguishedName rdn(name.get(i));
    for (int j = 0; j < rdn.getCount(); ++j) {
      RAttributeTypeAndValue atv(rdn.get(j));
      benchmark::DoNotOptimize(atv.getType().getBytes());
      benchmark::DoNotOptimize(atv.getValue().getBytes());
    }
  }
}

void BM_Records_DecodeAndReadNames(benchmark::State& state) {
  if (!haveCertificate(state)) return;
  const ByteString der(certificate().data(), static_cast<int>(certificate().size()));
  for (auto _ : state) {
    RCertificate cert(der);
    RTBSCertificate& tbs = cert.getTBSCertificate();
    readNameRecords(tbs.getSubject());
    readNameRecords(tbs.getIssuer());
    benchmark::DoNotOptimize(tbs.getSerialNumberByteString(false).getBytes());
    benchmark::DoNotOptimize(tbs.getValidity().getNotBefore());
    benchmark::DoNotOptimize(tbs.getValidity().getNotAfter());
  }
}
BENCHMARK(BM_Records_DecodeAndReadNames);

void readNameOpenSsl(const X509_NAME* name) {
  // OBJ_obj2txt with its last argument 1 writes the numeric dotted form, truncated to fit the
  // 128-byte buffer.
  char text[128];
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
    benchmark::DoNotOptimize(OBJ_obj2txt(text, sizeof text, X509_NAME_ENTRY_get_object(e), 1));
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(X509_NAME_ENTRY_get_data(e)));
  }
}

void BM_OpenSSL_d2i_X509AndReadNames(benchmark::State& state) {
  if (!haveCertificate(state)) return;
  const std::vector<unsigned char>& der = certificate();
  for (auto _ : state) {
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    readNameOpenSsl(X509_get_subject_name(x));
    readNameOpenSsl(X509_get_issuer_name(x));
    benchmark::DoNotOptimize(ASN1_STRING_get0_data(X509_get0_serialNumber(x)));
    benchmark::DoNotOptimize(openSslTime(X509_get0_notBefore(x)));
    benchmark::DoNotOptimize(openSslTime(X509_get0_notAfter(x)));
    X509_free(x);
  }
}
BENCHMARK(BM_OpenSSL_d2i_X509AndReadNames);

}  // namespace

// Defines main, which runs the four registered benchmarks.
BENCHMARK_MAIN();
