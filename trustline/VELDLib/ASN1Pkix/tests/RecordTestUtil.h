// Helpers of the record tests: hex conversions, traces without their
// "[file:line]" parts, and the fixtures and oracle outputs they read.
#pragma once

#include "AsnTestUtil.h"
#include "ByteString.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace rectest {

// Hex text to bytes, and the pyasn1 runner, as the ASN.1 tests have them.
using asn1test::bs;
using asn1test::python;

// hex(bytes): lower-case hex; text(bytes): the bytes as a text.
inline constexpr auto& hex = bytestring_tests::Hex;
inline constexpr auto& text = bytestring_tests::Str;

// One element in hex: the tag octet(s), the DER length of the hex content,
// the content.
inline std::string element(const std::string& tag, const std::string& content) {
  const size_t n = content.size() / 2;
  char len[24];
  if (n < 0x80) {
    std::snprintf(len, sizeof len, "%02zx", n);
  } else if (n < 0x100) {
    std::snprintf(len, sizeof len, "81%02zx", n);
  } else {
    std::snprintf(len, sizeof len, "82%04zx", n);
  }
  return tag + len + content;
}
inline std::string seq(const std::string& content) { return element("30", content); }

// Pieces of small certificates and CRLs, in hex.
namespace sample {
inline const std::string kSerial = "020101";                             // INTEGER 1
inline const std::string kAlg = "300d06092a864886f70d01010b0500";         // sha256WithRSAEncryption, NULL
inline const std::string kName = "300c310a30080603550403130161";         // CN=a, PrintableString
inline const std::string kTime1 = "170d3230303130313030303030305a";       // 2020-01-01 00:00:00Z
inline const std::string kTime2 = "170d3330303130313030303030305a";       // 2030-01-01 00:00:00Z
inline const std::string kValidity = "301e" + kTime1 + kTime2;
inline const std::string kSpki = "3013300d06092a864886f70d010101050003020000";  // rsaEncryption, empty key
inline const std::string kBits = "0303000102";                            // BIT STRING 01 02
}  // namespace sample

// What `openssl <command> -inform DER -noout -text` prints for the bytes
// (command "x509" or "crl"), with its exit code.
inline testing_support::CommandResult opensslText(const std::string& command, const ByteString& der,
                                                  const std::string& options = "") {
  const std::string file = testing_support::ScratchDir("openssl-text") + "/input.der";
  testing_support::WriteFile(file, der.getBytes(), static_cast<size_t>(der.getLength()));
  return testing_support::RunCommand("openssl " + command + " -inform DER -in " +
                                     testing_support::ShellQuote(file) + " -noout -text " + options + " 2>&1");
}

// A trace with every "[file:line]" header part taken out: what callers may
// rely on (classes, methods, labels, codes and fixed texts).
inline std::string chain(const ByteString& trace) {
  std::string t = text(trace);
  std::string out;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '[') {
      const size_t close = t.find(']', i);
      const size_t colon = t.find(':', i);
      if (close != std::string::npos && colon != std::string::npos && colon < close) {
        i = close + 1;
        continue;
      }
    }
    out += t[i++];
  }
  return out;
}

// The folder the fixture script filled before the suite ran.
inline std::string fixtures() {
  const char* v = std::getenv("RECORD_FIXTURES");
  return v != nullptr ? v : "record_fixtures";
}

// A file the name fixture script made (names, extension values, X.400
// addresses), by its path below that script's folder.
inline ByteString nameFixture(const std::string& relative) {
  const char* v = std::getenv("NAME_FIXTURES");
  const std::string dir = v != nullptr ? v : "name_fixtures";
  return bytestring_tests::BS(testing_support::ReadFile(dir + "/" + relative));
}

// A UTF-8 text in code page 949 (iconv), as the library's texts are held.
inline ByteString cp949(const std::string& utf8) {
  return bytestring_tests::BS(testing_support::Cp949(utf8));
}

// Signs bytes (in hex) with the fixture CA's key, SHA-256 with RSA, through
// the openssl command line; the signature in hex, empty when openssl fails.
inline std::string caSign(const std::string& hexBytes) {
  const std::string dir = testing_support::ScratchDir("ca-sign");
  const testing_support::Bytes bytes = testing_support::FromHex(hexBytes);
  testing_support::WriteFile(dir + "/data", bytes.data(), bytes.size());
  const auto run = testing_support::RunCommand(
      "openssl dgst -sha256 -sign " + testing_support::ShellQuote(fixtures() + "/ca/key.pem") +
      " -out " + testing_support::ShellQuote(dir + "/sig") + " " + testing_support::ShellQuote(dir + "/data"));
  if (run.exit_code != 0) return "";
  return testing_support::ToHex(testing_support::ReadFile(dir + "/sig"));
}

// Whether openssl finds the signature (hex) good over the bytes with the
// fixture CA's public key.
inline bool caVerifies(const ByteString& bytes, const std::string& signatureHex) {
  const std::string dir = testing_support::ScratchDir("ca-verify");
  testing_support::WriteFile(dir + "/data", bytes.getBytes(), static_cast<size_t>(bytes.getLength()));
  const testing_support::Bytes signature = testing_support::FromHex(signatureHex);
  testing_support::WriteFile(dir + "/sig", signature.data(), signature.size());
  const auto run = testing_support::RunCommand(
      "openssl dgst -sha256 -verify " + testing_support::ShellQuote(fixtures() + "/ca/public.pem") +
      " -signature " + testing_support::ShellQuote(dir + "/sig") + " " +
      testing_support::ShellQuote(dir + "/data") + " 2>&1");
  return run.exit_code == 0 && run.output.find("Verified OK") != std::string::npos;
}

inline std::string oracleScript() {
  return testing_support::SourceDir() + "/trustline/VELDLib/ASN1Pkix/tests/record_oracle.py";
}

// One block of the oracle's "item ... end" output for a folder of fixture
// files (--keys, --signed, --enveloped, --pfx-tsp): the file, its kind, its
// DER, the DER the records write when that is not the file itself, and its
// facts in order (a name that comes more than once keeps every value).
struct OracleItem {
  std::string name;
  std::string kind;
  std::string der;
  std::string expected;
  std::vector<std::pair<std::string, std::string>> facts;

  std::string fact(const std::string& key) const {
    for (const auto& f : facts) {
      if (f.first == key) return f.second;
    }
    return "?";
  }
  bool has(const std::string& key) const {
    for (const auto& f : facts) {
      if (f.first == key) return true;
    }
    return false;
  }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& f : facts) {
      if (f.first == key) out.push_back(f.second);
    }
    return out;
  }
};

// Reads the oracle's blocks from its output.
inline std::vector<OracleItem> readOracleItems(const std::string& output) {
  std::vector<OracleItem> out;
  std::istringstream in(output);
  std::string line;
  OracleItem current;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "item") {
      current = OracleItem();
      current.name = value;
    } else if (key == "kind") {
      current.kind = value;
    } else if (key == "der") {
      current.der = value;
    } else if (key == "expected") {
      current.expected = value;
    } else if (key == "end") {
      out.push_back(current);
    } else {
      current.facts.emplace_back(key, value);
    }
  }
  return out;
}

// Runs the oracle with `mode` over the fixture folder `folder` (below the
// fixture root) and reads its blocks.
inline std::vector<OracleItem> oracleItems(const std::string& mode, const std::string& folder) {
  const auto run = testing_support::RunCommand(testing_support::OraclePython() + " " +
                                               testing_support::ShellQuote(oracleScript()) + " " + mode + " " +
                                               testing_support::ShellQuote(fixtures() + "/" + folder));
  EXPECT_EQ(run.exit_code, 0) << "the oracle needs python3-pyasn1-modules: " << run.output;
  if (run.exit_code != 0) return {};
  return readOracleItems(run.output);
}

// A dotted identifier in the library's blank-separated text form.
inline std::string blankOid(std::string dotted) {
  for (char& c : dotted) c = c == '.' ? ' ' : c;
  return dotted;
}

inline std::string withoutLeadingZeros(const std::string& hexText) {
  const size_t at = hexText.find_first_not_of('0');
  return at == std::string::npos ? "" : hexText.substr(at);
}

}  // namespace rectest
