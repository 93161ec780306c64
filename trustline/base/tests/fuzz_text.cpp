// The other readers of outside text in this layer: code page 949 and UTF-8
// decoding, hexadecimal text and date-time texts. Never a crash; decoding
// what was encoded gives it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ByteString.h"
#include "UDateTime.h"
#include "UUTF8.h"
#include "UUniCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const ByteString in(data, static_cast<int>(size));

  ByteString ucs2, utf8, again;
  UUniCode::KSC2Unicode(in, ucs2);
  if (UUTF8::Unicode2UTF8(ucs2, utf8) != 0 || UUTF8::UTF82Unicode(utf8, again) != 0 || !(again == ucs2)) abort();
  UUTF8::UTF82Unicode(in, ucs2);
  UUniCode::Unicode2KSC(in, utf8);

  const ByteString bytes = in.fromHex();
  if (!bytes.isNull() && !(bytes.toHex().fromHex() == bytes)) abort();
  in.toHexString(3, 7);

  const std::string text(reinterpret_cast<const char*>(data), size);
  UDateTime::parseTime(text.c_str());
  UDateTime t;
  t.convertGMTToLocal(text.c_str(), "%Y-%m-%d %H:%M:%S %a %j");
  t.convertLocalToGMT(text.c_str(), "%c");
  if (size >= 12) {
    int v[6];
    for (int i = 0; i < 6; ++i) v[i] = static_cast<int>(data[2 * i] | (data[2 * i + 1] << 8)) - 32768;
    t.addTime(v[0], v[1], v[2], v[3], v[4], v[5]);
    t.format("%Y%m%d%H%M%S");
  }
  return 0;
}
