// Helpers of the certificate accessor tests: the fixture certificates and
// what the oracle saw in them, and small hand-made certificates.
#pragma once

#include "RecordTestUtil.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

namespace certtest {

inline std::string folder() {
  const char* v = std::getenv("CERT_UTIL_FIXTURES");
  return v != nullptr ? v : "cert_util_fixtures";
}

inline ByteString file(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(folder() + "/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// The key=value lines the fixture script wrote for a certificate
// (<name>.expect: the oracle's view; <name>.digest: openssl dgst).
inline std::map<std::string, std::string> keyValues(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream in(folder() + "/" + path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// One "ext.<i>" line: OID text, critical flag, value in hex.
struct Ext {
  std::string oid;
  bool critical;
  std::string value;
};
inline Ext extensionLine(const std::string& line) {
  const size_t last = line.rfind(' ');
  const size_t flag = line.rfind(' ', last - 1);
  return {line.substr(0, flag), line.substr(flag + 1, last - flag - 1) == "1", line.substr(last + 1)};
}

// Seconds of a UTC date.
inline long long utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return static_cast<long long>(timegm(&t));
}

// A hand-made certificate (hex) around the given TBSCertificate pieces:
// version 3, the sample algorithm, names and key, unsigned.
inline std::string certificate(const std::string& serial, const std::string& validity, const std::string& afterKey,
                               const std::string& signatureAlg = "") {
  using namespace rectest::sample;
  const std::string alg = signatureAlg.empty() ? kAlg : signatureAlg;
  const std::string tbs = rectest::seq("a003020102" + serial + alg + kName + validity + kName + kSpki + afterKey);
  return rectest::seq(tbs + alg + kBits);
}

// An extensions field [3] holding the given Extension encodings.
inline std::string extensions(const std::string& list) { return rectest::element("a3", rectest::seq(list)); }

// One Extension: OID (hex content), critical, value (hex).
inline std::string extension(const std::string& oidHex, bool critical, const std::string& value) {
  return rectest::seq(rectest::element("06", oidHex) + (critical ? "0101ff" : "") + rectest::element("04", value));
}

}  // namespace certtest
