// Keys, certificates and openssl runs shared by the key-operation tests.
// Keys come from openssl (made once per test binary and kept by name) or,
// for KCDSA, from the published worked example wrapped by PGenKeyPair.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ByteString.h"
#include "ByteStringTestSupport.h"
#include "OracleCommands.h"
#include "PGenKeyPair.h"
#include "RecordTestUtil.h"
#include "TestSupport.h"

namespace keyops_tests {

using bytestring_tests::B;
using bytestring_tests::BS;
using bytestring_tests::FromHex;
using bytestring_tests::Hex;
using testing_support::Bytes;
using testing_support::ShellQuote;

inline std::string Dir() {
  static const std::string dir = testing_support::ScratchDir("keyops");
  return dir;
}

inline std::string Write(const std::string& name, const ByteString& data) {
  const std::string path = Dir() + "/" + name;
  testing_support::WriteFile(path, data.getBytes(), static_cast<size_t>(data.getLength()));
  return ShellQuote(path);
}

inline ByteString Read(const std::string& name) { return BS(testing_support::ReadFile(Dir() + "/" + name)); }

// Runs an openssl command line (after "openssl "); records a failure when
// it does not end with 0. The output with standard error.
inline std::string Openssl(const std::string& args) {
  const auto run = testing_support::RunCommand("openssl " + args + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << "openssl " << args << "\n" << run.output;
  return run.output;
}

struct Key {
  std::string name;  // files <name>.der (PKCS#8), <name>.pem, <name>.pub.der, <name>.pub.pem
  ByteString pki, spki;
  std::string pem() const { return Dir() + "/" + name + ".pem"; }
  std::string pubPem() const { return Dir() + "/" + name + ".pub.pem"; }
};

// An openssl key of `genpkey` options, made once under that name.
inline const Key& OpensslKey(const std::string& name, const std::string& options) {
  static std::map<std::string, Key> keys;
  auto found = keys.find(name);
  if (found != keys.end()) return found->second;
  const std::string base = Dir() + "/" + name;
  Openssl("genpkey " + options + " -out " + ShellQuote(base + ".pem"));
  Openssl("pkcs8 -topk8 -nocrypt -in " + ShellQuote(base + ".pem") + " -outform DER -out " + ShellQuote(base + ".der"));
  Openssl("pkey -in " + ShellQuote(base + ".pem") + " -pubout -out " + ShellQuote(base + ".pub.pem"));
  Openssl("pkey -in " + ShellQuote(base + ".pem") + " -pubout -outform DER -out " + ShellQuote(base + ".pub.der"));
  Key key{name, Read(name + ".der"), Read(name + ".pub.der")};
  return keys.emplace(name, key).first->second;
}

inline const Key& Rsa(int bits) {
  return OpensslKey("rsa" + std::to_string(bits), "-algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits));
}

inline const Key& Ec(const std::string& curve, const std::string& encoding = "named_curve") {
  return OpensslKey("ec_" + curve + "_" + encoding,
                    "-algorithm EC -pkeyopt ec_paramgen_curve:" + curve + " -pkeyopt ec_param_enc:" + encoding);
}

// The published KCDSA example (1024-bit p) as a PrivateKeyInfo and a
// SubjectPublicKeyInfo.
struct KcdsaKey {
  ByteString pki, spki;
  std::map<std::string, std::string> values;  // P, Q, G, X, Y, Z, M, R, S of the example
};

inline std::string IntegerHex(const std::string& magnitudeHex) {
  std::string content = magnitudeHex;
  if (content.size() % 2) content = "0" + content;
  if (std::stoi(content.substr(0, 1), nullptr, 16) >= 8) content = "00" + content;
  return rectest::element("02", content);
}

inline const KcdsaKey& Kcdsa() {
  static KcdsaKey key = [] {
    KcdsaKey k;
    auto records = testing_support::ReadVectorFile(testing_support::VectorPathIn(
        testing_support::SourceDir() + "/trustline/VELDLib/primitives", "kcdsa-1024-has160.txt"));
    EXPECT_EQ(records.size(), 1u);
    if (records.empty()) return k;
    k.values = records[0];
    auto& v = k.values;
    const std::string pqg = IntegerHex(v["P"]) + IntegerHex(v["Q"]) + IntegerHex(v["G"]);
    PGenKeyPair gen;
    EXPECT_EQ(gen.makeKeyPairWithGeneratedKey(KEYPAIR_KCDSA_PQG,
                                              FromHex(rectest::seq(pqg + IntegerHex(v["X"]) + IntegerHex(v["Y"]))),
                                              FromHex(rectest::seq(pqg + IntegerHex(v["Y"]))), k.pki, k.spki),
              0)
        << rectest::text(gen.getErrorMessage());
    return k;
  }();
  return key;
}

}  // namespace keyops_tests
