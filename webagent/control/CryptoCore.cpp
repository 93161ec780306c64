// Interim binding until the crypto core joins the build: Base64 through the
// control's own decoder, with a generic failure.
#include <climits>

#include "Base64.h"
#include "internal/CryptoCore.h"

namespace crypto_core {
namespace {
int32_t g_code = 0;
}

bool Base64Decode(std::string_view text, std::vector<uint8_t>* bytes) {
  if (text.empty() || text.size() > INT_MAX) return false;
  std::vector<uint8_t> out(text.size());
  int count = 0;
  if (::Base64Decode(text.data(), static_cast<int>(text.size()), out.data(), &count) != 0) {
    g_code = 0x1001;
    return false;
  }
  out.resize(static_cast<size_t>(count));
  *bytes = std::move(out);
  return true;
}

void LastError(int32_t* code, std::string* text) {
  *code = g_code;
  *text = "Base64 decoding failed";
}

}  // namespace crypto_core
