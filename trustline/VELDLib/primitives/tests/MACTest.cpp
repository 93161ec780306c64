// HMAC-SHA1, HMAC-MD5 and the DES CBC-MAC against RFC 2202, `openssl mac`
// and `openssl enc -des-cbc`, staged and one-shot; the keyed HMACs and
// their chained rounds against the one-shot MAC and Python's hmac module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>

#include "DESMAC.h"
#include "HMAC.h"
#include "OracleCommands.h"
#include "ShaEngineScope.h"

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

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(HMAC, Rfc2202) {
  for (const auto& r : testing_support::ReadVectorFile(testing_support::VectorPath("hmac-rfc2202.txt"), 14)) {
    SCOPED_TRACE(r.at("Name"));
    ASSERT_TRUE(r.at("HASH") == "MD5" || r.at("HASH") == "SHA1");
    const HmacAlgorithm& algorithm = r.at("HASH") == "MD5" ? kHmacMd5 : kHmacSha1;
    const Bytes key = FromHex(r.at("KEY"));
    const Bytes data = FromHex(r.at("DATA"));
    EXPECT_EQ(ToHex(algorithm.oneShot(key, data)), r.at("MAC"));
    EXPECT_EQ(ToHex(algorithm.staged(key, {data})), r.at("MAC"));
    EXPECT_EQ(ToHex(algorithm.staged(key, Split(data, 7))), r.at("MAC"));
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

// A keyed HMAC algorithm, bound to one SHA engine for the time of a call.
struct KeyedAlgorithm {
  const char* name;
  const char* pythonDigest;
  int engine;
  Bytes (*oneShot)(const Bytes& key, const Bytes& data);
  // The MAC of the data, then `rounds` chained rounds from that MAC as the
  // chain and `sum` as the sum: {the last MAC, the sum}. The key must come
  // out of every use as it went in.
  std::pair<Bytes, Bytes> (*run)(const Bytes& key, const Bytes& data, Bytes sum, uint32_t rounds);
};

template <typename Key, size_t kSize, void (*SetKey)(Key*, const uint8_t*, int),
          void (*Keyed)(const Key*, uint8_t*, const uint8_t*, uint32_t),
          void (*Chain)(const Key*, uint8_t*, uint8_t*, uint32_t), void (*WipeKey)(Key*)>
std::pair<Bytes, Bytes> RunKeyed(const Bytes& key, const Bytes& data, Bytes sum, uint32_t rounds) {
  Key k;
  SetKey(&k, key.data(), int(key.size()));
  const Key before = k;
  Bytes chain(kSize);
  Keyed(&k, chain.data(), data.data(), uint32_t(data.size()));
  Chain(&k, chain.data(), sum.data(), rounds);
  EXPECT_EQ(std::memcmp(&before, &k, sizeof k), 0) << "the key changed";
  WipeKey(&k);
  EXPECT_TRUE(std::all_of(reinterpret_cast<const uint8_t*>(&k), reinterpret_cast<const uint8_t*>(&k) + sizeof k,
                          [](uint8_t b) { return b == 0; }))
      << "the key was not wiped";
  return {chain, sum};
}

// What the chain must give, computed by Python's hmac module.
std::pair<std::string, std::string> PythonChain(const char* digest, const Bytes& key, const Bytes& first,
                                                const Bytes& sum, uint32_t rounds) {
  const std::string out = testing_support::Python(
      "import hashlib, hmac, sys\n"
      "key, u, s = (bytes.fromhex(a) for a in sys.argv[2:5])\n"
      "s = int.from_bytes(s, 'big')\n"
      "for _ in range(int(sys.argv[5])):\n"
      "    u = hmac.new(key, u, getattr(hashlib, sys.argv[1])).digest()\n"
      "    s ^= int.from_bytes(u, 'big')\n"
      "print(u.hex(), s.to_bytes(len(u), 'big').hex())\n",
      {digest, ToHex(key), ToHex(first), ToHex(sum), std::to_string(rounds)});
  return {out.substr(0, out.find(' ')), out.substr(out.find(' ') + 1)};
}

std::vector<KeyedAlgorithm> KeyedAlgorithms() {
  std::vector<KeyedAlgorithm> list;
  for (int engine : ShaEngines()) {
    list.push_back({"HMAC-SHA1", "sha1", engine, OneShotMac<hmac_sha1, 20>,
                    RunKeyed<HMAC_SHA1_KEY, 20, hmac_sha1_set_key, hmac_sha1_keyed, hmac_sha1_keyed_chain,
                             hmac_sha1_key_wipe>});
  }
  list.push_back({"HMAC-MD5", "md5", kNoEngine, OneShotMac<hmac_md5, 16>,
                  RunKeyed<HMAC_MD5_KEY, 16, hmac_md5_set_key, hmac_md5_keyed, hmac_md5_keyed_chain,
                           hmac_md5_key_wipe>});
  return list;
}

// A key set once gives the one-shot MAC for every message, and its chained
// rounds (SHA-1's straight on the compression, on each engine) give what
// Python's hmac module gives, round after round; a sum that does not start
// at the chain shows that each MAC is XORed into it.
TEST(HMAC, KeyedFormsMatchTheOneShotAndPython) {
  struct Case {
    const char* name;
    size_t keyLength;
    size_t dataLength;
    uint32_t rounds;
  };
  const Case cases[] = {
      {"empty key, empty data, no round", 0, 0, 0},
      {"20-byte key, PBKDF2 first message, one round", 20, 12, 1},
      {"64-byte key used as is, two rounds", 64, 64, 2},
      {"65-byte key hashed first, 1000 rounds", 65, 55, 1000},
      {"200-byte key, 300 bytes of data, 3 rounds", 200, 300, 3},
  };
  for (const KeyedAlgorithm& a : KeyedAlgorithms()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(a.name) + " " + EngineName(a.engine) + ": " + c.name);
      const Bytes key = PseudoRandomBytes(c.keyLength, uint32_t(c.keyLength) + 70);
      const Bytes data = PseudoRandomBytes(c.dataLength, uint32_t(c.dataLength) + 80);
      const Bytes mac = a.oneShot(key, data);
      const Bytes sum = PseudoRandomBytes(mac.size(), 90);
      std::pair<Bytes, Bytes> got;
      {
        EngineScope scope(a.engine);
        got = a.run(key, data, sum, 0);
        EXPECT_EQ(ToHex(got.first), ToHex(mac));
        EXPECT_EQ(ToHex(got.second), ToHex(sum)) << "no round leaves the sum alone";
        got = a.run(key, data, sum, c.rounds);
      }
      const auto expected = PythonChain(a.pythonDigest, key, mac, sum, c.rounds);
      EXPECT_EQ(ToHex(got.first), expected.first);
      EXPECT_EQ(ToHex(got.second), expected.second);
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
