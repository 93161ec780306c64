// Keys, blobs, digests and openssl runs shared by the RSA tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BigInt.h"
#include "MD5.h"
#include "OracleCommands.h"
#include "RSA.h"
#include "SHA1.h"
#include "SHA256.h"
#include "SeededRandomTest.h"

namespace rsa_tests {

using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ToHex;

inline BigInt Int(const std::string& hex) {
  const Bytes b = FromHex(hex);
  BigInt v{};
  EXPECT_EQ(BigInt_FromBytes(&v, b.data(), b.size()), 1);
  return v;
}

inline Bytes IntBytes(const BigInt& v) {
  Bytes out(BigInt_ByteLength(&v));
  BigInt_ToBytes(out.data(), &v);
  return out;
}

inline Bytes EncodePrivate(const RSAKey& key) {
  const int size = RSA_PrivateKeyBlobSize(&key);
  Bytes out(size_t(size) + 1, 0xEE);
  EXPECT_EQ(RSA_EncodePrivateKey(&key, out.data()), size);
  EXPECT_EQ(out.back(), 0xEE) << "the encoder writes exactly the size it reports";
  out.pop_back();
  return out;
}

inline Bytes EncodePublic(const RSAKey& key) {
  const int size = RSA_PublicKeyBlobSize(&key);
  Bytes out(static_cast<size_t>(size));
  EXPECT_EQ(RSA_EncodePublicKey(&key, out.data()), size);
  return out;
}

inline RSAKey DecodePrivate(const Bytes& der) {
  RSAKey key;
  RSA_ClearKey(&key);
  EXPECT_EQ(RSA_DecodePrivateKey(&key, der.data(), long(der.size())), 1);
  return key;
}

// The fields a one-bit corruption of a private key may hit, and the key
// with bit `bit` (counted from the top of the value, so that every field's
// high, middle and low bits are reached) of one of them flipped.
enum class KeyField { kP, kQ, kD, kDP, kDQ, kQInv };

inline BigInt* FieldOf(RSAKey* key, KeyField f) {
  switch (f) {
    case KeyField::kP: return &key->p;
    case KeyField::kQ: return &key->q;
    case KeyField::kD: return &key->d;
    case KeyField::kDP: return &key->dP;
    case KeyField::kDQ: return &key->dQ;
    default: return &key->qInv;
  }
}

inline RSAKey WithBitFlipped(const RSAKey& key, KeyField f, int fromTop) {
  RSAKey out = key;
  BigInt* v = FieldOf(&out, f);
  const int bit = BigInt_BitLength(v) - 1 - fromTop;
  v->magnitude[bit / 32] ^= 1u << (bit % 32);
  while (v->length > 0 && v->magnitude[v->length - 1] == 0) --v->length;
  return out;
}

// The public half of a key, as a peer holds it.
inline RSAKey PublicHalf(const RSAKey& key) {
  RSAKey pub;
  RSA_ClearKey(&pub);
  BigInt_Copy(&pub.n, &key.n);
  BigInt_Copy(&pub.e, &key.e);
  return pub;
}

// PKCS#1 v1.5 DigestInfo of a message under MD5, SHA-1 or SHA-256; the
// prefixes are the DER listed in RFC 8017, section 9.2, note 1.
enum class Hash { kMd5, kSha1, kSha256 };

inline Bytes Digest(Hash h, const Bytes& m) {
  Bytes d(h == Hash::kMd5 ? 16 : h == Hash::kSha1 ? 20 : 32);
  if (h == Hash::kMd5) md5_digest(d.data(), m.data(), uint32_t(m.size()));
  if (h == Hash::kSha1) sha1_digest(d.data(), m.data(), uint32_t(m.size()));
  if (h == Hash::kSha256) sha256_digest(d.data(), m.data(), uint32_t(m.size()));
  return d;
}

inline Bytes DigestInfo(Hash h, const Bytes& m) {
  Bytes out = FromHex(h == Hash::kMd5    ? "3020300c06082a864886f70d020505000410"
                      : h == Hash::kSha1 ? "3021300906052b0e03021a05000414"
                                         : "3031300d060960864801650304020105000420");
  const Bytes d = Digest(h, m);
  out.insert(out.end(), d.begin(), d.end());
  return out;
}

inline const char* OpensslName(Hash h) { return h == Hash::kMd5 ? "md5" : h == Hash::kSha1 ? "sha1" : "sha256"; }

// The keys openssl made for this run (make_rsa_keys.sh): "1024-2",
// "1024-3", "2048-2", "2048-4".
inline std::string FixturePath(const std::string& name, const char* suffix = ".der") {
  const std::string dir = testing_support::TestSetting("RSA_KEY_FIXTURES");
  EXPECT_NE(dir, "") << "RSA_KEY_FIXTURES is not set";
  return (dir.empty() ? std::string(".") : dir) + "/rsa" + name + suffix;
}

inline RSAKey FixtureKey(const std::string& name) {
  return DecodePrivate(testing_support::ReadFile(FixturePath(name)));
}

// Runs "openssl <command> <args>" over files in `dir` and returns the bytes
// it wrote to `dir`/out.bin.
inline Bytes OpensslToFile(const std::string& dir, const std::string& command, const std::string& args) {
  const std::string out = dir + "/out.bin";
  std::remove(out.c_str());
  testing_support::Shell("cd " + testing_support::ShellQuote(dir) + " && openssl " + command + " -out out.bin " + args);
  return testing_support::ReadFile(out);
}

// rsa_oracle.py beside the tests, with arguments; what it printed.
inline std::string RsaOracle(const std::vector<std::string>& args) {
  std::string command =
      testing_support::OraclePython() + " " + testing_support::ShellQuote(testing_support::SourceDir() +
                                                        "/trustline/VELDLib/primitives/tests/rsa_oracle.py");
  for (const auto& a : args) command += " " + testing_support::ShellQuote(a);
  return testing_support::Shell(command);
}

}  // namespace rsa_tests
