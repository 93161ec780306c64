// Parsing, without verification, a SignedData of about 1 KB of content, one
// signer and two certificates (the fixture script's bench.p7, signed by
// openssl cms), beside OpenSSL's d2i_CMS_ContentInfo with
// CMS_get0_SignerInfos and CMS_get1_certs over the same bytes. OpenSSL is
// linked into this program only, as the yardstick.
#include "PSignedDataProcess.h"

#include <benchmark/benchmark.h>
#include <openssl/cms.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::vector<unsigned char>& message() {
  static const std::vector<unsigned char> der = [] {
    const char* folder = std::getenv("SIGNED_DATA_FIXTURES");
    const std::string path = std::string(folder != nullptr ? folder : SIGNED_DATA_FIXTURES) + "/bench.p7";
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) std::abort();
    return bytes;
  }();
  return der;
}

void BM_Trustline_ParseSignedData(benchmark::State& state) {
  const ByteString der(message().data(), static_cast<int>(message().size()));
  for (auto _ : state) {
    PSignedDataProcess p;
    if (p.parseSignedData(der, 0) != 0 || p.getSignerInfoCnt() != 1) state.SkipWithError("parse failed");
    ByteString certs;
    p.getCerts(certs);
    benchmark::DoNotOptimize(certs.getLength());
  }
}
BENCHMARK(BM_Trustline_ParseSignedData);

void BM_OpenSSL_ParseSignedData(benchmark::State& state) {
  const std::vector<unsigned char>& der = message();
  for (auto _ : state) {
    const unsigned char* p = der.data();
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size()));
    if (cms == nullptr || sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms)) != 1) state.SkipWithError("d2i failed");
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    benchmark::DoNotOptimize(sk_X509_num(certs));
    sk_X509_pop_free(certs, X509_free);
    CMS_ContentInfo_free(cms);
  }
}
BENCHMARK(BM_OpenSSL_ParseSignedData);

}  // namespace

BENCHMARK_MAIN();
