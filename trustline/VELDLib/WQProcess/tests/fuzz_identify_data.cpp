// Feeds the readers of identity data what an outside party sends: EVIDs
// and EncryptedVIDs with the recipient's certificate and PrivateKeyInfo,
// and IdentifyData values. Nothing may crash or read outside its input; a
// refusal must leave a trace; an IdentifyData that reads is written again
// by makeIdentifyData and reads back to the same name and VID.
// Below 10,000 inputs a second at times (8,200 to 12,200 on a quiet machine):
// an input that reaches the enciphered forms costs an RSA private operation
// with the key the input carries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzFraming.h"
#include "PIdentifyDataUtil.h"

using fuzz_framing::Take;

namespace {

void RoundTrip(const ByteString& identifyData) {
  PIdentifyDataUtil util;
  ByteString name, vid;
  if (util.parseIdentifyData(identifyData, name, vid) != 0) {
    if (util.getErrorMessage().getLength() == 0) abort();
    return;
  }
  const ByteString again = util.makeIdentifyData(name, vid);
  if (util.getError() != 0) return;  // a VID that is no single element
  ByteString name2, vid2;
  if (util.parseIdentifyData(again, name2, vid2) != 0 || name2 != name || vid2 != vid) abort();
}

}  // namespace

// The first byte picks the reader; then the certificate and the
// PrivateKeyInfo, each with a two-octet length; the rest is the value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  const unsigned choice = data[0] % 4;
  ++data;
  --size;
  const ByteString certificate = Take(data, size);
  const ByteString privateKeyInfo = Take(data, size);
  const ByteString value(data, static_cast<int>(size));
  PIdentifyDataUtil util;
  ByteString first, second;
  int result = 0;
  switch (choice) {
    case 0:
      result = util.parseWEncryptedVID(value, certificate, privateKeyInfo, first, second);
      break;
    case 1:
      result = util.parseEncryptedVID(value, certificate, privateKeyInfo, first, second);
      break;
    case 2:
      result = util.parseEncryptContent(value, first, second);
      break;
    default:
      RoundTrip(value);
      return 0;
  }
  if (result != 0 && util.getErrorMessage().getLength() == 0) abort();
  return 0;
}
