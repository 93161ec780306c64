#include <climits>
#include <cstring>

#include "Cfgstage.h"
#include "VXTCore.h"
#include "internal/CryptoCore.h"

namespace crypto_core {

bool Base64Decode(std::string_view text, std::vector<uint8_t>* bytes) {
  if (text.size() > INT_MAX) return false;
  // The decoded bytes never outnumber the characters.
  std::vector<uint8_t> out(text.size() + 1);
  int length = static_cast<int>(out.size());
  if (QXBase64Decode(text.data(), static_cast<int>(text.size()), out.data(), &length) != 0) return false;
  out.resize(static_cast<size_t>(length));
  *bytes = std::move(out);
  return true;
}

bool Init() {
  const char* config = InitConfig("");
  return QXInit(config ? config : "") == 0;
}

void LastError(int32_t* code, std::string* text) {
  int number = 0;
  QXGetErrorNum(&number);
  char buffer[1024] = {};
  QXGetErrorString(buffer, sizeof buffer);
  *code = number;
  text->assign(buffer, strnlen(buffer, sizeof buffer));
}

}  // namespace crypto_core
