/*
 * Converts between code page 949 and little-endian UCS-2 with cp949::ToUtf16 and FromUtf16, each
 * run through ConvertInto so that the output changes only on success. swapByteOrder turns units
 * between little- and big-endian in place.
 */
#include "UUniCode.h"

#include <utility>

#include "Cp949.h"
#include "internal/Ucs2.h"

using trustline_base::ConvertInto;
using trustline_base::Ucs2FromBytes;
using trustline_base::Ucs2ToBytes;
using trustline_base::View;

namespace {
constexpr int kNoMemory = 3;
}  // namespace

int UUniCode::KSC2Unicode(const ByteString& ksc, ByteString& ucs2) {
  return ConvertInto(ucs2, kNoMemory, [&] { return Ucs2ToBytes(cp949::ToUtf16(View(ksc))); });
}

// Unlike Unicode2UTF8 there is no odd-length check; Ucs2FromBytes reads a trailing byte as a unit
// whose high byte is 0.
int UUniCode::Unicode2KSC(const ByteString& ucs2, ByteString& ksc) {
  return ConvertInto(ksc, kNoMemory, [&] { return cp949::FromUtf16(Ucs2FromBytes(ucs2)); });
}

int UUniCode::swapByteOrder(unsigned char* bytes, int length) {
  // A null pointer with length 0 is accepted and does nothing. "\x41\x00" becomes "\x00\x41".
  if (length < 0 || length % 2 != 0 || (bytes == nullptr && length > 0)) return 1;
  for (int i = 0; i < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
  return 0;
}
