// The fixtures and oracles of the identity-data tests: the certificates the
// fixture script made, the values it put in them, and hashlib's VIDs and
// WVIDs computed apart from the library.
#pragma once

#include <fstream>
#include <map>
#include <string>

#include "ByteString.h"
#include "ByteStringTestSupport.h"
#include "RecordTestUtil.h"
#include "TestSupport.h"

namespace idtest {

inline std::string Folder() { return testing_support::TestSetting("IDENTIFY_DATA_FIXTURES"); }
inline std::string Path(const std::string& name) { return Folder() + "/" + name; }

using bytestring_tests::BS;
using bytestring_tests::FromHex;
using bytestring_tests::Hex;

inline ByteString Fixture(const std::string& name) { return BS(testing_support::ReadFile(Path(name))); }

// The key=value lines of values.txt.
inline std::string Value(const std::string& key) {
  static const std::map<std::string, std::string> values = [] {
    std::map<std::string, std::string> out;
    std::ifstream in(Path("values.txt"));
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }();
  const auto found = values.find(key);
  return found == values.end() ? "" : found->second;
}

// hashlib over the HashContent DER of the IDN and R (hex): mode "once" the
// digest, "vid" the DER VID with the digest taken twice; hash "sha1",
// "md5" or "sha256".
inline std::string OracleVid(const std::string& hash, const std::string& idn, const std::string& rHex,
                             const std::string& mode) {
  static const char kProgram[] = R"(
import hashlib, sys
name, idn, r, mode = sys.argv[1], sys.argv[2].encode(), bytes.fromhex(sys.argv[3]), sys.argv[4]
def tlv(tag, body):
    n = len(body)
    return bytes([tag]) + (bytes([n]) if n < 128 else bytes([0x81, n])) + body
content = tlv(0x30, tlv(0x13, idn) + tlv(0x03, b'\0' + r))
h = hashlib.new(name, content).digest()
if mode == 'once':
    print(h.hex())
    sys.exit()
h = hashlib.new(name, h).digest()
alg = {'sha1': '06052b0e03021a', 'md5': '06082a864886f70d02050500', 'sha256': '0609608648016503040201'}[name]
print(tlv(0x30, tlv(0x30, bytes.fromhex(alg)) + tlv(0xa0, tlv(0x04, h))).hex())
)";
  return testing_support::Python(kProgram, {hash, idn, rHex, mode});
}

// The WVID: 00 14 and SHA-1 taken twice over the IDN length's low octet,
// the IDN and R.
inline std::string OracleWvid(const std::string& idn, const std::string& rHex) {
  static const char kProgram[] = R"(
import hashlib, sys
idn, r = sys.argv[1].encode(), bytes.fromhex(sys.argv[2])
d = hashlib.sha1(hashlib.sha1(bytes([len(idn) & 0xff]) + idn + r).digest()).digest()
print((bytes([0, len(d)]) + d).hex())
)";
  return testing_support::Python(kProgram, {idn, rHex});
}

}  // namespace idtest
