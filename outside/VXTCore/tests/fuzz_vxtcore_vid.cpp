// The identity data of a certificate: the IdentifyData encoding on its own
// (first byte 0) or a whole certificate (anything else), and the check of a
// VID found there.
// Below 10,000 inputs a second (about 440 in a minute's run on a quiet
// machine, 12,000 with a 1 MB quarantine): each certificate is decoded by
// OpenSSL, whose many small allocations fill AddressSanitizer's quarantine,
// so that every input touches fresh pages.
#include "internal/Vid.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vxtcore::Vid vid;
  int rc;
  if (data[0] == 0) {
    rc = vxtcore::ParseIdentifyData(data + 1, size - 1, vid);
  } else {
    const unsigned char* p = data + 1;
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(size - 1));
    if (!cert) return 0;
    rc = vxtcore::FindVid(cert, vid);
    X509_free(cert);
  }
  if (rc == 0) {
    static const pki::Bytes kR(20, 0x5A);
    const int checked = vxtcore::CheckVid(vid, "9001011234567", kR);
    if (checked != 0 && checked != QX_ERR_VID && checked != QX_ERR_ALGORITHM) __builtin_trap();
  }
  return 0;
}
