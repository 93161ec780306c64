// Feeds arbitrary key infos, signatures and data to verifySignature and
// verifyWTLSSignature. Nothing may crash or read outside its input, and a
// refusal must leave a trace.
// Below 10,000 inputs a second (about 7,300 on a quiet machine): each input is
// a signature check: hashing and a public-key operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzFraming.h"
#include "PPublicKey.h"
#include "WQAlgID.h"

using fuzz_framing::Take;

namespace {

const int kHashes[] = {0, ALGID_MD5, ALGID_SHA1, ALGID_SHA256, ALGID_HAS160, 7};

}  // namespace

// The first byte picks the method, the hash and the PSS flag; then the key
// info and the signature, each with a two-octet length; the rest is data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  const unsigned choice = data[0];
  ++data;
  --size;
  const ByteString keyInfo = Take(data, size);
  const ByteString signature = Take(data, size);
  const ByteString message(data, static_cast<int>(size));
  const int hash = kHashes[(choice >> 1) % 6];
  PPublicKey key;
  const int result = (choice & 1) ? key.verifyWTLSSignature(keyInfo, message, signature, hash)
                                  : key.verifySignature(keyInfo, message, signature, hash, (choice >> 7) & 1);
  if (result != 0 && key.getErrorMessage().getLength() == 0) abort();
  return 0;
}
