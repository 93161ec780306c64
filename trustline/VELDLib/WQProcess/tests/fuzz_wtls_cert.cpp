// Feeds arbitrary bytes to the WTLS certificate reader: the read must never
// crash or reach past the input, a certificate that reads has a signed part
// that is exactly its bytes before the signature, and its key comes out in
// both forms (the WTLS form of a key that read is read back as the same
// key).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "WCertUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1600) return 0;
  const ByteString input(data, static_cast<int>(size));
  WCertUtil cert;
  if (cert.parseWTLSCertificate(input) != 0) return 0;
  ByteString tbs, signature, key, wtlsKey;
  cert.getTBSCertificate(tbs);
  cert.getSignature(signature);
  if (tbs.getLength() + signature.getLength() + 2 != static_cast<int>(size)) abort();
  if (std::memcmp(tbs.getBytes(), data, static_cast<size_t>(tbs.getLength())) != 0) abort();
  cert.getPublicKeyInfo(key, 0);
  cert.checkSignature(key);
  if (cert.getPublicKeyInfo(wtlsKey, 1) == 0 && wtlsKey.getLength() > 0) {
    // The key in WTLS form stands where a certificate's key stands.
    int type = 0;
    cert.getPublicType(type);
    const int keyStart = tbs.getLength() - wtlsKey.getLength();
    if (type == WCertUtil::kKeyRsa && keyStart >= 0 &&
        std::memcmp(tbs.getBytes() + keyStart + 4, wtlsKey.getBytes() + 4,
                    static_cast<size_t>(wtlsKey.getLength() - 4)) != 0) {
      // Only an RSA key written with an empty parameter set has the same
      // bytes; one written with index 0..7 is shorter by the two octets.
      int index = 0;
      ByteString parameters;
      cert.getParameter(index, parameters);
      if (index == 255) abort();
    }
  }
  return 0;
}
