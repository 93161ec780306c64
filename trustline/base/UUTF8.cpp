/*
 * Converts between UTF-8 and little-endian UCS-2 through the cp949 UTF-16 helpers, and between
 * code page 949 and UTF-8 by chaining through UUniCode's UCS-2 conversions. Each direct conversion
 * runs inside ConvertInto, which stores the result only on success and turns a memory failure into
 * kNoMemory.
 */
#include "UUTF8.h"

#include "Cp949.h"
#include "UUniCode.h"
#include "internal/Ucs2.h"

using trustline_base::ConvertInto;
using trustline_base::Ucs2FromBytes;
using trustline_base::Ucs2ToBytes;
using trustline_base::View;

namespace {
// Code 3 for a memory failure, as the header lists.
constexpr int kNoMemory = 3;
}  // namespace

int UUTF8::Unicode2UTF8(const ByteString& ucs2, ByteString& utf8) {
  // An odd length is refused here, although Ucs2FromBytes alone would accept it.
  if (ucs2.getLength() % 2 != 0) return 1;
  return ConvertInto(utf8, kNoMemory, [&] { return cp949::Utf16ToUtf8(Ucs2FromBytes(ucs2)); });
}

int UUTF8::UTF82Unicode(const ByteString& utf8, ByteString& ucs2) {
  return ConvertInto(ucs2, kNoMemory, [&] { return Ucs2ToBytes(cp949::Utf8ToUtf16(View(utf8))); });
}

int UUTF8::KSC2UTF8(const ByteString& ksc, ByteString& utf8) {
  ByteString ucs2;
  // The UCS-2 text lives only in this call; a failed first step leaves utf8 untouched.
  if (UUniCode::KSC2Unicode(ksc, ucs2) != 0) return 1;
  if (Unicode2UTF8(ucs2, utf8) != 0) return 2;
  return 0;
}

int UUTF8::UTF82KSC(const ByteString& utf8, ByteString& ksc) {
  ByteString ucs2;
  // A failure in either step is told apart only by the code: 1 for the first, 2 for the second.
  if (UTF82Unicode(utf8, ucs2) != 0) return 1;
  if (UUniCode::Unicode2KSC(ucs2, ksc) != 0) return 2;
  return 0;
}
