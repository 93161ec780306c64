// Signed data, enveloped data and certificates from outside, through the
// government library's parsers.
// Below 10,000 inputs a second (about 2,400 on a quiet machine): each input
// goes through a library context of its own and four parsers, signature checks
// and envelope opening included.
#include "gpkiapi.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > INT_MAX) return 0;
  void* ctx = nullptr;
  if (GPKI_API_Init(&ctx, ".") != 0) return 0;
  BINSTR in, a, b, c;
  GPKI_BINSTR_Create(&in);
  GPKI_BINSTR_Create(&a);
  GPKI_BINSTR_Create(&b);
  GPKI_BINSTR_Create(&c);
  GPKI_BINSTR_SetData(data, static_cast<int>(size), &in);
  GPKI_SIGNED_INFO info;
  GPKI_CMS_ProcessSignedData(ctx, &in, &a, &b, &info);
  GPKI_CERT_AddTrustedCert(ctx, &in);
  GPKI_CERT_Verify(ctx, &in, 1, nullptr, nullptr, 0, nullptr, nullptr);
  GPKI_CMS_ProcessEnvelopedData(ctx, &in, &in, &in, &c);
  GPKI_BINSTR_Delete(&in);
  GPKI_BINSTR_Delete(&a);
  GPKI_BINSTR_Delete(&b);
  GPKI_BINSTR_Delete(&c);
  GPKI_API_Finish(&ctx);
  return 0;
}
