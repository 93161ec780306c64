// WQHash, WQMac and WQRandom: digests against `openssl dgst` and `rhash`,
// HMACs (one-shot, staged and keyed) against `openssl mac`, the DES CBC-MAC
// against `openssl enc`, the staged forms against the one-shot ones, and
// the codes and traces of their failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OracleCommands.h"
#include "RandomGenerators.h"
#include "SeededRandomTest.h"
#include "WQAlgID.h"
#include "WQTestSupport.h"
#include "WQHash.h"
#include "WQMac.h"
#include "WQRandom.h"

namespace {

using primitives_tests::AsBytes;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::PseudoRandomBytes;
using primitives_tests::RunOracle;
using primitives_tests::ToHex;

using wq_tests::B;
using wq_tests::BS;
using wq_tests::Str;
using wq_tests::Trace;

Bytes OracleDigest(int algId, const Bytes& data) {
  if (algId == ALGID_HAS160) {
    std::string hex = RunOracle("rhash --simple --has160 -", data);
    // rhash with --simple prints the hex digest followed by the file name; the first 40 hex digits
    // are the 20-byte HAS-160 digest, and the trailing name and newline are dropped.
    return FromHex(hex.substr(0, 40));
  }
  // Any id other than MD5, SHA1 or HAS-160 is sent to sha256, so the case tables that call this
  // must stay within those four ids.
  const char* name = algId == ALGID_MD5 ? "md5" : algId == ALGID_SHA1 ? "sha1" : "sha256";
  return AsBytes(RunOracle(std::string("openssl dgst -binary -") + name, data));
}

// Any id other than ALGID_HMAC_SHA1 is computed as HMAC-MD5. The key goes on the command line as
// hex, so key bytes of any value, zero included, reach openssl unchanged.
Bytes OracleHmac(int algId, const Bytes& key, const Bytes& data) {
  const char* digest = algId == ALGID_HMAC_SHA1 ? "SHA1" : "MD5";
  return AsBytes(RunOracle(std::string("openssl mac -binary -digest ") + digest + " -macopt hexkey:" + ToHex(key) +
                               " HMAC",
                           data));
}

// ISO 9797-1 MAC algorithm 1 with zero fill: the last block of DES-CBC under
// a zero IV.
Bytes OracleDesMac(const Bytes& key, Bytes data) {
  while (data.empty() || data.size() % 8 != 0) data.push_back(0);
  // -nopad accepts only whole blocks, which the loop above guarantees; empty data becomes one zero
  // block. DES-CBC comes from the legacy provider, and the default provider stays loaded beside
  // it.
  Bytes cbc = AsBytes(RunOracle("openssl enc -des-cbc -nopad -provider legacy -provider default -K " + ToHex(key) +
                                    " -iv 0000000000000000",
                                data));
  // The MAC is the last 8-byte ciphertext block. For example, 13 bytes are zero-filled to 16,
  // giving two blocks, and the second block is returned.
  return Bytes(cbc.end() - 8, cbc.end());
}

// ---- WQHash ----

TEST(WQHash, DigestsMatchTheOraclesOneShotAndStaged) {
  const Bytes abc = AsBytes("abc");
  struct Case {
    int algId;
    size_t length;
  };
  // The lengths sit around the 64-byte block: 55 is the longest message whose padding fits one
  // block, 56 needs a second block, 64 is exactly one block, and 0 is empty input.
  const Case cases[] = {
      {ALGID_MD5, 0},      {ALGID_MD5, 1000},     {ALGID_SHA1, 55},      {ALGID_SHA1, 64},
      {ALGID_SHA1, 10007}, {ALGID_SHA256, 56},    {ALGID_SHA256, 4096},  {ALGID_HAS160, 0},
      {ALGID_HAS160, 119}, {ALGID_HAS160, 3001},
  };
  // The seed advances per case so each case hashes different bytes. Expected values come from the
  // oracle, so any seed works.
  uint32_t seed = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.algId) + "/" + std::to_string(c.length));
    const Bytes data = PseudoRandomBytes(c.length, seed++);
    const Bytes expected = OracleDigest(c.algId, data);
    WQHash hash;
    // out starts non-empty, so the equality below also shows that DigestData replaces the string
    // rather than appending to it.
    ByteString out("kept");
    ASSERT_EQ(hash.DigestData(c.algId, BS(data), out, 1), 0);
    EXPECT_EQ(ToHex(B(out)), ToHex(expected));

    ASSERT_EQ(hash.DigestData_Init(c.algId), 0);
    size_t at = 0;
    // Feeds pieces of 1, 63 and 700 bytes through the pointer overload, stopping when the data
    // runs out. For length 55 the pieces are 1, then min(63, 54) = 54, and then n = 0 breaks.
    // Length 0 breaks at once.
    for (size_t piece : {size_t(1), size_t(63), size_t(700)}) {
      const size_t n = std::min(piece, data.size() - at);
      if (n == 0) break;
      ASSERT_EQ(hash.DigestData_Update(data.data() + at, int(n)), 0);
      at += n;
    }
    // The remainder goes through the ByteString overload and may be empty (lengths 0 and 55).
    // Length 10007 leaves 10007 - 764 = 9243 bytes. So an empty Update is exercised too.
    ASSERT_EQ(hash.DigestData_Update(BS(Bytes(data.begin() + long(at), data.end()))), 0);
    ByteString staged;
    ASSERT_EQ(hash.DigestData_Final(staged), 0);
    EXPECT_EQ(B(staged), expected);
  }
}

TEST(WQHash, IterationsAndTheFips180Example) {
  WQHash hash;
  ByteString once;
  ASSERT_EQ(hash.DigestData(ALGID_SHA1, ByteString("abc"), once, 1), 0);
  const auto sha1 = testing_support::ReadVectorFile(testing_support::SharedVectorPath("sha1-fips180-2.txt"), 4);
  EXPECT_EQ(ToHex(B(once)), testing_support::VectorNamed(sha1, "\"abc\"").at("MD"));
  // Iteration counts of 0 and -5 give the same digest as 1, so any count below 1 hashes once.
  for (int iterations : {0, -5}) {
    ByteString same;
    ASSERT_EQ(hash.DigestData(ALGID_SHA1, ByteString("abc"), same, iterations), 0);
    EXPECT_EQ(B(same), B(once));
  }
  // The reference feeds each digest into the next hash. An iteration count of 3 therefore means
  // SHA-1 applied to its own 20-byte output, three times in all.
  const std::string expected = testing_support::Python(
      "import hashlib\n"
      "d = b'abc'\n"
      "for _ in range(3): d = hashlib.sha1(d).digest()\n"
      "print(d.hex())");
  ByteString thrice;
  ASSERT_EQ(hash.DigestData(ALGID_SHA1, ByteString("abc"), thrice, 3), 0);
  EXPECT_EQ(ToHex(B(thrice)), expected);
  // Signature identifiers hash with their own digest.
  ByteString sha256;
  // A signature id selects its digest, here SHA-256, and the result must match the FIPS 180-2
  // vector for "abc".
  ASSERT_EQ(hash.DigestData(ALGID_RSA2048_SHA256, ByteString("abc"), sha256, 1), 0);
  const auto sha256File = testing_support::ReadVectorFile(testing_support::SharedVectorPath("sha256-fips180-2.txt"), 4);
  EXPECT_EQ(ToHex(B(sha256)), testing_support::VectorNamed(sha256File, "\"abc\"").at("MD"));
}

TEST(WQHash, FailuresAndTheirTraces) {
  WQHash hash;
  ByteString out("kept");
  // An unknown id returns 1, and the trace reads "[file]Class::Method-message(code)".
  EXPECT_EQ(hash.DigestData(9999, ByteString("abc"), out, 1), 1);
  EXPECT_EQ(Trace(hash), "[WQHash.cpp]WQHash::DigestData-The AlgID(9999) is not supported.(1)");
  // MD2 and MD4 pass WQHash's own check but are refused by the layer below. That gives return 4
  // and an inner code 1105 in the trace.
  for (int algId : {ALGID_MD2, ALGID_MD4}) {
    EXPECT_EQ(hash.DigestData(algId, ByteString("abc"), out, 1), 4);
    EXPECT_EQ(Trace(hash),
              "[WQHash.cpp]WQHash::DigestData-ECSP_DigestData(4),Init stage; Invalid algorithm identifier.(1105)");
  }
  // None of the three failures touched out. getError() stays 0 afterwards, so the trace is the
  // only record of the failure.
  EXPECT_EQ(Str(out), "kept");
  EXPECT_EQ(hash.getError(), 0);

  WQHash fresh;
  // A fresh object holds no context, so Update and Final before any Init both return 1.
  EXPECT_EQ(fresh.DigestData_Update(ByteString("abc")), 1);
  EXPECT_EQ(Trace(fresh),
            "[WQHash.cpp]WQHash::DigestData_Update-m_pECSPCtx(1),At first, You must init(DigestData_Init).");
  EXPECT_EQ(fresh.DigestData_Final(out), 1);

  // A failed Init leaves nothing that Update or Final could use.
  EXPECT_EQ(fresh.DigestData_Init(ALGID_MD4), 4);
  // A refused Init returns 4, and afterwards Update fails with 1 just as if Init had never been
  // called.
  EXPECT_EQ(Trace(fresh), "[WQHash.cpp]WQHash::DigestData_Init-ECSP_DigestDataInit(4), Incompletely terminated.(1)");
  EXPECT_EQ(fresh.DigestData_Update(ByteString("abc")), 1);
  // An unknown id at Init returns 2, not the 1 that DigestData returns, so the codes are specific
  // to each method.
  EXPECT_EQ(fresh.DigestData_Init(7), 2);
  EXPECT_EQ(Trace(fresh), "[WQHash.cpp]WQHash::DigestData_Init-The AlgID(7) is not supported.(2)");
  EXPECT_EQ(fresh.DigestData_Final(out), 1);

  ASSERT_EQ(fresh.DigestData_Init(ALGID_SHA1), 0);
  // A null pointer with a positive length is refused with 2 even after a good Init. out is still
  // "kept" because no Final wrote to it.
  EXPECT_EQ(fresh.DigestData_Update(nullptr, 3), 2);
  EXPECT_EQ(Trace(fresh),
            "[WQHash.cpp]WQHash::DigestData_Update-ECSP_DigestDataUpdate(2), Incompletely terminated.(1)");
  EXPECT_EQ(Str(out), "kept");
}

// ---- WQMac ----

TEST(WQMac, HmacsMatchOpensslMac) {
  struct Case {
    int algId;
    size_t keyLength;
    size_t dataLength;
  };
  // Key lengths fall below, at and above the 64-byte HMAC block (100 and 80 exceed it). Data
  // lengths include the empty message.
  const Case cases[] = {
      {ALGID_HMAC_SHA1, 20, 0},   {ALGID_HMAC_SHA1, 64, 50},  {ALGID_HMAC_SHA1, 100, 2049},
      {ALGID_HMAC_MD5, 16, 3},    {ALGID_HMAC_MD5, 80, 1000},
  };
  // The seed advances twice per case, once for the key and once for the data.
  uint32_t seed = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.algId) + "/" + std::to_string(c.keyLength) + "/" + std::to_string(c.dataLength));
    const Bytes key = PseudoRandomBytes(c.keyLength, seed++);
    const Bytes data = PseudoRandomBytes(c.dataLength, seed++);
    const Bytes expected = OracleHmac(c.algId, key, data);
    WQMac mac;
    // message is kept in a named variable because GenerateMAC may change it in place; the DES MAC
    // extends it, and the check below requires HMAC to leave it alone.
    ByteString message = BS(data);
    ByteString out;
    ASSERT_EQ(mac.GenerateMAC(c.algId, BS(key), message, out), 0);
    EXPECT_EQ(ToHex(B(out)), ToHex(expected));
    EXPECT_EQ(B(message), data) << "HMAC data is never extended";
    EXPECT_EQ(mac.VerifyMAC(c.algId, BS(key), message, out), 0);

    // The data is split at its midpoint. For 3 bytes the halves are 1 and 2 bytes; for 0 bytes
    // both Updates are empty.
    ASSERT_EQ(mac.GenerateMAC_Init(c.algId, BS(key), 0), 0);
    const size_t half = data.size() / 2;
    ASSERT_EQ(mac.GenerateMAC_Update(BS(Bytes(data.begin(), data.begin() + long(half)))), 0);
    ASSERT_EQ(mac.GenerateMAC_Update(BS(Bytes(data.begin() + long(half), data.end()))), 0);
    ByteString staged;
    ASSERT_EQ(mac.GenerateMAC_Final(staged), 0);
    EXPECT_EQ(B(staged), expected);

    // Verification is staged with a single Update and checked against the oracle's MAC, not the
    // one generated above.
    ASSERT_EQ(mac.VerifyMAC_Init(c.algId, BS(key), 0), 0);
    ASSERT_EQ(mac.VerifyMAC_Update(BS(data)), 0);
    EXPECT_EQ(mac.VerifyMAC_Final(BS(expected)), 0);
  }
}

// One object's one-shot MACs in a row keep a record from call to call: keys,
// algorithms and a refused key in between must not leak into the next MAC.
TEST(WQMac, OneShotsInARowMatchTheOracles) {
  struct Case {
    int algId;
    size_t keyLength;  // 0: the weak DES key below
    size_t dataLength;
    uint32_t seed;
  };
  // The first case reappears third, and the MD5 seed-3 case reappears last. The same input must
  // give the same MAC after other keys, other algorithms and a refused DES key.
  const Case cases[] = {
      {ALGID_HMAC_SHA1, 20, 40, 1}, {ALGID_HMAC_SHA1, 100, 7, 2}, {ALGID_HMAC_SHA1, 20, 40, 1},
      {ALGID_HMAC_MD5, 16, 64, 3},  {ALGID_DES_MAC, 8, 13, 4},    {ALGID_DES_MAC, 0, 13, 5},
      {ALGID_DES_MAC, 8, 21, 6},    {ALGID_HMAC_SHA1, 3, 1000, 7}, {ALGID_HMAC_MD5, 16, 64, 3},
  };
  WQMac mac;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.algId) + "/" + std::to_string(c.keyLength) + "/" + std::to_string(c.dataLength));
    // Keys use seeds from 100 and data from 200, so a repeated case seed regenerates identical
    // bytes.
    const Bytes key = c.keyLength ? PseudoRandomBytes(c.keyLength, 100 + c.seed) : FromHex("fefefefefefefefe");
    const Bytes data = PseudoRandomBytes(c.dataLength, 200 + c.seed);
    ByteString message = BS(data);
    ByteString out("kept");
    // The refused key returns 3 and leaves out as "kept". Nothing is compared for that case.
    if (c.keyLength == 0) {
      EXPECT_EQ(mac.GenerateMAC(c.algId, BS(key), message, out), 3);
      EXPECT_EQ(Str(out), "kept");
      continue;
    }
    ASSERT_EQ(mac.GenerateMAC(c.algId, BS(key), message, out), 0);
    // For DES the oracle gets message as it is after the call, since GenerateMAC may have extended
    // it. For HMAC it gets the original data.
    const Bytes expected = c.algId == ALGID_DES_MAC ? OracleDesMac(key, B(message)) : OracleHmac(c.algId, key, data);
    EXPECT_EQ(ToHex(B(out)), ToHex(expected));
  }
}

// A key set once serves MAC after MAC, and the chained rounds give the MAC
// of the MAC as openssl computes it, each XORed into the sum; a new key
// replaces the old one.
TEST(WQMac, KeyedMacsMatchOpensslMac) {
  struct Case {
    int algId;
    size_t keyLength;
    int rounds;
  };
  // The last case sets an empty key with 0 rounds. SetKey must accept it, and ChainKeyedMAC must
  // then leave both strings as they were, because the reference loop never runs.
  const Case cases[] = {{ALGID_HMAC_SHA1, 8, 3}, {ALGID_HMAC_SHA1, 100, 1}, {ALGID_HMAC_MD5, 16, 2},
                        {ALGID_HMAC_SHA1, 0, 0}};
  WQMac mac;
  uint32_t seed = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.algId) + "/" + std::to_string(c.keyLength) + "/" + std::to_string(c.rounds));
    const Bytes key = PseudoRandomBytes(c.keyLength, seed++);
    // SetKey on the same object replaces the previous case's key. Every MAC below is checked
    // against this case's key alone.
    ASSERT_EQ(mac.SetKey(c.algId, BS(key)), 0);
    // The lengths include empty and exactly one 64-byte block. out starts as "old" and must be
    // fully replaced.
    for (size_t length : {12, 0, 64}) {
      const Bytes data = PseudoRandomBytes(length, seed++);
      ByteString out("old");
      ASSERT_EQ(mac.GenerateKeyedMAC(BS(data), out), 0);
      EXPECT_EQ(ToHex(B(out)), ToHex(OracleHmac(c.algId, key, data)));
    }
    // The chain value has the digest's size, 20 bytes for SHA-1 and 16 for MD5, which
    // ChainKeyedMAC requires.
    Bytes chain = PseudoRandomBytes(c.algId == ALGID_HMAC_SHA1 ? 20 : 16, seed++);
    Bytes sum = PseudoRandomBytes(chain.size(), seed++);
    ByteString u = BS(chain), total = BS(sum);
    ASSERT_EQ(mac.ChainKeyedMAC(u, total, c.rounds), 0);
    // Reference chain: for 2 rounds, u = H(H(c)) and total = s ^ H(c) ^ H(H(c)), where H is the
    // HMAC under the set key.
    for (int round = 0; round < c.rounds; ++round) {
      chain = OracleHmac(c.algId, key, chain);
      for (size_t i = 0; i < sum.size(); ++i) sum[i] ^= chain[i];
    }
    EXPECT_EQ(ToHex(B(u)), ToHex(chain));
    EXPECT_EQ(ToHex(B(total)), ToHex(sum));
  }
}

TEST(WQMac, KeyedFailuresAndTheirTraces) {
  const Bytes key(20, 0x0b);
  WQMac mac;
  // u and sum are filled with 1s and 2s, so any write to them by a refused call shows up.
  ByteString out("kept"), u(Bytes(20, 1).data(), 20), sum(Bytes(20, 2).data(), 20);
  // Before any SetKey, both keyed calls return 1 and name SetKey in the trace.
  EXPECT_EQ(mac.GenerateKeyedMAC(ByteString("data"), out), 1);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::GenerateKeyedMAC-m_pECSPCtx(1),At first, You must init(SetKey).");
  EXPECT_EQ(mac.ChainKeyedMAC(u, sum, 1), 1);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::ChainKeyedMAC-m_pECSPCtx(1),At first, You must init(SetKey).");
  EXPECT_EQ(mac.SetKey(9999, BS(key)), 2);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::SetKey-The AlgID(9999) is not supported.(2)");
  // SetKey refuses this DES key with 4. The following 1 shows no key was kept from the attempt.
  EXPECT_EQ(mac.SetKey(ALGID_DES_MAC, BS(FromHex("0123456789abcdef"))), 4);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::SetKey-ECSP_SetMACKey(4), Incompletely terminated.(1)");
  EXPECT_EQ(mac.GenerateKeyedMAC(ByteString("data"), out), 1) << "a refused key leaves none";

  ASSERT_EQ(mac.SetKey(ALGID_HMAC_SHA1, BS(key)), 0);
  ByteString shortChain(Bytes(19, 1).data(), 19);
  // A 19-byte chain against the 20-byte SHA-1 output is refused with 2, and the inner code is 101.
  EXPECT_EQ(mac.ChainKeyedMAC(shortChain, sum, 1), 2);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::ChainKeyedMAC-ECSP_ChainKeyedMAC(2), Invalid input or output data.(101)");
  // A negative round count is refused with 2, like a wrong length.
  EXPECT_EQ(mac.ChainKeyedMAC(u, sum, -1), 2);
  EXPECT_EQ(B(u), Bytes(20, 1)) << "a refused chain leaves both strings alone";
  EXPECT_EQ(B(sum), Bytes(20, 2));
  // A refused SetKey after a good one drops the good key too, so ChainKeyedMAC is back to 1.
  EXPECT_EQ(mac.SetKey(ALGID_DES_MAC, BS(FromHex("0123456789abcdef"))), 4);
  EXPECT_EQ(mac.ChainKeyedMAC(u, sum, 1), 1) << "a refused key drops the one before";
  ASSERT_EQ(mac.SetKey(ALGID_HMAC_SHA1, BS(key)), 0);
  // ForgetKey discards the key, so GenerateKeyedMAC returns 1 and leaves out as "kept".
  mac.ForgetKey();
  EXPECT_EQ(mac.GenerateKeyedMAC(ByteString("data"), out), 1);
  EXPECT_EQ(Str(out), "kept");
}

// Data of whole blocks gets a block of zeros in the caller's own string
// before the DES CBC-MAC runs; other data is left alone and zero-filled
// inside the MAC.
TEST(WQMac, DesMacExtendsWholeBlocks) {
  const Bytes key = FromHex("0123456789abcdef");
  struct Case {
    size_t length;
    size_t after;
  };
  // Length 0 counts as whole blocks and grows to 8, and 16 grows to 24. 13 and 17 stay as they are
  // and are zero-filled only inside the MAC.
  const Case cases[] = {{0, 8}, {13, 13}, {16, 24}, {17, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The seed is length + 1, so length 0 still gets a nonzero seed.
    const Bytes data = PseudoRandomBytes(c.length, uint32_t(c.length) + 1);
    WQMac mac;
    ByteString message = BS(data);
    ByteString out;
    ASSERT_EQ(mac.GenerateMAC(ALGID_DES_MAC, BS(key), message, out), 0);
    ASSERT_EQ(size_t(message.getLength()), c.after);
    Bytes extended = data;
    extended.resize(c.after, 0);
    EXPECT_EQ(B(message), extended);
    // The oracle gets the extended bytes. For 13 bytes, its own zero fill to 16 matches the fill
    // inside the MAC.
    EXPECT_EQ(ToHex(B(out)), ToHex(OracleDesMac(key, extended)));

    // VerifyMAC extends the caller's string the same way, so it needs a fresh copy of the
    // unextended data.
    ByteString again = BS(data);
    EXPECT_EQ(mac.VerifyMAC(ALGID_DES_MAC, BS(key), again, out), 0);
    EXPECT_EQ(B(again), extended);
  }
}

TEST(WQMac, FailuresAndTheirTraces) {
  const Bytes key(20, 0x0b);
  WQMac mac;
  ByteString data("what do ya want for nothing?");
  ByteString out;
  ASSERT_EQ(mac.GenerateMAC(ALGID_HMAC_SHA1, BS(key), data, out), 0);
  ASSERT_EQ(out.getLength(), 20);

  Bytes wrong = B(out);
  wrong.back() ^= 0x01;
  // A MAC with one flipped bit returns 3 with inner code 3116. The shorter MAC below returns 3
  // with 3101 instead.
  EXPECT_EQ(mac.VerifyMAC(ALGID_HMAC_SHA1, BS(key), data, BS(wrong)), 3);
  EXPECT_EQ(Trace(mac),
            "[WQMac.cpp]WQMac::VerifyMAC-ECSP_VerifyMAC(3),Final stage; Verification of signature or MAC "
            "failed.(3116)");
  wrong.pop_back();
  EXPECT_EQ(mac.VerifyMAC(ALGID_HMAC_SHA1, BS(key), data, BS(wrong)), 3);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::VerifyMAC-ECSP_VerifyMAC(3),Final stage; Invalid input or output "
                        "data.(3101)");
  ByteString kept("kept");
  EXPECT_EQ(mac.GenerateMAC(9999, BS(key), data, kept), 1);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::GenerateMAC-The AlgID(9999) is not supported.(1)");
  // A plain hash id passes WQMac's own check and is refused below with 1105. A 5-byte DES key
  // gives 1107. kept survives all three failures.
  EXPECT_EQ(mac.GenerateMAC(ALGID_SHA1, BS(key), data, kept), 3);
  EXPECT_EQ(Trace(mac),
            "[WQMac.cpp]WQMac::GenerateMAC-ECSP_GenerateMAC(3),Init stage; Invalid algorithm identifier.(1105)");
  EXPECT_EQ(mac.GenerateMAC(ALGID_DES_MAC, ByteString("short"), data, kept), 3);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::GenerateMAC-ECSP_GenerateMAC(3),Init stage; Invalid key value.(1107)");
  EXPECT_EQ(Str(kept), "kept");

  // Staged: a successful Final releases the record.
  ASSERT_EQ(mac.GenerateMAC_Init(ALGID_HMAC_SHA1, BS(key), 0), 0);
  ASSERT_EQ(mac.GenerateMAC_Update(data), 0);
  ASSERT_EQ(mac.GenerateMAC_Final(out), 0);
  // After a successful Final, neither a second Final nor a staged verify Update finds a record;
  // both return 1.
  EXPECT_EQ(mac.GenerateMAC_Final(out), 1);
  EXPECT_EQ(Trace(mac),
            "[WQMac.cpp]WQMac::GenerateMAC_Final-m_pECSPCtx(1),At first, You must init(GenerateMAC_Init).");
  EXPECT_EQ(mac.VerifyMAC_Update(data), 1);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::VerifyMAC_Update-m_pECSPCtx(1),At first, You must init(VerifyMAC_Init).");

  // A failed verification keeps the record; a failed Init leaves none.
  ASSERT_EQ(mac.VerifyMAC_Init(ALGID_HMAC_SHA1, BS(key), 0), 0);
  ASSERT_EQ(mac.VerifyMAC_Update(data), 0);
  // wrong is now 19 bytes. Final returns 2, and a second Final also returns 2, not 1, because a
  // failed verification keeps the record.
  EXPECT_EQ(mac.VerifyMAC_Final(BS(wrong)), 2);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::VerifyMAC_Final-ECSP_VerifyMACFinal(2), Incompletely terminated.(1)");
  EXPECT_EQ(mac.VerifyMAC_Final(BS(wrong)), 2) << "the record is still held";
  EXPECT_EQ(mac.GenerateMAC_Init(ALGID_DES_MAC, BS(FromHex("fefefefefefefefe")), 0), 4);
  EXPECT_EQ(Trace(mac), "[WQMac.cpp]WQMac::GenerateMAC_Init-ECSP_GenerateMACInit(4), Incompletely terminated.(1)");
  // After the refused DES Init returns 4, Update finds no record. After the unknown id at
  // VerifyMAC_Init (2), Final also finds none.
  EXPECT_EQ(mac.GenerateMAC_Update(data), 1);
  EXPECT_EQ(mac.VerifyMAC_Init(77, BS(key), 0), 2);
  EXPECT_EQ(mac.VerifyMAC_Final(out), 1);
}

// ---- WQRandom ----

class WQRandomTest : public primitives_tests::SeededRandomTest {};

TEST_F(WQRandomTest, LengthsAndFailures) {
  WQRandom random;
  for (int algId : {ALGID_RANDOM_X917, ALGID_RANDOM_MD5, ALGID_RANDOM_SHA1}) {
    SCOPED_TRACE(algId);
    ByteString out("old");
    // Lengths of 0 and -3 both yield an empty string in place of "old".
    ASSERT_EQ(random.GenerateRandom(algId, 0, out), 0);
    EXPECT_EQ(out.getLength(), 0);
    ASSERT_EQ(random.GenerateRandom(algId, -3, out), 0);
    EXPECT_EQ(out.getLength(), 0);
    ASSERT_EQ(random.GenerateRandom(algId, 1001, out), 0);
    EXPECT_EQ(out.getLength(), 1001);
  }
  ByteString out("old");
  // An unknown id returns 1 and leaves out untouched. A hash id passes WQRandom's check but is
  // refused below with 4, after out has been cleared.
  EXPECT_EQ(random.GenerateRandom(9999, 8, out), 1);
  EXPECT_EQ(Trace(random), "[WQRandom.cpp]WQRandom::GenerateRandom-The AlgID(9999) is not supported.(1)");
  EXPECT_EQ(Str(out), "old");
  EXPECT_EQ(random.GenerateRandom(ALGID_SHA1, 8, out), 4);
  EXPECT_EQ(Trace(random),
            "[WQRandom.cpp]WQRandom::GenerateRandom-ECSP_GenerateRandom(4), Invalid algorithm identifier.(105)");
  EXPECT_EQ(out.getLength(), 0);

  // With the fixture's failing_ set and the generator state reset, the generator fails with inner
  // code 110 and out stays empty.
  failing_ = true;
  rng_internal::ResetForTesting();
  EXPECT_EQ(random.GenerateRandom(ALGID_RANDOM_SHA1, 8, out), 4);
  EXPECT_EQ(Trace(random),
            "[WQRandom.cpp]WQRandom::GenerateRandom-ECSP_GenerateRandom(4), Staged operation failed.(110)");
  EXPECT_EQ(out.getLength(), 0) << "the output was cleared before the generator ran";
}

// The pool generators hash the buffer they fill: WQRandom hands them zeros.
TEST_F(WQRandomTest, PoolGeneratorsStartFromZeros) {
  // Both runs reset the generator state and seed gen_ with 5, so they draw the same entropy. The
  // direct call, which signals success with 1, fills a zero buffer, and its result must equal
  // WQRandom's output.
  for (int algId : {ALGID_RANDOM_MD5, ALGID_RANDOM_SHA1}) {
    SCOPED_TRACE(algId);
    rng_internal::ResetForTesting();
    gen_.seed(5);
    ByteString out;
    ASSERT_EQ(WQRandom().GenerateRandom(algId, 45, out), 0);

    rng_internal::ResetForTesting();
    gen_.seed(5);
    Bytes zeros(45, 0);
    ASSERT_EQ((algId == ALGID_RANDOM_MD5 ? randpool_bytes_md5 : localpool_bytes_sha1)(zeros.data(), 45), 1);
    EXPECT_EQ(B(out), zeros);
  }
}

}  // namespace
