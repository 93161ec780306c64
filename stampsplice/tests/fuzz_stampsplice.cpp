// Any bytes as the signature, bare and wrapped, through both exports; any
// bytes as the token into a known signature. Whatever is accepted must come
// back out: the token exactly each time, and a second round of insertion and
// Get must give what the first round gave.
// Below 10,000 inputs a second (about 4,800 on a quiet machine): each input
// goes through both exports, bare and wrapped, and what is accepted through a
// second round of insertion.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Stampsplice.h"

namespace {

// The smallest SignedData the library takes: one signer, no attributes.
const std::vector<uint8_t> kSignedData = {
    0x30, 0x2B, 0x02, 0x01, 0x01, 0x31, 0x00, 0x30, 0x0B, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7,
    0x0D, 0x01, 0x07, 0x01, 0x31, 0x17, 0x30, 0x15, 0x02, 0x01, 0x03, 0x80, 0x01, 0x00, 0x30, 0x03,
    0x06, 0x01, 0x2A, 0x30, 0x03, 0x06, 0x01, 0x2A, 0x04, 0x03, 0x01, 0x02, 0x03};
const std::vector<uint8_t> kToken = {0x30, 0x03, 0x02, 0x01, 0x05};

std::vector<uint8_t> Take(unsigned char* p, int n) {
  std::vector<uint8_t> v(p, p + n);
  VXTFree(p);
  return v;
}

// Get on a signature just made by Insert: it must succeed and give the token.
std::vector<uint8_t> TakeBack(int wrapped, const std::vector<uint8_t>& inserted, const std::vector<uint8_t>& token) {
  unsigned char *back = nullptr, *gotToken = nullptr;
  int backLen = 0, gotTokenLen = 0;
  if (VXTGetTokenFromSignedData(wrapped, inserted.data(), static_cast<int>(inserted.size()), &back, &backLen,
                                &gotToken, &gotTokenLen) != VXT_OK)
    std::abort();
  if (Take(gotToken, gotTokenLen) != token) std::abort();
  return Take(back, backLen);
}

void CheckInsert(int wrapped, const uint8_t* sd, int sdLen, const uint8_t* tokenIn, int tokenLen) {
  unsigned char* out = nullptr;
  int outLen = 0;
  const int code = VXTInsertTokenToSignData(wrapped, sd, sdLen, tokenIn, tokenLen, &out, &outLen);
  if (code != VXT_OK) {
    if (code != VXT_ERR_DECODE && code != VXT_ERR_TOKEN_ATTRIBUTE) std::abort();
    if (out) std::abort();
    return;
  }
  const std::vector<uint8_t> inserted = Take(out, outLen);
  const std::vector<uint8_t> token(tokenIn, tokenIn + tokenLen);
  std::vector<uint8_t> taken = TakeBack(wrapped, inserted, token);
  // From here on nothing is left to normalise (an empty unsignedAttrs field
  // of the input, say): another round must give the same bytes.
  unsigned char* again = nullptr;
  int againLen = 0;
  if (VXTInsertTokenToSignData(wrapped, taken.data(), static_cast<int>(taken.size()), tokenIn, tokenLen, &again,
                               &againLen) != VXT_OK)
    std::abort();
  const std::vector<uint8_t> takenAgain = TakeBack(wrapped, Take(again, againLen), token);
  if (takenAgain != taken) std::abort();
}

void CheckGet(int wrapped, const uint8_t* sd, int sdLen) {
  unsigned char *out = nullptr, *token = nullptr;
  int outLen = 0, tokenLen = 0;
  const int code = VXTGetTokenFromSignedData(wrapped, sd, sdLen, &out, &outLen, &token, &tokenLen);
  if (code != VXT_OK) {
    if (code != VXT_ERR_DECODE && code != VXT_ERR_NO_TOKEN) std::abort();
    if (out || token) std::abort();
    return;
  }
  if (outLen <= 0 || tokenLen <= 0 || static_cast<size_t>(outLen) >= static_cast<size_t>(sdLen)) std::abort();
  VXTFree(out);
  VXTFree(token);
}

}  // namespace

// The token half of the target is worth nothing unless this signature is taken.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsigned char* out = nullptr;
  int outLen = 0;
  if (VXTInsertTokenToSignData(0, kSignedData.data(), static_cast<int>(kSignedData.size()), kToken.data(),
                               static_cast<int>(kToken.size()), &out, &outLen) != VXT_OK)
    std::abort();
  VXTFree(out);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // Exactly the bytes given, so a read past them is caught.
  std::vector<uint8_t> copy(data, data + size);
  const uint8_t* input = copy.empty() ? kToken.data() : copy.data();
  const int length = static_cast<int>(copy.size());
  for (int wrapped = 0; wrapped < 2; ++wrapped) {
    CheckGet(wrapped, input, length);
    CheckInsert(wrapped, input, length, kToken.data(), static_cast<int>(kToken.size()));
  }
  CheckInsert(0, kSignedData.data(), static_cast<int>(kSignedData.size()), input, length);
  return 0;
}
