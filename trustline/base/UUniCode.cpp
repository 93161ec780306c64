#include "UUniCode.h"

#include <new>
#include <string_view>
#include <utility>

#include "Cp949.h"
#include "internal/Ucs2.h"

using trustline_base::Store;
using trustline_base::Ucs2FromBytes;
using trustline_base::Ucs2ToBytes;

namespace {
constexpr int kNoMemory = 3;
}  // namespace

int UUniCode::KSC2Unicode(const ByteString& ksc, ByteString& ucs2) {
  try {
    const std::string_view text(ksc.getString(), static_cast<size_t>(ksc.getLength() > 0 ? ksc.getLength() : 0));
    return Store(Ucs2ToBytes(cp949::ToUtf16(text)), ucs2) ? 0 : kNoMemory;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

int UUniCode::Unicode2KSC(const ByteString& ucs2, ByteString& ksc) {
  try {
    return Store(cp949::FromUtf16(Ucs2FromBytes(ucs2)), ksc) ? 0 : kNoMemory;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

int UUniCode::swapByteOrder(unsigned char* bytes, int length) {
  if (length < 0 || length % 2 != 0 || (bytes == nullptr && length > 0)) return 1;
  for (int i = 0; i < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
  return 0;
}
