// An SNTP answer is whatever arrives on the socket.
#include <cstddef>
#include <cstdint>

#include "NetworkTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first 8 bytes, read big-endian, are the originate stamp the reply must echo; the rest are
  // the packet.
  if (size < 8) return 0;
  uint64_t ours = 0;
  for (int i = 0; i < 8; ++i) ours = (ours << 8) | data[i];
  certpick::SntpAnswer answer;
  if (certpick::ParseSntpReply(data + 8, size - 8, ours, &answer)) {
    // Only checked answers come through.
    if (answer.mode != 4 || answer.leap == 3 || answer.stratum < 1 || answer.stratum > 15 ||
        answer.originate != ours || answer.transmit == 0)
      __builtin_trap();
    // Only the upper 32 bits of the transmit stamp, its whole NTP seconds, are converted, and
    // every field of the result must stay within its calendar range.
    const certpick::NetworkTimeRecord r = certpick::KoreanTimeFromNtpSeconds(static_cast<uint32_t>(answer.transmit >> 32));
    if (r.year < 1968 || r.year > 2104 || r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31 || r.hour > 23 ||
        r.minute > 59 || r.second > 59 || r.weekday < 0 || r.weekday > 6)
      __builtin_trap();
  }
  return 0;
}
