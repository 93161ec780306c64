// Reading a CRL of 10,000 entries (each with a reason code) and answering
// 1,000 revocation questions (half of them for revoked serials), beside
// OpenSSL's d2i_X509_CRL and X509_CRL_get0_by_serial over the same bytes.
// OpenSSL is linked into this program only, as the yardstick.
#include "PCertListProcess.h"

#include <benchmark/benchmark.h>
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace {

// Each entry comes to 36 octets (a 5-octet serial INTEGER, the 15-octet UTCTime and the 14-octet
// reason extension, inside a 2-octet SEQUENCE header), so 10,000 entries make 360,000 octets of
// entries. That is past 0xFFFF, so tlv() writes the list and the outer SEQUENCEs with the
// three-octet 0x83 length form.
constexpr int kEntries = 10000;
// Must stay even. The even questions are the hits, so exactly kQuestions / 2 of them are revoked,
// and both benchmarks check their count against that.
constexpr int kQuestions = 1000;

using Bytes = std::vector<unsigned char>;

// Writes a DER element with a definite length: one octet below 0x80, otherwise 0x81, 0x82 or 0x83
// followed by that many big-endian length octets. For example, 300 content octets give the header
// 0x82 0x01 0x2c. The branches cover contents up to 0xFFFFFF octets.
Bytes tlv(unsigned char tag, const Bytes& content) {
  Bytes out{tag};
  const size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<unsigned char>(n));
  } else if (n < 0x100) {
    out.insert(out.end(), {0x81, static_cast<unsigned char>(n)});
  } else if (n < 0x10000) {
    out.insert(out.end(), {0x82, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
  } else {
    out.insert(out.end(), {0x83, static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
                           static_cast<unsigned char>(n)});
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// Serial i of the list: three octets, the first kept below 0x80.
Bytes serial(int i) {
  // Serials step by 7 from 0x100000, so the last one is 0x100000 + 9999 * 7 = 0x111169. Its first
  // octet stays at 0x10 or 0x11, so no sign octet is needed. Adding 1 to the last octet never
  // lands on another serial of the list.
  const unsigned v = 0x100000u + static_cast<unsigned>(i) * 7u;
  return {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// The CRL is built once in a function-local static. Both benchmarks therefore read identical
// bytes, and building them is never inside a timed loop.
const Bytes& crlDer() {
  static const Bytes der = [] {
    // The same AlgorithmIdentifier is placed in the TBSCertList and in the outer
    // signatureAlgorithm, so the two fields compare equal.
    const Bytes alg = tlv(0x30, cat({tlv(0x06, {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x0b}), tlv(0x05, {})}));
    const Bytes name = tlv(0x30, tlv(0x31, tlv(0x30, cat({tlv(0x06, {0x55, 0x04, 0x03}), tlv(0x13, text("bench"))}))));
    const Bytes thisUpdate = tlv(0x17, text("200101000000Z"));
    const Bytes nextUpdate = tlv(0x17, text("300101000000Z"));
    // This is a one-element entry-extensions SEQUENCE holding the reason code, ENUMERATED 1. Every
    // entry shares it.
    const Bytes reason = tlv(0x30, tlv(0x30, cat({tlv(0x06, {0x55, 0x1d, 0x15}), tlv(0x04, tlv(0x0a, {0x01}))})));
    Bytes entries;
    for (int i = 0; i < kEntries; ++i) {
      // Each revocation date is the list's thisUpdate, so no entry is dated after thisUpdate.
      const Bytes one = tlv(0x30, cat({tlv(0x02, serial(i)), thisUpdate, reason}));
      entries.insert(entries.end(), one.begin(), one.end());
    }
    const Bytes number = tlv(0x30, cat({tlv(0x06, {0x55, 0x1d, 0x14}), tlv(0x04, tlv(0x02, {0x05}))}));
    // INTEGER 1 marks version 2, which is needed before the [0] extensions can carry the CRL
    // number.
    const Bytes tbs = tlv(0x30, cat({tlv(0x02, {0x01}), alg, name, thisUpdate, nextUpdate, tlv(0x30, entries),
                                     tlv(0xa0, tlv(0x30, number))}));
    // The signature BIT STRING is three fixed octets. Neither benchmark passes an issuer, so
    // neither checks it.
    return tlv(0x30, cat({tbs, alg, tlv(0x03, {0x00, 0x01, 0x02})}));
  }();
  return der;
}

// Every other question asks for a serial of the list, the rest for one
// between them.
Bytes question(int q) {
  // 37 shares no factor with 10,000, so q * 37 % kEntries gives 1,000 distinct indices spread over
  // the whole list. For example, q = 3 picks entry 111.
  const int i = (q * 37) % kEntries;
  Bytes s = serial(i);
  // Odd questions get their last octet raised by one, which is a serial absent from the list.
  if (q % 2 == 1) s.back() = static_cast<unsigned char>(s.back() + 1);
  return s;
}

void BM_Trustline_ParseAndLookUp(benchmark::State& state) {
  // The DER and the questions are converted before the timed loop, so only parsing and look-ups
  // are measured.
  const ByteString der(crlDer().data(), static_cast<int>(crlDer().size()));
  std::vector<ByteString> questions;
  for (int q = 0; q < kQuestions; ++q) {
    const Bytes s = question(q);
    questions.emplace_back(s.data(), static_cast<int>(s.size()));
  }
  for (auto _ : state) {
    // A new object each iteration puts the full parse inside the measurement, not only the
    // look-ups.
    PCertListProcess crl;
    if (crl.parseCertList(der, nullptr, nullptr) != 0) {
      state.SkipWithError("parse failed");
      return;
    }
    int found = 0;
    for (const ByteString& s : questions) {
      bool revoked = false;
      crl.isRevoked(s, revoked, nullptr);
      found += revoked ? 1 : 0;
    }
    // Anything but 500 hits means the parse or the look-up went wrong, and a timing of wrong
    // answers is worthless.
    if (found != kQuestions / 2) state.SkipWithError("wrong answers");
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(std::to_string(crlDer().size()) + " bytes");
}
BENCHMARK(BM_Trustline_ParseAndLookUp)->Unit(benchmark::kMillisecond);

void BM_OpenSSL_ParseAndLookUp(benchmark::State& state) {
  std::vector<ASN1_INTEGER*> questions;
  for (int q = 0; q < kQuestions; ++q) {
    const Bytes s = question(q);
    // BN_bin2bn reads the octets as an unsigned big-endian number, matching how serial() writes
    // them. The conversion happens once, outside the timed loop.
    BIGNUM* bn = BN_bin2bn(s.data(), static_cast<int>(s.size()), nullptr);
    questions.push_back(BN_to_ASN1_INTEGER(bn, nullptr));
    BN_free(bn);
  }
  for (auto _ : state) {
    const unsigned char* p = crlDer().data();
    // d2i_X509_CRL advances p past what it read, so p is set back to the start on every iteration.
    X509_CRL* crl = d2i_X509_CRL(nullptr, &p, static_cast<long>(crlDer().size()));
    if (crl == nullptr) {
      state.SkipWithError("d2i_X509_CRL failed");
      break;
    }
    int found = 0;
    for (ASN1_INTEGER* s : questions) {
      X509_REVOKED* entry = nullptr;
      found += X509_CRL_get0_by_serial(crl, &entry, s) == 1 ? 1 : 0;
    }
    // The CRL is freed before the answer check, so a skipped run does not leak it.
    X509_CRL_free(crl);
    if (found != kQuestions / 2) state.SkipWithError("wrong answers");
    benchmark::DoNotOptimize(found);
  }
  // The ASN1_INTEGERs made before the loop are freed only after all iterations.
  for (ASN1_INTEGER* s : questions) ASN1_INTEGER_free(s);
}
BENCHMARK(BM_OpenSSL_ParseAndLookUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
