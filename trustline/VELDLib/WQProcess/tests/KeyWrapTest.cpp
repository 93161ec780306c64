// The Triple-DES and RC2 key wraps of RFC 3217, checked against openssl:
// `openssl enc -des3-wrap` opens our Triple-DES wraps and makes wraps we
// open; each RC2 pass is run by `openssl enc -rc2-40-cbc|-rc2-64-cbc|-rc2-cbc
// -nopad` (legacy provider) and the checksum by sha1sum, both ways. Then the
// round trips of every RC2 code and CEK length, and each refusal.
#include "ByteStringTestSupport.h"
#include "PKEKAlgorithm.h"
#include "RecordTestUtil.h"
#include "SeededRandomTest.h"
#include "TestSupport.h"
#include "WQAlgID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using bytestring_tests::BS;
using rectest::bs;
using rectest::chain;
using rectest::hex;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// IV of the outer CBC pass in both oracle helpers; oracleWrap encrypts under it and oracleOpen
// decrypts under it, so the two must share this one value.
const char kSecondIv[] = "4adda22c79e82105";
// Three-key Triple-DES KEK as 48 hex digits (24 octets), passed unchanged to openssl's -K and to
// setKEK so both sides encrypt under the same key.
const char kTripleDesKek[] = "0123456789abcdeffedcba98765432100123456789abcdef";

ByteString runOracle(const std::string& command, const ByteString& input) {
  const std::string in(reinterpret_cast<const char*>(input.getBytes()), static_cast<size_t>(input.getLength()));
  // The input octets go to the command's standard input. Standard error is dropped, so only the
  // cipher output comes back, and it is taken as raw octets, not text.
  const testing_support::CommandResult run = RunCommand(command + " 2>/dev/null", in);
  // A non-zero exit is a non-fatal failure that names the command. The output is still returned,
  // so a later comparison also fails instead of the test stopping here.
  EXPECT_EQ(run.exit_code, 0) << command;
  return BS(run.output);
}

// One CBC pass of openssl without padding.
ByteString opensslCbc(bool decrypt, const std::string& cipher, const std::string& kek, const std::string& iv,
                      const ByteString& input) {
  // With -nopad openssl adds and strips nothing, so the input must already be whole 8-octet blocks
  // and the output has the same length. The legacy provider supplies RC2, and the default provider
  // is listed alongside it for des-ede3-cbc.
  return runOracle(std::string("openssl enc ") + (decrypt ? "-d " : "") + "-" + cipher +
                       " -nopad -provider legacy -provider default -K " + kek + " -iv " + iv,
                   input);
}

// The first 8 octets of the SHA-1 digest, by sha1sum.
std::string checksumHex(const ByteString& data) {
  const std::string in(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getLength()));
  const testing_support::CommandResult run = RunCommand("sha1sum", in);
  EXPECT_EQ(run.exit_code, 0);
  // sha1sum prints the digest as 40 lower-case hex digits followed by the file name; the first 16
  // digits are the digest's first 8 octets.
  return run.output.substr(0, 16);
}

std::string octetHex(int octet) {
  // The cast keeps only the low 8 bits, so pattern may pass values past 255: 300 becomes 0x2c and
  // is written "2c".
  const uint8_t one = static_cast<uint8_t>(octet);
  return testing_support::ToHex(&one, 1);
}

ByteString reversed(const ByteString& in) {
  std::string s(reinterpret_cast<const char*>(in.getBytes()), static_cast<size_t>(in.getLength()));
  // The RFC 3217 wraps reverse the octet order of the IV and first ciphertext between the two CBC
  // passes; the oracles use this for that step.
  std::reverse(s.begin(), s.end());
  return BS(s);
}

// The wrap made by the oracles alone, of a payload (length octet, key and
// pad, or the key) with the IV given.
ByteString oracleWrap(const std::string& cipher, const std::string& kek, const std::string& iv,
                      const std::string& payloadHex) {
  // First pass: the payload followed by its 8-octet checksum, encrypted under the given IV.
  // Payload plus checksum must fill whole blocks because -nopad adds nothing; a 24-octet
  // Triple-DES key gives 32 octets.
  const ByteString first = opensslCbc(false, cipher, kek, iv, bs(payloadHex + checksumHex(bs(payloadHex))));
  // Second pass: the IV goes in front of the first ciphertext, the whole is reversed and encrypted
  // under kSecondIv. The 32 octets above plus the 8-octet IV give the 40 the Triple-DES test
  // expects.
  return opensslCbc(false, cipher, kek, kSecondIv, reversed(bs(iv + hex(first))));
}

// What the oracles find inside a wrap: the payload, after the checksum
// was found right.
std::string oracleOpen(const std::string& cipher, const std::string& kek, const ByteString& wrapped) {
  // Undoes the second pass and the reversal, leaving the IV's 16 hex digits followed by the first
  // ciphertext.
  const std::string inOrder = hex(reversed(opensslCbc(true, cipher, kek, kSecondIv, wrapped)));
  // The recovered IV decrypts the rest, giving the payload followed by the checksum.
  const std::string inner = hex(opensslCbc(true, cipher, kek, inOrder.substr(0, 16), bs(inOrder.substr(16))));
  const std::string payload = inner.substr(0, inner.size() - 16);
  // The last 16 hex digits must equal the checksum computed over the payload. A mismatch fails the
  // test, but the payload is still returned for the caller's own check.
  EXPECT_EQ(inner.substr(inner.size() - 16), checksumHex(bs(payload)));
  return payload;
}

std::string pattern(int length, int seed) {
  std::string out;
  // Octet i is (i*37 + seed*11 + 5) mod 256, so seed 0 starts 05 2a 4f. A given length and seed
  // always give the same hex, so the library and openssl can be fed identical keys.
  for (int i = 0; i < length; ++i) out += octetHex(i * 37 + seed * 11 + 5);
  return out;
}

// Odd parity forced on every octet, written out from its definition.
std::string oddParity(const std::string& keyHex) {
  const ByteString key = bs(keyHex);
  std::string out;
  for (int i = 0; i < key.getLength(); ++i) {
    // The low bit is cleared, then set again only when the other seven bits hold an even number of
    // ones. Each octet so ends with an odd count: 00 becomes 01, and 03 becomes 02.
    int octet = key.getBytes()[i] & 0xFE;
    if (__builtin_popcount(octet) % 2 == 0) octet |= 1;
    out += octetHex(octet);
  }
  return out;
}

// One row per RC2 code checked against openssl: the library's code, the openssl cipher and a KEK,
// which is 5, 8 and 16 octets for the three rows in order.
struct Rc2 {
  int algId;
  const char* cipher;  // openssl's name, for the effective key bits of the code
  const char* kek;
};
const Rc2 kOpensslRc2[] = {
    {ALGID_RC2_40, "rc2-40-cbc", "88bca90e90"},
    {ALGID_RC2_64, "rc2-64-cbc", "0123456789abcdef"},
    {ALGID_RC2_128, "rc2-cbc", "000102030405060708090a0b0c0d0e0f"},
};

TEST(KeyWrap, TripleDesBothWaysWithOpenssl) {
  for (int seed = 0; seed < 3; ++seed) {
    SCOPED_TRACE(seed);
    // The CEK gets odd parity first. The library's Triple-DES unwrap refuses even parity (code 5
    // in Refusals), and openssl's unwrap returns the octets as they were wrapped, so only an
    // odd-parity key compares equal in both directions.
    const std::string cek = oddParity(pattern(24, seed));
    PKEKAlgorithm kek;
    kek.setKEK(bs(kTripleDesKek));
    ByteString wrapped;
    ASSERT_EQ(kek.wrapTripleDESKey(bs(cek), wrapped), 0) << chain(kek.getErrorMessage());
    // 24 key octets, 8 checksum octets and 8 IV octets.
    ASSERT_EQ(wrapped.getLength(), 40);
    // openssl's built-in des3-wrap and the two-pass oracle must both open the library's wrap to
    // the same key.
    EXPECT_EQ(hex(runOracle(std::string("openssl enc -d -des3-wrap -K ") + kTripleDesKek, wrapped)), cek);
    EXPECT_EQ(oracleOpen("des-ede3-cbc", kTripleDesKek, wrapped), cek);

    const ByteString theirs = runOracle(std::string("openssl enc -des3-wrap -K ") + kTripleDesKek, bs(cek));
    // The output starts non-empty so the check below shows that unwrap replaces its contents
    // instead of adding to them.
    ByteString opened("stale");
    ASSERT_EQ(kek.unwrapTripleDESKey(theirs, opened), 0) << chain(kek.getErrorMessage());
    EXPECT_EQ(hex(opened), cek);
  }
}

TEST(KeyWrap, Rc2PassesMatchOpenssl) {
  for (const Rc2& r : kOpensslRc2) {
    // The lengths cover less than one block, exactly one block with the length octet (7) and
    // several blocks.
    for (int length : {5, 7, 8, 16, 23, 32}) {
      SCOPED_TRACE(std::string(r.cipher) + " " + std::to_string(length));
      // The seed is the algorithm code, so each row wraps different key octets.
      const std::string cek = pattern(length, r.algId);
      PKEKAlgorithm kek;
      kek.setKEK(bs(r.kek));
      ByteString wrapped;
      ASSERT_EQ(kek.wrapRC2Key(bs(cek), r.algId, wrapped), 0) << chain(kek.getErrorMessage());
      const std::string payload = oracleOpen(r.cipher, r.kek, wrapped);
      // The length octet, the key, then random octets up to a whole block.
      EXPECT_EQ(payload.size() / 2, static_cast<size_t>((length + 1 + 7) / 8 * 8));
      // Only the length octet and the key are compared, because the pad after them is random.
      // Length 5 gives a 6-octet prefix inside an 8-octet payload.
      EXPECT_EQ(payload.substr(0, 2 + 2 * length), octetHex(length) + cek);

      // A wrap the oracles made, with their own IV and pad, opens here.
      const std::string padHex = pattern((8 - (length + 1) % 8) % 8, 3);
      // The oracle wrap has its own fixed IV and a patterned pad, so the library must follow the
      // length octet instead of its own layout.
      const ByteString theirs = oracleWrap(r.cipher, r.kek, "0706050403020100", octetHex(length) + cek + padHex);
      ByteString opened;
      ASSERT_EQ(kek.unwrapRC2Key(theirs, r.algId, opened), 0) << chain(kek.getErrorMessage());
      EXPECT_EQ(hex(opened), cek);
    }
  }
}

// Every RC2 code and CEK length 5 to 32 round trips; the output is the
// padded length plus checksum and IV, and two wraps of one key differ.
TEST(KeyWrap, RoundTripsEveryRc2CodeAndLength) {
  // Counts through every code from ALGID_RC2_40 to ALGID_RC2_256. One KEK object per code is
  // reused for all 28 lengths.
  for (int algId = ALGID_RC2_40; algId <= ALGID_RC2_256; ++algId) {
    PKEKAlgorithm kek;
    // A 32-octet KEK that differs for each code.
    kek.setKEK(bs(pattern(32, algId)));
    for (int length = 5; length <= 32; ++length) {
      SCOPED_TRACE(std::to_string(algId) + " " + std::to_string(length));
      const ByteString cek = bs(pattern(length, length));
      ByteString one, two, opened;
      ASSERT_EQ(kek.wrapRC2Key(cek, algId, one), 0) << chain(kek.getErrorMessage());
      ASSERT_EQ(kek.wrapRC2Key(cek, algId, two), 0);
      // Payload rounded up to whole blocks, plus 8 checksum and 8 IV octets: length 5 gives 8 + 16
      // = 24, and length 32 gives 40 + 16 = 56.
      EXPECT_EQ(one.getLength(), (length + 1 + 7) / 8 * 8 + 16);
      // The wrap draws random octets (see FailingGeneratorFailsTheWrap), so a second wrap of the
      // same key under the same KEK must not give the same output.
      EXPECT_NE(hex(one), hex(two));
      ASSERT_EQ(kek.unwrapRC2Key(one, algId, opened), 0) << chain(kek.getErrorMessage());
      EXPECT_EQ(hex(opened), hex(cek));
      ASSERT_EQ(kek.unwrapRC2Key(two, algId, opened), 0);
      EXPECT_EQ(hex(opened), hex(cek));
    }
  }
  // Triple DES gives the key back with odd parity forced.
  PKEKAlgorithm kek;
  kek.setKEK(bs(kTripleDesKek));
  // Only the first 48 hex digits are wrapped: octets 00 through 17, with no parity forced on them
  // beforehand.
  const std::string cek = "000102030405060708090a0b0c0d0e0f101112131415161718";
  ByteString wrapped, opened;
  ASSERT_EQ(kek.wrapTripleDESKey(bs(cek.substr(0, 48)), wrapped), 0);
  ASSERT_EQ(kek.unwrapTripleDESKey(wrapped, opened), 0);
  // The key comes back with odd parity forced on every octet, so it differs from the key that was
  // wrapped.
  EXPECT_EQ(hex(opened), oddParity(cek.substr(0, 48)));
  EXPECT_EQ(kek.checkOddParity(opened), 0);
  // The raw key fails the check with 1; for example, its first octet 00 has no bits set.
  EXPECT_EQ(kek.checkOddParity(bs(cek.substr(0, 48))), 1);
}

// Each refusal: its code and text, and no output written.
TEST(KeyWrap, Refusals) {
  const std::string rc2Kek = "000102030405060708090a0b0c0d0e0f";
  // Takes the wrap by value and changes one octet by XOR with 0x40, so the caller's copy is left
  // as it was.
  const auto flip = [](ByteString w, int at) {
    unsigned char octet = 0;
    w.getAt(at, octet);
    w.setAt(at, static_cast<unsigned char>(octet ^ 0x40));
    return w;
  };
  // Each call builds a new Triple-DES wrap of an odd-parity 24-octet key under kTripleDesKek, for
  // flip to damage.
  const auto wrapped3des = [] {
    PKEKAlgorithm k;
    k.setKEK(bs(kTripleDesKek));
    ByteString w;
    k.wrapTripleDESKey(bs(oddParity(pattern(24, 1))), w);
    return w;
  };
  // The same for a 16-octet RC2 key under rc2Kek with ALGID_RC2_128. Sixteen octets plus the
  // length octet pad to 24, so the wrap is 40 octets and octet 39 is its last.
  const auto wrappedRc2 = [&] {
    PKEKAlgorithm k;
    k.setKEK(bs(rc2Kek));
    ByteString w;
    k.wrapRC2Key(bs(pattern(16, 1)), ALGID_RC2_128, w);
    return w;
  };
  struct Case {
    const char* name;
    // Whether the loop sets a KEK; which KEK it sets is chosen by the first letter of the case
    // name.
    bool setKek;
    std::function<int(PKEKAlgorithm&, ByteString&)> run;
    int code;
    const char* trace;
  };
  const Case cases[] = {
      {"Triple DES wrap without a KEK", false, [](PKEKAlgorithm& k, ByteString& out) {
         return k.wrapTripleDESKey(bs(pattern(24, 0)), out); }, 6,
       "PKEKAlgorithm::wrapTripleDESKey-m_bsKEK(6),KEK is not set."},
      {"RC2 wrap without a KEK", false, [](PKEKAlgorithm& k, ByteString& out) {
         return k.wrapRC2Key(bs(pattern(16, 0)), ALGID_RC2_40, out); }, 6,
       "PKEKAlgorithm::wrapRC2Key-m_bsKEK(6),KEK is not set."},
      {"RC2 wrap with the Triple DES code and a KEK", true, [](PKEKAlgorithm& k, ByteString& out) {
         // With the Triple-DES code, the RC2 wrap gives the unsupported-algorithm refusal whether
         // or not a KEK is set, so the algorithm is checked before the KEK.
         return k.wrapRC2Key(bs(pattern(16, 0)), ALGID_DES_EDE3, out); }, 1,
       "PKEKAlgorithm::wrapRC2Key-nAlgorithm(1),The algorithm(3011) is not supported."},
      {"RC2 wrap with the Triple DES code, no KEK", false, [](PKEKAlgorithm& k, ByteString& out) {
         return k.wrapRC2Key(bs(pattern(16, 0)), ALGID_DES_EDE3, out); }, 1,
       "PKEKAlgorithm::wrapRC2Key-nAlgorithm(1),The algorithm(3011) is not supported."},
      {"Triple DES wrap of 16 octets", true, [](PKEKAlgorithm& k, ByteString& out) {
         return k.wrapTripleDESKey(bs(pattern(16, 0)), out); }, 1,
       "PKEKAlgorithm::wrapTripleDESKey-bsTBEKey(1),bsTBEKey is not 24."},
      {"Triple DES unwrap of 32 octets", true, [](PKEKAlgorithm& k, ByteString& out) {
         // Unwrap accepts exactly 40 octets; 32 and 48 are both refused with the same text.
         return k.unwrapTripleDESKey(bs(pattern(32, 0)), out); }, 1,
       "PKEKAlgorithm::unwrapTripleDESKey-bsTBDKey(1),Encrypted Key length is not 40."},
      {"Triple DES unwrap of 48 octets", true, [](PKEKAlgorithm& k, ByteString& out) {
         return k.unwrapTripleDESKey(bs(pattern(48, 0)), out); }, 1,
       "PKEKAlgorithm::unwrapTripleDESKey-bsTBDKey(1),Encrypted Key length is not 40."},
      {"Triple DES first octet changed", true, [&](PKEKAlgorithm& k, ByteString& out) {
         // Changing the first, a middle or the last octet each leads to the checksum refusal, code
         // 4.
         return k.unwrapTripleDESKey(flip(wrapped3des(), 0), out); }, 4,
       "PKEKAlgorithm::unwrapTripleDESKey-bsIcv(4),Checksum is different."},
      {"Triple DES octet 20 changed", true, [&](PKEKAlgorithm& k, ByteString& out) {
         return k.unwrapTripleDESKey(flip(wrapped3des(), 20), out); }, 4,
       "PKEKAlgorithm::unwrapTripleDESKey-bsIcv(4),Checksum is different."},
      {"Triple DES last octet changed", true, [&](PKEKAlgorithm& k, ByteString& out) {
         return k.unwrapTripleDESKey(flip(wrapped3des(), 39), out); }, 4,
       "PKEKAlgorithm::unwrapTripleDESKey-bsIcv(4),Checksum is different."},
      {"Triple DES key with even parity", true, [](PKEKAlgorithm& k, ByteString& out) {
         // openssl wraps 00 followed by 23 odd-parity octets, with a correct checksum. Only the
         // parity check can fail, on the first octet, which has no bits set.
         return k.unwrapTripleDESKey(oracleWrap("des-ede3-cbc", kTripleDesKek, "0011223344556677",
                                                "00" + oddParity(pattern(23, 2))), out); }, 5,
       "PKEKAlgorithm::unwrapTripleDESKey-bsCek(5),Odd parity is incorrect."},
      {"RC2 unwrap of 36 octets", true, [](PKEKAlgorithm& k, ByteString& out) {
         return k.unwrapRC2Key(bs(pattern(36, 0)), ALGID_RC2_128, out); }, 1,
       "PKEKAlgorithm::unwrapRC2Key-bsTBDKey(1),Wrapped content-encryption key is not multiple of 8 octets."},
      {"RC2 unwrap of 16 octets", true, [](PKEKAlgorithm& k, ByteString& out) {
         // Sixteen octets are whole blocks but fall below the 24-octet minimum, so the
         // shorter-than text appears instead of the multiple-of text.
         return k.unwrapRC2Key(bs(pattern(16, 0)), ALGID_RC2_128, out); }, 1,
       "PKEKAlgorithm::unwrapRC2Key-bsTBDKey(1),Wrapped content-encryption key is shorter than 24 octets."},
      {"RC2 first octet changed", true, [&](PKEKAlgorithm& k, ByteString& out) {
         return k.unwrapRC2Key(flip(wrappedRc2(), 0), ALGID_RC2_128, out); }, 5,
       "PKEKAlgorithm::unwrapRC2Key-ICV(5),Checksum is different."},
      {"RC2 last octet changed", true, [&](PKEKAlgorithm& k, ByteString& out) {
         return k.unwrapRC2Key(flip(wrappedRc2(), 39), ALGID_RC2_128, out); }, 5,
       "PKEKAlgorithm::unwrapRC2Key-ICV(5),Checksum is different."},
      {"RC2 pad of 14 octets", true, [&](PKEKAlgorithm& k, ByteString& out) {
         // The length octet 01 leaves 14 of the 16 payload octets as pad, more than the limit of
         // 7.
         return k.unwrapRC2Key(oracleWrap("rc2-cbc", rc2Kek, "0011223344556677", "01" + pattern(15, 4)),
                               ALGID_RC2_128, out); }, 6,
       "PKEKAlgorithm::unwrapRC2Key-bsLeckpad(6),PAD length is more than 7."},
      {"RC2 length octet past the octets after it", true, [&](PKEKAlgorithm& k, ByteString& out) {
         // The length octet c8 is 200, more than the 15 octets that follow it.
         return k.unwrapRC2Key(oracleWrap("rc2-cbc", rc2Kek, "0011223344556677", "c8" + pattern(15, 4)),
                               ALGID_RC2_128, out); }, 6,
       "PKEKAlgorithm::unwrapRC2Key-bsLeckpad(6),Key length is more than the octets after it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PKEKAlgorithm kek;
    // Names that start with 'R' are the RC2 cases and get the RC2 KEK; all others get the
    // Triple-DES KEK.
    if (c.setKek) kek.setKEK(bs(c.name[0] == 'R' ? rc2Kek : kTripleDesKek));
    // out starts as "kept" so the check below proves that a refusal leaves it untouched.
    ByteString out("kept");
    EXPECT_EQ(c.run(kek, out), c.code);
    EXPECT_EQ(chain(kek.getErrorMessage()), c.trace);
    EXPECT_EQ(hex(out), hex(ByteString("kept")));
    // A refusal neither sets nor clears the KEK: a KEK is present exactly when the case set one.
    EXPECT_EQ(kek.getKEK().getLength() > 0, c.setKek) << "a wrap draws no KEK";
    // After each refusal getError reads 0; the code shows only in the return value and in the
    // message chain.
    EXPECT_EQ(kek.getError(), 0);
  }
}

class KeyWrapRandom : public primitives_tests::SeededRandomTest {};

// A generator that fails fails the wrap, with its text.
TEST_F(KeyWrapRandom, FailingGeneratorFailsTheWrap) {
  // With failing_ set the generator fails, and the Triple-DES wrap reports 5 with the generator's
  // message chained under its own.
  failing_ = true;
  rng_internal::ResetForTesting();
  PKEKAlgorithm kek;
  kek.setKEK(bs(kTripleDesKek));
  ByteString out("kept");
  EXPECT_EQ(kek.wrapTripleDESKey(bs(pattern(24, 0)), out), 5);
  EXPECT_EQ(chain(kek.getErrorMessage()),
            "PKEKAlgorithm::wrapTripleDESKey-random(5),WQRandom::GenerateRandom-ECSP_GenerateRandom(4), "
            "Staged operation failed.(110)");
  rng_internal::ResetForTesting();
  // The RC2 wrap meets the same failure and also returns 5, and out still holds "kept" after both.
  EXPECT_EQ(kek.wrapRC2Key(bs(pattern(16, 0)), ALGID_RC2_40, out), 5);
  EXPECT_EQ(hex(out), hex(ByteString("kept")));
}

}  // namespace
