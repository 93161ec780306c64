// HMAC-SHA1, HMAC-MD5 and the DES CBC-MAC against RFC 2202, `openssl mac`
// and `openssl enc -des-cbc`, staged and one-shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DESMAC.h"
#include "HMAC.h"
#include "OracleCommands.h"

namespace {

using namespace primitives_tests;

struct HmacAlgorithm {
  const char* name;
  const char* opensslDigest;
  size_t size;
  // MAC of the data fed in the given pieces.
  Bytes (*staged)(const Bytes& key, const std::vector<Bytes>& pieces);
  Bytes (*oneShot)(const Bytes& key, const Bytes& data);
};

template <typename Context, void (*Init)(Context*, const uint8_t*, int),
          void (*Update)(Context*, const uint8_t*, uint32_t), void (*Final)(Context*, uint8_t*), size_t kSize>
Bytes Staged(const Bytes& key, const std::vector<Bytes>& pieces) {
  Context ctx;
  Init(&ctx, key.data(), int(key.size()));
  for (const auto& p : pieces) Update(&ctx, p.data(), uint32_t(p.size()));
  Bytes mac(kSize);
  Final(&ctx, mac.data());
  return mac;
}

template <void (*OneShot)(uint8_t*, const uint8_t*, int, const uint8_t*, uint32_t), size_t kSize>
Bytes OneShotMac(const Bytes& key, const Bytes& data) {
  Bytes mac(kSize);
  OneShot(mac.data(), key.data(), int(key.size()), data.data(), uint32_t(data.size()));
  return mac;
}

const HmacAlgorithm kHmacSha1 = {"HMAC-SHA1", "SHA1", 20,
                                 Staged<HMAC_SHA1_CTX, hmac_sha1_init, hmac_sha1_update, hmac_sha1_final, 20>,
                                 OneShotMac<hmac_sha1, 20>};
const HmacAlgorithm kHmacMd5 = {"HMAC-MD5", "MD5", 16,
                                Staged<HMAC_MD5_CTX, hmac_md5_init, hmac_md5_update, hmac_md5_final, 16>,
                                OneShotMac<hmac_md5, 16>};

std::vector<Bytes> Split(const Bytes& data, size_t first) {
  first = std::min(first, data.size());
  return {Bytes(data.begin(), data.begin() + first), Bytes(data.begin() + first, data.end())};
}

Bytes Fill(uint8_t value, size_t n) { return Bytes(n, value); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(HMAC, Rfc2202) {
  struct Case {
    const char* name;
    const HmacAlgorithm* algorithm;
    Bytes key;
    Bytes data;
    const char* mac;
  };
  Bytes key25 = FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819");
  const char* bigKeyText = "Test Using Larger Than Block-Size Key - Hash Key First";
  const char* bigBothText = "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data";
  const Case cases[] = {
      // RFC 2202 section 2: HMAC-MD5.
      {"MD5 case 1", &kHmacMd5, Fill(0x0b, 16), Text("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
      {"MD5 case 2", &kHmacMd5, Text("Jefe"), Text("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
      {"MD5 case 3", &kHmacMd5, Fill(0xaa, 16), Fill(0xdd, 50), "56be34521d144c88dbb8c733f0e8b3f6"},
      {"MD5 case 4", &kHmacMd5, key25, Fill(0xcd, 50), "697eaf0aca3a3aea3a75164746ffaa79"},
      {"MD5 case 5", &kHmacMd5, Fill(0x0c, 16), Text("Test With Truncation"), "56461ef2342edc00f9bab995690efd4c"},
      {"MD5 case 6", &kHmacMd5, Fill(0xaa, 80), Text(bigKeyText), "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {"MD5 case 7", &kHmacMd5, Fill(0xaa, 80), Text(bigBothText), "6f630fad67cda0ee1fb1f562db3aa53e"},
      // RFC 2202 section 3: HMAC-SHA1.
      {"SHA1 case 1", &kHmacSha1, Fill(0x0b, 20), Text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"SHA1 case 2", &kHmacSha1, Text("Jefe"), Text("what do ya want for nothing?"),
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"SHA1 case 3", &kHmacSha1, Fill(0xaa, 20), Fill(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"SHA1 case 4", &kHmacSha1, key25, Fill(0xcd, 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {"SHA1 case 5", &kHmacSha1, Fill(0x0c, 20), Text("Test With Truncation"),
       "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {"SHA1 case 6", &kHmacSha1, Fill(0xaa, 80), Text(bigKeyText), "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"SHA1 case 7", &kHmacSha1, Fill(0xaa, 80), Text(bigBothText), "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToHex(c.algorithm->oneShot(c.key, c.data)), c.mac);
    EXPECT_EQ(ToHex(c.algorithm->staged(c.key, {c.data})), c.mac);
    EXPECT_EQ(ToHex(c.algorithm->staged(c.key, Split(c.data, 7))), c.mac);
  }
}

// Key lengths around the block size (64 used as is, 65 hashed first) and
// data lengths around block boundaries, against `openssl mac`.
TEST(HMAC, MatchesOpensslMac) {
  const size_t keyLengths[] = {0, 1, 20, 63, 64, 65, 200};
  const size_t dataLengths[] = {0, 1, 55, 64, 65, 300};
  std::string dir = testing_support::ScratchDir("hmac");
  for (const HmacAlgorithm* a : {&kHmacSha1, &kHmacMd5}) {
    for (size_t kl : keyLengths) {
      Bytes key = PseudoRandomBytes(kl, uint32_t(kl) + 500);
      std::string keyOption = kl == 0 ? "key:" : "hexkey:" + ToHex(key);
      for (size_t dl : dataLengths) {
        SCOPED_TRACE(std::string(a->name) + " key " + std::to_string(kl) + " data " + std::to_string(dl));
        Bytes data = PseudoRandomBytes(dl, uint32_t(dl) + 900);
        std::string path = dir + "/data";
        testing_support::WriteFile(path, data.data(), data.size());
        std::string out = RunOracle(std::string("openssl mac -digest ") + a->opensslDigest + " -macopt " +
                                        keyOption + " -in " + ShellQuote(path) + " HMAC",
                                    {});
        std::string expected = ToHex(FromHex(out.substr(0, out.find_first_of("\r\n"))));
        EXPECT_EQ(ToHex(a->oneShot(key, data)), expected);
        EXPECT_EQ(ToHex(a->staged(key, Split(data, 33))), expected);
      }
    }
  }
}

// The DES CBC-MAC of zero-padded data is the last block of DES-CBC with a
// zero IV over it.
Bytes CbcMacOracle(const Bytes& key, Bytes data) {
  data.resize((data.size() + 7) / 8 * 8, 0);
  Bytes cipher = AsBytes(RunOracle("openssl enc -des-cbc -nopad -provider legacy -provider default -iv 0000000000000000 -K " +
                                       ToHex(key),
                                   data));
  return cipher.size() >= 8 ? Bytes(cipher.end() - 8, cipher.end()) : Bytes();
}

Bytes DesMacStaged(const Bytes& key, const std::vector<Bytes>& pieces) {
  DESMAC_CTX ctx;
  EXPECT_EQ(desmac_init(&ctx, key.data()), DES_SUCCESS);
  for (const auto& p : pieces) {
    // Whatever follows the caller's piece in memory must not count.
    Bytes padded = p;
    padded.insert(padded.end(), 8, 0xFF);
    desmac_update(&ctx, padded.data(), uint32_t(p.size()));
  }
  Bytes mac(8);
  desmac_final(&ctx, mac.data());
  return mac;
}

Bytes DesMacOneShot(const Bytes& key, const Bytes& data) {
  Bytes mac(8);
  EXPECT_EQ(desmac(mac.data(), key.data(), data.data(), uint32_t(data.size())), DES_SUCCESS);
  return mac;
}

TEST(DESMAC, KnownAnswers) {
  Bytes key = FromHex("0123456789ABCDEF");
  // FIPS 81 key and first block: the MAC of one block is that block enciphered.
  Bytes nowIsT = FromHex("4E6F772069732074");
  EXPECT_EQ(ToHex(DesMacStaged(key, {nowIsT})), "3fa40e8a984d4815");
  EXPECT_EQ(ToHex(DesMacOneShot(key, nowIsT)), "3fa40e8a984d4815");

  // Empty data: eight zero bytes staged, the enciphered zero block one-shot.
  EXPECT_EQ(ToHex(DesMacStaged(key, {})), "0000000000000000");
  EXPECT_EQ(ToHex(DesMacOneShot(key, {})), ToHex(OpensslEcb("des-ecb", key, Bytes(8, 0))));
}

TEST(DESMAC, MatchesCbcOverZeroPaddedData) {
  struct Case {
    const char* name;
    size_t length;
    std::vector<size_t> pieces;  // staged piece sizes (the rest follows)
  };
  const Case cases[] = {
      {"1 byte", 1, {}},
      {"7 bytes", 7, {}},
      {"9 bytes as 3 + 2 + 4", 9, {3, 2}},
      {"9 bytes as 3 + 6", 9, {3}},
      {"16 bytes, no padding block", 16, {5}},
      {"17 bytes", 17, {8, 8}},
      {"1000 bytes", 1000, {1, 7, 8, 9, 100}},
  };
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    Bytes key = PseudoRandomBytes(8, seed + 60);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", key " + ToHex(key));
      Bytes data = PseudoRandomBytes(c.length, uint32_t(c.length) + seed);
      std::vector<Bytes> pieces;
      size_t off = 0;
      for (size_t n : c.pieces) {
        pieces.emplace_back(data.begin() + off, data.begin() + off + n);
        off += n;
      }
      pieces.emplace_back(data.begin() + off, data.end());
      std::string expected = ToHex(CbcMacOracle(key, data));
      EXPECT_EQ(ToHex(DesMacStaged(key, pieces)), expected);
      EXPECT_EQ(ToHex(DesMacStaged(key, {data})), expected);
      EXPECT_EQ(ToHex(DesMacOneShot(key, data)), expected);
    }
  }
}

TEST(DESMAC, WeakKeyIsRefused) {
  for (const char* hex : {"0101010101010101", "01FE01FE01FE01FE"}) {
    SCOPED_TRACE(hex);
    Bytes key = FromHex(hex), data = Text("Now is the time");
    DESMAC_CTX ctx;
    EXPECT_EQ(desmac_init(&ctx, key.data()), DES_WEAK_KEY);
    Bytes mac(8, 0xEE);
    EXPECT_EQ(desmac(mac.data(), key.data(), data.data(), uint32_t(data.size())), DES_WEAK_KEY);
    EXPECT_EQ(ToHex(mac), "eeeeeeeeeeeeeeee");
  }
}

template <typename Context>
bool AllZero(const Context& ctx) {
  const auto* p = reinterpret_cast<const uint8_t*>(&ctx);
  return std::all_of(p, p + sizeof ctx, [](uint8_t b) { return b == 0; });
}

// Contexts that held key material are wiped by the final step and by the
// wipe function an owner calls when it drops an unfinished context.
TEST(MACContexts, KeyMaterialIsWiped) {
  Bytes key = PseudoRandomBytes(24, 5), data = PseudoRandomBytes(40, 6);
  uint8_t mac[20];
  {
    HMAC_SHA1_CTX a, b;
    hmac_sha1_init(&a, key.data(), int(key.size()));
    hmac_sha1_init(&b, key.data(), int(key.size()));
    hmac_sha1_update(&a, data.data(), uint32_t(data.size()));
    hmac_sha1_final(&a, mac);
    EXPECT_TRUE(AllZero(a));
    hmac_sha1_wipe(&b);
    EXPECT_TRUE(AllZero(b));
  }
  {
    HMAC_MD5_CTX a, b;
    hmac_md5_init(&a, key.data(), int(key.size()));
    hmac_md5_init(&b, key.data(), int(key.size()));
    hmac_md5_final(&a, mac);
    EXPECT_TRUE(AllZero(a));
    hmac_md5_wipe(&b);
    EXPECT_TRUE(AllZero(b));
  }
  {
    DESMAC_CTX a, b;
    ASSERT_EQ(desmac_init(&a, key.data()), DES_SUCCESS);
    ASSERT_EQ(desmac_init(&b, key.data()), DES_SUCCESS);
    desmac_update(&a, data.data(), 13);
    desmac_final(&a, mac);
    EXPECT_TRUE(AllZero(a));
    desmac_wipe(&b);
    EXPECT_TRUE(AllZero(b));
  }
}

}  // namespace
