#include "UUTF8.h"

#include <new>
#include <string_view>

#include "Cp949.h"
#include "UUniCode.h"
#include "internal/Ucs2.h"

using trustline_base::Store;
using trustline_base::Ucs2FromBytes;
using trustline_base::Ucs2ToBytes;

namespace {
constexpr int kNoMemory = 3;
}  // namespace

int UUTF8::Unicode2UTF8(const ByteString& ucs2, ByteString& utf8) {
  if (ucs2.getLength() % 2 != 0) return 1;
  try {
    return Store(cp949::Utf16ToUtf8(Ucs2FromBytes(ucs2)), utf8) ? 0 : kNoMemory;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

int UUTF8::UTF82Unicode(const ByteString& utf8, ByteString& ucs2) {
  try {
    const std::string_view text(utf8.getString(), static_cast<size_t>(utf8.getLength() > 0 ? utf8.getLength() : 0));
    return Store(Ucs2ToBytes(cp949::Utf8ToUtf16(text)), ucs2) ? 0 : kNoMemory;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

int UUTF8::KSC2UTF8(const ByteString& ksc, ByteString& utf8) {
  ByteString ucs2;
  if (UUniCode::KSC2Unicode(ksc, ucs2) != 0) return 1;
  if (Unicode2UTF8(ucs2, utf8) != 0) return 2;
  return 0;
}

int UUTF8::UTF82KSC(const ByteString& utf8, ByteString& ksc) {
  ByteString ucs2;
  if (UTF82Unicode(utf8, ucs2) != 0) return 1;
  if (UUniCode::Unicode2KSC(ucs2, ksc) != 0) return 2;
  return 0;
}
