// The random generators: seeding through the entropy seam, the ring
// arithmetic of the pools, the DES generator against pycryptodome's DES,
// the FIPS 186-2 change notice 1 example, the bit properties of random
// numbers, and many threads at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BigInt.h"
#include "FIPS186Random.h"
#include "OracleCommands.h"
#include "RandomGenerators.h"
#include "ScopedSetting.h"
#include "SeededRandomTest.h"
#include "internal/RandomState.h"

namespace {

using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ToHex;
using testing_support::Python;
using testing_support::ScopedSetting;
using rng_internal::RandPool;

// The bytes come out big-endian at the value's own byte length; when that length is 0 the text is
// "00", so a result is never empty and can be compared with a fixed string.
std::string Text(const BigInt& a) {
  Bytes b(BigInt_ByteLength(&a));
  BigInt_ToBytes(b.data(), &a);
  return b.empty() ? "00" : ToHex(b);
}

// Installs a reproducible entropy source and starts from a fresh shared
// state; counts what the generators take.
class RandomGenerators : public primitives_tests::SeededRandomTest {
 protected:
  // Back to the start, with the entropy stream restarted from `seed`.
  void Restart(uint32_t seed) {
    // Restarting the fixture's entropy stream from the same seed yields the same entropy bytes, so
    // two runs with one seed must give the same output.
    gen_.seed(seed);
    // delivered_ counts entropy bytes handed to the generators, so zeroing it here makes later
    // checks measure only what was taken after the restart.
    delivered_ = 0;
    // The shared generator state goes back to unseeded, so the next call takes the first-use
    // seeding path again.
    rng_internal::ResetForTesting();
  }

  // The FIPS 186 generator then takes XKEY and XSEED from Fips186Input instead of the entropy
  // stream; each value must hold exactly 20 bytes, because Fips186Input copies all of it into a
  // 20-byte output.
  void FixFips186Inputs(const Bytes& xkey, const Bytes& xseed) {
    fips186Key_ = xkey;
    fips186Seed_ = xseed;
    seam_.fips186Input = &RandomGenerators::Fips186Input;
  }

  static void Fips186Input(void* context, bool isKey, uint8_t out[20]) {
    // The context pointer goes through SeededRandomTest* first and only then down to this fixture.
    auto* self = static_cast<RandomGenerators*>(static_cast<SeededRandomTest*>(context));
    const Bytes& v = isKey ? self->fips186Key_ : self->fips186Seed_;
    std::copy(v.begin(), v.end(), out);
    // These counts let a test see how many key and seed inputs one call consumed; the range test
    // expects one key and two seeds per value.
    ++(isKey ? self->keyDraws_ : self->seedDraws_);
  }

  Bytes fips186Key_, fips186Seed_;
  int keyDraws_ = 0, seedDraws_ = 0;
};

// ---- Seeding ----

struct Generator {
  // The label is used both for SCOPED_TRACE and to match table rows by name.
  const char* name;
  // Each generator answers 1 when it filled the buffer and 0 when it could not be seeded.
  std::function<int(uint8_t*, int)> bytes;
};

const std::vector<Generator>& ByteGenerators() {
  // The vector is built once and shared. Its order matters: the caller-seed test takes the first
  // four entries as the pool generators. The DES entry is wrapped only to adapt its unsigned
  // length parameter.
  static const std::vector<Generator> all = {
      {"md5 pool (3410)", randpool_bytes_md5},
      {"md5 pool, internal", randpool_bytes_md5_internal},
      {"sha1 pool", randpool_bytes_sha1},
      {"fresh sha1 pool (3420)", localpool_bytes_sha1},
      {"des (3400)", [](uint8_t* out, int n) { return x917_bytes(out, unsigned(n)); }},
      {"fips 186-2", fips186_bytes},
  };
  return all;
}

TEST_F(RandomGenerators, EachSeedsFromTheEntropySourceOnFirstUse) {
  struct Case {
    const char* name;
    size_t first, second;  // entropy bytes taken by the first and second call
  };
  // The fips 186-2 generator has no row here, so it is not checked by this test.
  const Case cases[] = {
      {"md5 pool (3410)", 92, 0},
      {"md5 pool, internal", 92, 0},
      {"sha1 pool", 96, 0},
      {"fresh sha1 pool (3420)", 96, 96},  // a new pool on every call
      {"des (3400)", 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& g : ByteGenerators()) {
      // Rows are matched by exact name. A name that differs from ByteGenerators would make its row
      // silently check nothing.
      if (std::string(g.name) != c.name) continue;
      // Each row starts unseeded with a zero count. For example, the fresh sha1 pool takes 96
      // bytes on each call, so after the second call the count is 96 + 96 = 192.
      Restart(7);
      uint8_t out[24] = {0};
      ASSERT_EQ(g.bytes(out, sizeof out), 1);
      EXPECT_EQ(delivered_, c.first);
      ASSERT_EQ(g.bytes(out, sizeof out), 1);
      EXPECT_EQ(delivered_, c.first + c.second);
    }
  }

  // random_bigint stirs four fresh bytes into the pool on every call, after
  // the internal pool's own first seed.
  Restart(7);
  BigInt v;
  // The first draw costs the internal pool's 92-byte first seed plus the 4 stirred bytes, 96 in
  // all; the second draw adds only 4.
  ASSERT_EQ(random_bigint(&v, 64, 0, 0), 1);
  EXPECT_EQ(delivered_, 4u + 92u);
  ASSERT_EQ(random_bigint(&v, 64, 0, 0), 1);
  EXPECT_EQ(delivered_, 4u + 92u + 4u);
}

TEST_F(RandomGenerators, OutputDependsOnlyOnTheSeamAndTheBuffer) {
  for (const auto& g : ByteGenerators()) {
    SCOPED_TRACE(g.name);
    // Each run restarts from `seed` and makes two 45-byte requests, joined into 90 bytes, so the
    // test can also compare consecutive requests.
    auto run = [&](uint32_t seed, uint8_t fill) {
      Restart(seed);
      Bytes out(45, fill);
      EXPECT_EQ(g.bytes(out.data(), int(out.size())), 1);
      Bytes second(45, fill);
      EXPECT_EQ(g.bytes(second.data(), int(second.size())), 1);
      out.insert(out.end(), second.begin(), second.end());
      return out;
    };
    // Every run here uses fill 0, so the only thing that differs between the compared runs is the
    // entropy seed.
    const Bytes base = run(5, 0);
    EXPECT_EQ(run(5, 0), base) << "same entropy, same output";
    EXPECT_NE(run(6, 0), base) << "the entropy reaches the output";
    EXPECT_NE(Bytes(base.begin(), base.begin() + 45), Bytes(base.begin() + 45, base.end()))
        << "consecutive requests differ";
  }
}

TEST_F(RandomGenerators, ACallerSeedInTheBufferChangesThePoolOutput) {
  // Only the first four entries take a caller seed from the buffer; the DES and FIPS 186
  // generators are left out of this test.
  const std::vector<Generator> pools(ByteGenerators().begin(), ByteGenerators().begin() + 4);
  for (const auto& g : pools) {
    SCOPED_TRACE(g.name);
    auto run = [&](const Bytes& seed) {
      Restart(9);
      Bytes out(40);
      // The buffer is prefilled with the seed pattern repeated. The two seeds {1,2,3} and {1,2,4}
      // differ at every third byte.
      for (size_t i = 0; i < out.size(); ++i) out[i] = seed[i % seed.size()];
      EXPECT_EQ(g.bytes(out.data(), int(out.size())), 1);
      return out;
    };
    EXPECT_NE(run({1, 2, 3}), run({1, 2, 4}));
  }

  // The same seed twice in a row still gives different bytes: the pool and
  // the digest have moved on.
  Restart(9);
  Bytes first(32, 0x5A), second(32, 0x5A);
  ASSERT_EQ(randpool_bytes_md5(first.data(), 32), 1);
  ASSERT_EQ(randpool_bytes_md5(second.data(), 32), 1);
  EXPECT_NE(first, second);
}

TEST_F(RandomGenerators, FailedEntropyFailsTheCallAndRetriesLater) {
  for (const auto& g : ByteGenerators()) {
    SCOPED_TRACE(g.name);
    Restart(3);
    // While failing_ is set, the entropy source refuses to deliver, so every first-use seeding
    // fails.
    failing_ = true;
    Bytes out(30, 0xAA);
    EXPECT_EQ(g.bytes(out.data(), int(out.size())), 0);
    // The buffer was filled with 0xAA, so ending up all zero shows that the generator cleared it
    // rather than leaving or producing bytes.
    EXPECT_EQ(out, Bytes(30, 0)) << "no unseeded bytes are handed out";
    EXPECT_EQ(rng_internal::SnapshotForTesting().filled, 0) << "nothing was stirred in";
    failing_ = false;
    EXPECT_EQ(g.bytes(out.data(), int(out.size())), 1);
    EXPECT_GT(delivered_, 0u) << "the first-use seeding is tried again";
  }
  Restart(3);
  failing_ = true;
  BigInt v = {};
  BigInt_SetWord(&v, 42);
  // The value 42 was set beforehand, so Text giving "2a" proves the failed draw did not touch it.
  EXPECT_EQ(random_bigint(&v, 100, 1, 1), 0);
  EXPECT_EQ(Text(v), "2a") << "a failed draw leaves the number alone";
  BigInt range[2];
  BigInt n;
  BigInt_SetWord(&n, 1000);
  EXPECT_EQ(fips186_range(range, 2, &n), 0);
}

// ---- The shared pool as a ring ----

TEST_F(RandomGenerators, ZeroByteRequestStillMovesTheDigest) {
  uint8_t out[8];
  // This first call seeds the pool, so the snapshots that follow start from a seeded state.
  ASSERT_EQ(randpool_bytes_md5(out, 8), 1);
  const RandPool before = rng_internal::SnapshotForTesting();
  // A negative length is handled like zero: no bytes, but one output step.
  for (int n : {0, -5}) {
    SCOPED_TRACE(n);
    const RandPool prior = rng_internal::SnapshotForTesting();
    ASSERT_EQ(randpool_bytes_md5(out, n), 1);
    const RandPool after = rng_internal::SnapshotForTesting();
    EXPECT_EQ(after.outputCounter, prior.outputCounter + 1);
    EXPECT_NE(Bytes(after.digest, after.digest + 16), Bytes(prior.digest, prior.digest + 16));
    // The comparison is with the state from before the loop, so the second iteration also proves
    // that the first zero-length request left the ring alone.
    EXPECT_EQ(Bytes(after.pool, after.pool + RANDPOOL_SIZE), Bytes(before.pool, before.pool + RANDPOOL_SIZE));
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.filled, before.filled);
  }
}

TEST_F(RandomGenerators, OutputWrapsAtTheFilledPartOfTheRing) {
  Bytes out(500);
  ASSERT_EQ(randpool_bytes_md5(out.data(), int(out.size())), 1);
  const RandPool p = rng_internal::SnapshotForTesting();
  // The seeding of a fresh pool fills only 92 ring bytes, and output reads cycle within those 92.
  EXPECT_EQ(p.filled, 92);                     // 88 + 4 seed bytes
  // 500 % 92 gives position 40: the read started at 92, which is 0 within the used part, and
  // walked 500 bytes round it.
  EXPECT_EQ(p.position, (92 + 500) % 92);      // the walk went round the used part
  EXPECT_EQ(Bytes(p.pool + 92, p.pool + RANDPOOL_SIZE), Bytes(RANDPOOL_SIZE - 92, 0))
      << "bytes beyond the filled part are neither read nor written";
}

TEST_F(RandomGenerators, StirringWrapsAtTheEndOfTheRing) {
  struct Case {
    const char* name;
    int from;  // position the stirring starts at (ring already full)
    int n;
    int expectedPosition;
  };
  // The rows assume RANDPOOL_SIZE is 1023: 1000 + 23 lands on 0, and 1000 + 30 wraps to 7.
  const Case cases[] = {
      {"ends at the last byte", 1000, 23, 0},
      {"runs past the end", 1000, 30, 7},
      {"stays inside", 10, 20, 30},
      {"exactly once round", 0, RANDPOOL_SIZE, 0},
  };
  Bytes fill(RANDPOOL_SIZE, 0x33);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(4);
    // The lock is held around the direct stirring calls and the snapshots, and released before any
    // expectation runs.
    rng_lock();
    // After a full ring of stirring the position is back at 0, so stirring `from` bytes next puts
    // it exactly at c.from.
    randpool_add_md5(fill.data(), RANDPOOL_SIZE);  // fills the ring, back at 0
    randpool_add_md5(fill.data(), c.from);
    const RandPool before = rng_internal::SnapshotForTesting();
    ASSERT_EQ(before.position, c.from);
    ASSERT_EQ(before.filled, RANDPOOL_SIZE);
    randpool_add_md5(fill.data(), c.n);
    const RandPool after = rng_internal::SnapshotForTesting();
    rng_unlock();
    EXPECT_EQ(after.position, c.expectedPosition);
    EXPECT_EQ(after.filled, RANDPOOL_SIZE);
    // Exactly the n ring bytes from the start position on have changed.
    std::set<int> touched;
    // These are the ring indices from c.from on, taken modulo the ring size, that this stirring
    // may change.
    for (int i = 0; i < c.n; ++i) touched.insert((c.from + i) % RANDPOOL_SIZE);
    int changed = 0;
    for (int i = 0; i < RANDPOOL_SIZE; ++i) {
      if (after.pool[i] != before.pool[i]) {
        ++changed;
        EXPECT_TRUE(touched.count(i)) << "byte " << i << " changed";
      }
    }
    // The margin allows up to ten stirred bytes that come out with their old value by chance.
    EXPECT_GT(changed, c.n - 10) << "the stirred bytes changed";
  }
}

TEST_F(RandomGenerators, FreshPoolLeavesTheSharedRingAlone) {
  uint8_t warm[16];
  // A warm-up call seeds the shared pool, so the snapshot below describes a seeded ring that the
  // fresh pools must leave untouched.
  ASSERT_EQ(randpool_bytes_md5(warm, sizeof warm), 1);
  const RandPool before = rng_internal::SnapshotForTesting();
  Bytes a(40), b(40);
  ASSERT_EQ(localpool_bytes_sha1(a.data(), 40), 1);
  ASSERT_EQ(localpool_bytes_sha1(b.data(), 40), 1);
  const RandPool after = rng_internal::SnapshotForTesting();
  EXPECT_NE(a, b);
  EXPECT_EQ(Bytes(after.pool, after.pool + RANDPOOL_SIZE), Bytes(before.pool, before.pool + RANDPOOL_SIZE));
  EXPECT_EQ(after.position, before.position);
  EXPECT_EQ(after.filled, before.filled);
  EXPECT_EQ(after.outputCounter, before.outputCounter);
  EXPECT_NE(Bytes(after.digest, after.digest + 20), Bytes(before.digest, before.digest + 20))
      << "the shared digest chains the fresh pools together";
}

// ---- The DES generator ----

// The X9.17-style chaining recomputed with pycryptodome's DES.
std::string ExpectedX917(const std::string& keys, const Bytes& rs, const std::vector<int>& sizes) {
  std::string list;
  for (int n : sizes) list += std::to_string(n) + ",";
  // The Python program splits the 16 key bytes into an 8-byte key for e1 and an 8-byte key for e2,
  // and R and S into the first and last 8 bytes of rs. A request of n over 8 bytes first runs (n -
  // 1) // 8 full steps: I = e1(R ^ S), output e2(S) ^ I, then R, S = S, I. A final step sets R =
  // e1(R ^ S) and S = e2(S) ^ R, and gives the first bytes of S. For example, n = 17 runs two full
  // steps and then one byte of the final step. A request of 0 changes nothing and prints '-'.
  const std::string program =
      "from Cryptodome.Cipher import DES\n"
      "keys = bytes.fromhex('" + keys + "')\n"
      "rs = bytes.fromhex('" + ToHex(rs) + "')\n"
      "e1 = DES.new(keys[:8], DES.MODE_ECB).encrypt\n"
      "e2 = DES.new(keys[8:], DES.MODE_ECB).encrypt\n"
      "x = lambda a, b: bytes(p ^ q for p, q in zip(a, b))\n"
      "r, s = rs[:8], rs[8:]\n"
      "outs = []\n"
      "for n in [" + list + "]:\n"
      "    out = b''\n"
      "    for _ in range((n - 1) // 8 if n > 8 else 0):\n"
      "        i = e1(x(r, s)); out += x(e2(s), i); r, s = s, i\n"
      "    if n > 0:\n"
      "        r = e1(x(r, s)); s = x(e2(s), r); out += s[:n - len(out)]\n"
      "    outs.append(out.hex() or '-')\n"
      "print(' '.join(outs))\n";
  return Python(program);
}

TEST_F(RandomGenerators, DesGeneratorMatchesPycryptodome) {
  // These 16 bytes are the whole entropy the generator receives, so they become the starting R and
  // S that the oracle also uses.
  const Bytes rs = FromHex("00112233445566778899aabbccddeeff");
  // The sizes cover an exact block, block plus one, zero, a length past two blocks, a short
  // request and three blocks, all taken in one chained run.
  const std::vector<int> sizes = {8, 9, 0, 17, 3, 24};
  struct Case {
    const char* name;
    const char* setting;  // null: the built-in keys
    const char* keys;
  };
  const Case cases[] = {
      {"built-in keys", nullptr, "3c8e51d7a26bf4199725e04a6db31fc8"},
      {"keys from the setting", "0123456789ABCDEFFEDCBA9876543210", "0123456789abcdeffedcba9876543210"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedSetting setting("TRUSTLINE_X917_KEYS", c.setting);
    // The fixed entropy is set before the restart, so the first-use seeding reads exactly these
    // bytes.
    fixedEntropy_ = rs;
    Restart(0);
    std::string got;
    for (int n : sizes) {
      // One guard byte of 0xEE past the request shows any write beyond n bytes.
      Bytes out(size_t(n) + 1, 0xEE);
      const RandPool before = rng_internal::SnapshotForTesting();
      ASSERT_EQ(x917_bytes(out.data(), unsigned(n)), 1);
      EXPECT_EQ(out[size_t(n)], 0xEE) << "wrote past the request";
      if (n == 0) {
        const RandPool after = rng_internal::SnapshotForTesting();
        EXPECT_EQ(std::memcmp(after.x917R, before.x917R, sizeof before.x917R), 0) << "R moved";
        EXPECT_EQ(std::memcmp(after.x917S, before.x917S, sizeof before.x917S), 0) << "S moved";
      }
      // The results are joined with spaces and '-' stands for an empty request, the same format
      // the Python program prints.
      got += (got.empty() ? "" : " ") + (n ? ToHex(out.data(), size_t(n)) : std::string("-"));
    }
    EXPECT_EQ(got, ExpectedX917(c.keys, rs, sizes));
  }
}

TEST_F(RandomGenerators, DesGeneratorRefusesABadKeySetting) {
  const char* bad[] = {
      "0123456789ABCDEF",                   // one key only
      "0123456789ABCDEFFEDCBA987654321G",   // not hex
      "0101010101010101FEDCBA9876543210",   // weak first key
      "0123456789ABCDEF1F1F1F1F0E0E0E0E",   // weak second key
  };
  for (const char* setting : bad) {
    SCOPED_TRACE(setting);
    ScopedSetting scoped("TRUSTLINE_X917_KEYS", setting);
    Restart(1);
    Bytes out(12, 0xAA);
    EXPECT_EQ(x917_bytes(out.data(), 12), 0);
    // A refused key setting zeroes the buffer instead of handing out bytes.
    EXPECT_EQ(out, Bytes(12, 0));
  }
}

// ---- FIPS 186-2 ----

// FIPS 186-2 change notice 1, appendix 3.1 example: XKEY and XSEED = 0 give
// the two G outputs w0 and w1.
TEST_F(RandomGenerators, Fips186MatchesTheChangeNoticeExample) {
  // Only the first record of the vector file is used; its XKEY, XSEED, W0 and W1 fields drive the
  // checks below.
  const auto example =
      testing_support::ReadVectorFile(testing_support::VectorPath("fips186-2-cn1-example.txt"), 1).at(0);
  FixFips186Inputs(FromHex(example.at("XKEY")), FromHex(example.at("XSEED")));
  const std::string both = example.at("W0") + example.at("W1");
  struct Case {
    int n;
    std::string expected;
  };
  // The cases run without a restart and all expect output starting from W0. Because the hook
  // supplies the same XKEY on every call, each call begins again at w0; 25 bytes are w0 followed
  // by the first 5 bytes of w1.
  const Case cases[] = {{40, both}, {25, both.substr(0, 50)}, {20, example.at("W0")}, {1, both.substr(0, 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Bytes out(size_t(c.n) + 1, 0xEE);
    ASSERT_EQ(fips186_bytes(out.data(), c.n), 1);
    EXPECT_EQ(ToHex(out.data(), size_t(c.n)), c.expected);
    EXPECT_EQ(out[size_t(c.n)], 0xEE);
  }

  // The order of a 163-bit curve takes two outputs per value:
  // (w0 || w1) mod (n - 1) + 1.
  const Bytes order = FromHex("04000000000000000000020108a2e0cc0d99f8a5ef");
  BigInt n;
  ASSERT_EQ(BigInt_FromBytes(&n, order.data(), order.size()), 1);
  ASSERT_EQ(BigInt_BitLength(&n), 163);
  // The counters are reset so that the range draw is counted alone.
  keyDraws_ = seedDraws_ = 0;
  BigInt r[1];
  ASSERT_EQ(fips186_range(r, 1, &n), 1);
  EXPECT_EQ(keyDraws_, 1);
  // One value of a 163-bit order takes one XKEY and two XSEEDs, one for each G output.
  EXPECT_EQ(seedDraws_, 2);
  const std::string expected =
      Python("print('%x' % (int('" + both + "', 16) % (0x" + ToHex(order) + " - 1) + 1))");
  std::string got = Text(r[0]);
  // Text pads to whole bytes while Python's %x has no leading zeros, so leading zeros are stripped
  // before comparing.
  got.erase(0, got.find_first_not_of('0'));
  EXPECT_EQ(got, expected);
}

TEST_F(RandomGenerators, Fips186RangeStaysInsideItsBounds) {
  struct Case {
    const char* name;
    const char* n;  // hex
    int count;
  };
  const Case cases[] = {
      {"163-bit order", "04000000000000000000020108a2e0cc0d99f8a5ef", 300},
      {"two", "02", 50},
      {"three", "03", 200},
      {"a power of two", "0100000000000000000000000000000000000000", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes nb = FromHex(c.n);
    BigInt n, one;
    BigInt_FromBytes(&n, nb.data(), nb.size());
    BigInt_SetWord(&one, 1);
    std::vector<BigInt> values(size_t(c.count));
    ASSERT_EQ(fips186_range(values.data(), c.count, &n), 1);
    std::set<std::string> seen;
    for (const auto& v : values) {
      // Every value must have a sign field of 0 and lie within [1, n - 1].
      EXPECT_EQ(v.sign, 0u);
      EXPECT_GE(BigInt_Compare(&v, &one), 0);
      EXPECT_LT(BigInt_Compare(&v, &n), 0);
      seen.insert(Text(v));
    }
    // With n = 3 only 1 and 2 are possible, and 200 draws must show both.
    if (std::string(c.n) == "03") {
      EXPECT_EQ(seen.size(), 2u) << "both 1 and 2 come out";
    } else if (c.count >= 100) {
      // With at least 100 draws from a large range, more than 90% of the values must be distinct.
      EXPECT_GT(seen.size(), size_t(c.count) * 9 / 10);
    }
  }

  BigInt r[1], n;
  BigInt_SetWord(&r[0], 5);
  BigInt_SetWord(&n, 1);
  EXPECT_EQ(fips186_range(r, 1, &n), 0) << "no value lies in [1, 0]";
  BigInt_SetWord(&n, 9);
  n.sign = 1;
  EXPECT_EQ(fips186_range(r, 1, &n), 0);
  // n is still -9 here, yet a count of 0 still answers 1, so the count is handled before n is
  // looked at, and r[0] keeps its 5.
  EXPECT_EQ(fips186_range(r, 0, &n), 1) << "count < 1 produces nothing";
  EXPECT_EQ(Text(r[0]), "05");
}

// ---- Random numbers of an exact size ----

struct BitCase {
  int bits;
  int top, bottom;
};

// Over many draws, the forced bits are always set and every other bit
// below the top takes both values.
void ExpectBitProperties(const std::function<int(BigInt*, int, int, int)>& draw, const BitCase& c, int forcedBelowTop) {
  SCOPED_TRACE("bits " + std::to_string(c.bits) + " top " + std::to_string(c.top) + " bottom " +
               std::to_string(c.bottom));
  BigInt all1{}, all0{};  // OR and AND of every draw
  bool first = true;
  // Over 120 draws, an unforced bit that never changed would show up in the AND or the OR.
  for (int i = 0; i < 120; ++i) {
    BigInt v;
    ASSERT_EQ(draw(&v, c.bits, c.top, c.bottom), 1);
    // Every draw has exactly c.bits bits, so all draws have the same number of words and the
    // word-wise OR and AND below line up.
    ASSERT_EQ(BigInt_BitLength(&v), c.bits);
    ASSERT_EQ(v.sign, 0u);
    if (first) {
      all1 = v;
      all0 = v;
      first = false;
    } else {
      for (uint32_t w = 0; w < v.length; ++w) {
        all1.magnitude[w] |= v.magnitude[w];
        all0.magnitude[w] &= v.magnitude[w];
      }
    }
  }
  for (int bit = 0; bit < c.bits; ++bit) {
    // The top bit is always forced by the exact length. The bit below it is forced only when
    // forcedBelowTop is set, and bit 0 only when bottom is set.
    const bool forced = bit == c.bits - 1 || (bit == c.bits - 2 && forcedBelowTop) || (bit == 0 && c.bottom);
    EXPECT_EQ(BigInt_TestBit(&all1, bit), 1) << "bit " << bit << " never set";
    // The AND keeps a 1 only where every draw had a 1, so an unforced bit must read 0 here.
    EXPECT_EQ(BigInt_TestBit(&all0, bit), forced ? 1 : 0) << "bit " << bit;
  }
}

TEST_F(RandomGenerators, RandomBigintHasExactlyTheAskedBits) {
  const BitCase cases[] = {{1, 0, 0},   {1, 1, 0},   {1, 1, 1},  {2, 0, 0},   {2, 1, 0},   {8, 1, 0},
                           {9, 0, 0},   {9, 1, 0},   {16, 1, 1}, {31, 0, 1},  {32, 1, 1},  {33, 1, 0},
                           {160, 1, 1}, {161, 0, 0}, {1024, 1, 1}, {4800, 1, 1}};
  // For random_bigint, a top flag with at least 2 bits forces the two highest bits.
  for (const auto& c : cases) ExpectBitProperties(random_bigint, c, c.top && c.bits >= 2);

  // The ranges these give for small sizes.
  struct Range {
    BitCase c;
    uint32_t low, high;
  };
  // For 9 bits, the forced top bit gives 256..511; with the second bit also forced the range
  // starts at 384 (binary 110000000). For 8 bits with top set the range is 192..255.
  const Range ranges[] = {{{9, 0, 0}, 256, 511}, {{9, 1, 0}, 384, 511}, {{8, 1, 0}, 192, 255}, {{1, 1, 0}, 1, 1}};
  for (const auto& r : ranges) {
    for (int i = 0; i < 50; ++i) {
      BigInt v;
      ASSERT_EQ(random_bigint(&v, r.c.bits, r.c.top, r.c.bottom), 1);
      // These values have at most 9 bits, so the whole value is in word 0.
      EXPECT_GE(v.magnitude[0], r.low);
      EXPECT_LE(v.magnitude[0], r.high);
    }
  }

  // A size of zero, a negative size or one bit more than a BigInt holds is refused, and the value
  // keeps its 7.
  for (int bits : {0, -3, int(32 * BIGINT_WORDS) + 1}) {
    SCOPED_TRACE(bits);
    BigInt v;
    BigInt_SetWord(&v, 7);
    EXPECT_EQ(random_bigint(&v, bits, 0, 0), 0);
    EXPECT_EQ(Text(v), "07");
  }
}

TEST_F(RandomGenerators, Fips186BigintHasExactlyTheAskedBits) {
  const BitCase cases[] = {{1, 1, 0}, {9, 1, 0}, {160, 1, 1}, {161, 1, 0}, {1000, 1, 1}};
  // With forcedBelowTop 0, the top flag of fips186_bigint forces only the highest bit, and the bit
  // below it must still vary.
  for (const auto& c : cases) ExpectBitProperties(fips186_bigint, c, 0);
}

// ---- Many threads ----

// Every generator from many threads at once, on the operating system's
// entropy: no output repeats. Run under ThreadSanitizer (the tsan preset)
// this also shows that the shared pool is only touched under the lock.
TEST(RandomGeneratorThreads, ConcurrentCallersGetDistinctOutput) {
  // The seam is removed, so every generator draws from the operating system's entropy.
  rng_internal::SetSeamForTesting(nullptr);
  constexpr int kThreads = 8, kRounds = 40;
  // Each thread writes only its own list, so nothing is shared between the threads until after the
  // join.
  std::vector<std::vector<std::string>> outputs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &outputs] {
      for (int i = 0; i < kRounds; ++i) {
        for (const auto& g : ByteGenerators()) {
          Bytes out(16, 0);
          if (g.bytes(out.data(), 16) != 1) {
            // A failure is recorded as text and checked after the join, together with all the
            // other outputs.
            outputs[size_t(t)].push_back("failed");
            continue;
          }
          outputs[size_t(t)].push_back(ToHex(out));
        }
        BigInt v;
        outputs[size_t(t)].push_back(random_bigint(&v, 128, 1, 1) ? Text(v) : "failed");
        // A caller that holds the lock may still draw.
        rng_lock();
        uint8_t nested[16] = {0};
        // The internal variant is called while this thread already holds the lock.
        randpool_bytes_md5_internal(nested, 16);
        rng_unlock();
        outputs[size_t(t)].push_back(ToHex(nested, 16));
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::string> seen;
  size_t total = 0;
  for (const auto& list : outputs) {
    for (const auto& o : list) {
      EXPECT_NE(o, "failed");
      seen.insert(o);
      ++total;
    }
  }
  // Any repeated output, whether within one thread or across threads, makes the set smaller than
  // the total.
  EXPECT_EQ(seen.size(), total);
}

}  // namespace
