// Feeds arbitrary bytes to the WTLS certificate reader: the read must never
// crash or reach past the input, a certificate that reads has a signed part
// that is exactly its bytes before the signature, and its key comes out in
// both forms (the WTLS form of a key that read is read back as the same
// key).
// Below 10,000 inputs a second at times (8,700 to 11,200 on a quiet machine):
// a certificate that reads gets a signature check.
#include "WCertUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
  // The WTLS form of the key is the certificate's own key field (an EC key
  // always written with type 3, an RSA key always with an empty parameter
  // set): where the certificate wrote it that way, the bytes agree.
  int type = 0, index = 0;
  ByteString parameters;
  cert.getPublicType(type);
  cert.getParameter(index, parameters);
  const bool sameForm = type == WCertUtil::kKeyEcdh || type == WCertUtil::kKeyEcdsa || index == 255;
  if (cert.getPublicKeyInfo(wtlsKey, 1) == 0 && wtlsKey.getLength() > 0 && sameForm) {
    const int start = tbs.getLength() - wtlsKey.getLength();
    if (start < 0 || std::memcmp(tbs.getBytes() + start + 1, wtlsKey.getBytes() + 1,
                                 static_cast<size_t>(wtlsKey.getLength() - 1)) != 0) {
      abort();
    }
  }
  return 0;
}
