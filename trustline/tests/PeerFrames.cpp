/*
 * Builds protocol byte strings for tests by running small Python struct scripts through
 * testing_support::Python, with numbers passed as decimal text and bytes as hex; the C++ helpers
 * only convert arguments and return what the script prints.
 */
#include "PeerFrames.h"

#include "TestSupport.h"

namespace {

// Record type 20, version 1, a length covering the inner 4-byte length plus the roaming message,
// then that inner length; an empty body gives an 11-byte roaming message, so lengths 15 and 11.
const char kPackAnswer[] = R"(
import struct, sys
result, body = int(sys.argv[1]), bytes.fromhex(sys.argv[2])
roaming = struct.pack('>BBBII', 0x6a, result, 0, 0, len(body)) + body
print((struct.pack('>BBII', 20, 1, len(roaming) + 4, len(roaming)) + roaming).hex())
)";

// A 4-byte count, then each item as 4-byte length and bytes: "A" gives 00000001 00000001 41.
const char kPackItems[] = R"(
import struct, sys
items = [bytes.fromhex(a) for a in sys.argv[1:]]
print((struct.pack('>I', len(items)) + b''.join(struct.pack('>I', len(i)) + i for i in items)).hex())
)";

// The service id length is packed into one byte, so struct refuses ids of 256 bytes or more.
const char kPackRequest[] = R"(
import struct, sys
kind, sid, body = int(sys.argv[1]), sys.argv[2].encode(), bytes.fromhex(sys.argv[3])
roaming = struct.pack('>BBB', kind, 0, len(sid)) + sid + struct.pack('>I', len(sid)) + sid + struct.pack('>I', len(body)) + body
record = struct.pack('>BBII', 20, 1, len(roaming) + 4, len(roaming)) + roaming
print((struct.pack('>I', len(record)) + record).hex())
)";

}  // namespace

using testing_support::Python;

std::string HexOf(const std::string& s) {
  return testing_support::ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string ItemsOfHex(const std::vector<std::string>& hexItems) { return Python(kPackItems, hexItems); }

std::string Items(const std::vector<std::string>& texts) {
  std::vector<std::string> hex;
  for (const std::string& t : texts) hex.push_back(HexOf(t));
  return ItemsOfHex(hex);
}

std::string Answer(int result, const std::string& bodyHex) {
  return Python(kPackAnswer, {std::to_string(result), bodyHex});
}

std::string RequestFrame(int type, const std::string& serviceId, const std::string& bodyHex) {
  return Python(kPackRequest, {std::to_string(type), serviceId, bodyHex});
}
