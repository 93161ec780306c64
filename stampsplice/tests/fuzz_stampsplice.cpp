// Any bytes as the signature, bare and wrapped, through both exports; any
// bytes as the token into a known signature. Whatever is accepted must come
// back out: the token exactly, and a second insertion into what Get returned
// must give the first insertion's bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Stampsplice.h"

namespace {

// The smallest SignedData the library takes: one signer, no attributes.
const std::vector<uint8_t> kSignedData = {
    0x30, 0x2C, 0x02, 0x01, 0x01, 0x31, 0x00, 0x30, 0x0B, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7,
    0x0D, 0x01, 0x07, 0x01, 0x31, 0x18, 0x30, 0x16, 0x02, 0x01, 0x03, 0x80, 0x01, 0x00, 0x30, 0x03,
    0x06, 0x01, 0x2A, 0x30, 0x03, 0x06, 0x01, 0x2A, 0x04, 0x03, 0x01, 0x02, 0x03};
const std::vector<uint8_t> kToken = {0x30, 0x03, 0x02, 0x01, 0x05};

std::vector<uint8_t> Take(unsigned char* p, int n) {
  std::vector<uint8_t> v(p, p + n);
  VXTFree(p);
  return v;
}

bool Same(const std::vector<uint8_t>& a, const unsigned char* p, int n) {
  return a.size() == static_cast<size_t>(n) && (n == 0 || std::memcmp(a.data(), p, a.size()) == 0);
}

void CheckInsert(int wrapped, const uint8_t* sd, int sdLen, const uint8_t* token, int tokenLen) {
  unsigned char* out = nullptr;
  int outLen = 0;
  const int code = VXTInsertTokenToSignData(wrapped, sd, sdLen, token, tokenLen, &out, &outLen);
  if (code != VXT_OK) {
    if (code != VXT_ERR_DECODE && code != VXT_ERR_TOKEN_ATTRIBUTE) std::abort();
    if (out) std::abort();
    return;
  }
  const std::vector<uint8_t> inserted = Take(out, outLen);
  unsigned char *back = nullptr, *gotToken = nullptr;
  int backLen = 0, gotTokenLen = 0;
  if (VXTGetTokenFromSignedData(wrapped, inserted.data(), static_cast<int>(inserted.size()), &back, &backLen,
                                &gotToken, &gotTokenLen) != VXT_OK)
    std::abort();
  if (!Same(std::vector<uint8_t>(token, token + tokenLen), gotToken, gotTokenLen)) std::abort();
  VXTFree(gotToken);
  unsigned char* again = nullptr;
  int againLen = 0;
  if (VXTInsertTokenToSignData(wrapped, back, backLen, token, tokenLen, &again, &againLen) != VXT_OK) std::abort();
  if (!Same(inserted, again, againLen)) std::abort();
  VXTFree(again);
  VXTFree(back);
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
