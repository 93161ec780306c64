// Signed data, enveloped data and certificates from outside: the parsers
// behind the information, recipient and verification calls.
// Below 10,000 inputs a second (about 2,600 on a quiet machine): each input
// goes through the core's signed-data, enveloped-data and certificate parsers
// and their checks.
#include "VXTCore.h"

#include <cstddef>
#include <cstdint>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = QXInit(nullptr) == 0;
  if (!ready || size == 0 || size > INT_MAX) return 0;
  const int n = static_cast<int>(size);
  CertFullInfo info;
  QXGetCertFullInfoFromCert(1, data, n, &info);
  QXGetCertFullInfoFromCert(2, data, n, &info);
  QXGetCertFullInfoFromSignedData(1, data, n, &info);
  int count = 0;
  if (QXGetSignerInfosFromSignedData(1, data, n, nullptr, &count) == 0 && count > 0 && count < 64) {
    SignerInfoRecord recs[64];
    QXGetSignerInfosFromSignedData(1, data, n, recs, &count);
  }
  int len = 0;
  if (QXGetDNsFromEnvelopedData(1, data, n, nullptr, &len) == 0 && len > 0 && len < 65536) {
    static char text[65536];
    QXGetDNsFromEnvelopedData(1, data, n, text, &len);
  }
  QXContext ctx;
  QXSetDefaultContext(&ctx, QX_CONTEXT_VERIFY);
  unsigned char* out = nullptr;
  int out_len = 0;
  if (QXVerifyContext(&ctx, 0, 1, data, n, data, n, &out, &out_len) == 0) QXFree(out);
  QXVerifyCert(1, data, n, nullptr, 0, 0, 1);
  unsigned char decoded[4096];
  int dlen = sizeof decoded;
  QXBase64Decode(reinterpret_cast<const char*>(data), n, decoded, &dlen);
  return 0;
}
