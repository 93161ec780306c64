// A profile as a file from outside: the INI text and the record the
// operations fill from it.
#include "internal/Profile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxtcore::Profile profile;
  if (vxtcore::ParseProfile(std::string_view(reinterpret_cast<const char*>(data), size), profile) != 0) return 0;
  for (int kind : {QX_CONTEXT_SIGN, QX_CONTEXT_VERIFY, QX_CONTEXT_ENVELOP, QX_CONTEXT_DEVELOP}) {
    QXContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    if (vxtcore::ContextFromProfile(profile, kind, ctx) == 0) {
      // The paths the operation reads are terminated within their fields.
      if (!std::memchr(ctx.certPath, 0, QX_PATH_MAX) || !std::memchr(ctx.keyPath, 0, QX_PATH_MAX)) __builtin_trap();
    }
  }
  return 0;
}
