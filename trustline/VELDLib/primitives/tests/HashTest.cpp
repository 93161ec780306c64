// The four digests against published vectors, `openssl dgst` and
// `rhash --has160`; split feeding; the G function and HAS-160 expansion.
// SHA-1 and SHA-256 run every check once on the portable code and once on
// the SHA extensions (where the processor has them).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "HAS160.h"
#include "MD5.h"
#include "OracleCommands.h"
#include "SHA1.h"
#include "SHA256.h"
#include "ShaEngineScope.h"

namespace {

using namespace primitives_tests;

struct Algorithm {
  const char* name;
  int engine;  // SHA_ENGINE_..., or kNoEngine
  size_t size;
  const char* oracle;  // command line that hashes the files named after it
  // Digest of the data fed as the given pieces, one update each.
  std::function<Bytes(const std::vector<Bytes>&)> staged;
  std::function<Bytes(const Bytes&)> oneShot;

  std::string Label() const {
    if (engine == kNoEngine) return name;
    return std::string(name) + (engine == SHA_ENGINE_EXTENSIONS ? " on the SHA extensions" : " portable");
  }
};

template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t),
          void (*Final)(Context*, uint8_t*), void (*OneShot)(uint8_t*, const uint8_t*, uint32_t), size_t kSize>
Algorithm MakeAlgorithm(const char* name, int engine, const char* oracle) {
  return Algorithm{name, engine, kSize, oracle,
                   [engine](const std::vector<Bytes>& pieces) {
                     EngineScope scope(engine);
                     Context ctx;
                     Init(&ctx);
                     for (const auto& p : pieces) Update(&ctx, p.data(), uint32_t(p.size()));
                     Bytes out(kSize);
                     Final(&ctx, out.data());
                     return out;
                   },
                   [engine](const Bytes& data) {
                     EngineScope scope(engine);
                     Bytes out(kSize);
                     OneShot(out.data(), data.data(), uint32_t(data.size()));
                     return out;
                   }};
}

const std::vector<Algorithm>& Algorithms() {
  static const std::vector<Algorithm> all = [] {
    std::vector<Algorithm> list = {
        MakeAlgorithm<MD5_CTX, md5_init, md5_update, md5_final, md5_digest, 16>("MD5", kNoEngine,
                                                                               "openssl dgst -md5 -r")};
    for (int engine : ShaEngines()) {
      list.push_back(MakeAlgorithm<SHA1_CTX, sha1_init, sha1_update, sha1_final, sha1_digest, 20>(
          "SHA-1", engine, "openssl dgst -sha1 -r"));
      list.push_back(MakeAlgorithm<SHA256_CTX, sha256_init, sha256_update, sha256_final, sha256_digest, 32>(
          "SHA-256", engine, "openssl dgst -sha256 -r"));
    }
    list.push_back(MakeAlgorithm<HAS160_CTX, has160_init, has160_update, has160_final, has160_digest, 20>(
        "HAS-160", kNoEngine, "rhash --has160"));
    return list;
  }();
  return all;
}

// Every code path of the named digest.
std::vector<const Algorithm*> FindAll(const std::string& name) {
  std::vector<const Algorithm*> found;
  for (const auto& a : Algorithms())
    if (name == a.name) found.push_back(&a);
  if (found.empty()) throw std::invalid_argument(name);
  return found;
}

const Algorithm& Find(const std::string& name) { return *FindAll(name).front(); }

// Hashes each message with the algorithm's outside program, in one run.
std::vector<std::string> OracleDigests(const Algorithm& algorithm, const std::vector<Bytes>& messages) {
  std::string dir =
      testing_support::ScratchDir(std::string("oracle-") + algorithm.name + "-" + std::to_string(algorithm.engine));
  std::string cmd = algorithm.oracle;
  for (size_t i = 0; i < messages.size(); ++i) {
    std::string path = dir + "/m" + std::to_string(i);
    testing_support::WriteFile(path, messages[i].data(), messages[i].size());
    cmd += " " + ShellQuote(path);
  }
  std::istringstream lines(RunOracle(cmd, {}));
  std::vector<std::string> digests;
  std::string line;
  while (std::getline(lines, line)) digests.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(digests.size(), messages.size());
  digests.resize(messages.size());
  return digests;
}

TEST(Digests, KnownAnswers) {
  struct Suite {
    const char* algorithm;
    std::string file;
    size_t count;
  };
  // The SHA files are shared with the tests of other folders.
  const Suite suites[] = {
      {"MD5", testing_support::VectorPath("md5-rfc1321.txt"), 7},
      {"SHA-1", testing_support::SharedVectorPath("sha1-fips180-2.txt"), 4},
      {"SHA-256", testing_support::SharedVectorPath("sha256-fips180-2.txt"), 4},
      {"HAS-160", testing_support::VectorPath("has160-ttas-ko-12-0011.txt"), 8},
  };
  for (const auto& suite : suites) {
    for (const auto& r : testing_support::ReadVectorFile(suite.file, suite.count)) {
      const Bytes message = testing_support::VectorMessage(r);
      for (const Algorithm* a : FindAll(suite.algorithm)) {
        SCOPED_TRACE(a->Label() + " of " + r.at("Name"));
        EXPECT_EQ(ToHex(a->oneShot(message)), r.at("MD"));
        EXPECT_EQ(ToHex(a->staged({message})), r.at("MD"));
      }
    }
  }
}

// Every length around the block and padding boundaries, and a few long
// messages, against the outside programs.
TEST(Digests, MatchOutsidePrograms) {
  std::vector<Bytes> messages;
  for (size_t n = 0; n <= 130; ++n) messages.push_back(PseudoRandomBytes(n, uint32_t(n)));
  for (size_t n : {183u, 191u, 192u, 1000u, 4095u, 4096u, 65537u}) messages.push_back(PseudoRandomBytes(n, n));
  for (const auto& a : Algorithms()) {
    SCOPED_TRACE(a.Label());
    auto expected = OracleDigests(a, messages);
    for (size_t i = 0; i < messages.size(); ++i) {
      SCOPED_TRACE(messages[i].size());
      EXPECT_EQ(ToHex(a.oneShot(messages[i])), expected[i]);
    }
  }
}

TEST(Digests, SplitFeedingGivesTheSameDigest) {
  struct Case {
    const char* name;
    size_t total;
    std::vector<size_t> pieces;  // piece sizes; the rest of the message follows in one piece
    bool bytewise;               // feed everything one byte at a time instead
  };
  const Case cases[] = {
      {"1-byte pieces", 200, {}, true},
      {"63 + 1", 64, {63}, false},
      {"64 + 65", 129, {64}, false},
      {"empty updates between", 130, {0, 7, 0, 0, 57, 0, 64}, false},
      {"55 + 1 at the padding edge", 56, {55}, false},
      {"uneven pieces", 1000, {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}, false},
  };
  for (const auto& a : Algorithms()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(a.Label() + ", " + c.name);
      Bytes message = PseudoRandomBytes(c.total, uint32_t(c.total));
      std::vector<Bytes> pieces;
      size_t off = 0;
      if (c.bytewise) {
        for (uint8_t b : message) pieces.push_back(Bytes{b});
        off = message.size();
      }
      for (size_t n : c.pieces) {
        pieces.emplace_back(message.begin() + off, message.begin() + off + n);
        off += n;
      }
      pieces.emplace_back(message.begin() + off, message.end());
      EXPECT_EQ(ToHex(a.staged(pieces)), ToHex(a.oneShot(message)));
    }
  }
}

template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t)>
void ExpectEmptyUpdateChangesNothing(const char* name) {
  SCOPED_TRACE(name);
  Bytes data = PseudoRandomBytes(70, 3);
  Context ctx;
  std::memset(&ctx, 0, sizeof ctx);
  Init(&ctx);
  Update(&ctx, data.data(), uint32_t(data.size()));
  Context before = ctx;
  Update(&ctx, data.data(), 0);
  EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
}

TEST(Digests, EmptyUpdateLeavesTheContextAlone) {
  ExpectEmptyUpdateChangesNothing<MD5_CTX, md5_init, md5_update>("MD5");
  ExpectEmptyUpdateChangesNothing<SHA1_CTX, sha1_init, sha1_update>("SHA-1");
  ExpectEmptyUpdateChangesNothing<SHA256_CTX, sha256_init, sha256_update>("SHA-256");
  ExpectEmptyUpdateChangesNothing<HAS160_CTX, has160_init, has160_update>("HAS-160");
}

// A message of at most 55 bytes fills one padded block, so the SHA-1 of
// the message is the G function of that padded block.
TEST(SHA1, GFunctionIsOneCompressionFromTheInitialValue) {
  std::vector<Bytes> messages;
  for (size_t n : {0u, 1u, 20u, 55u}) messages.push_back(PseudoRandomBytes(n, uint32_t(n + 40)));
  auto expected = OracleDigests(Find("SHA-1"), messages);
  for (int engine : ShaEngines()) {
    SCOPED_TRACE(engine == SHA_ENGINE_EXTENSIONS ? "SHA extensions" : "portable");
    EngineScope scope(engine);
    for (size_t i = 0; i < messages.size(); ++i) {
      SCOPED_TRACE(messages[i].size());
      Bytes block(64, 0);
      std::copy(messages[i].begin(), messages[i].end(), block.begin());
      block[messages[i].size()] = 0x80;
      block[62] = uint8_t(messages[i].size() * 8 >> 8);
      block[63] = uint8_t(messages[i].size() * 8);
      Bytes out(20);
      sha1_g_function(out.data(), block.data());
      EXPECT_EQ(ToHex(out), expected[i]);
      // Output over its own input.
      sha1_g_function(block.data(), block.data());
      EXPECT_EQ(ToHex(block.data(), 20), expected[i]);
    }

    // FIPS 186-2 change notice 1, appendix 3.1 example: w0 = G(t, XKEY).
    const auto example =
        testing_support::ReadVectorFile(testing_support::VectorPath("fips186-2-cn1-example.txt"), 1).at(0);
    Bytes xkey = FromHex(example.at("XKEY"));
    xkey.resize(64, 0);
    Bytes w0(20);
    sha1_g_function(w0.data(), xkey.data());
    EXPECT_EQ(ToHex(w0), example.at("W0"));
  }
}

// What a context must hold after updates whatever code compressed the
// blocks: the bit count, the state and the bytes waiting in the buffer.
template <typename Context>
std::string Observable(const Context& ctx) {
  const size_t waiting = (ctx.count[0] >> 3) & 63;
  return ToHex(reinterpret_cast<const uint8_t*>(ctx.count), sizeof ctx.count) + "/" +
         ToHex(reinterpret_cast<const uint8_t*>(ctx.state), sizeof ctx.state) + "/" +
         ToHex(reinterpret_cast<const uint8_t*>(ctx.buffer), waiting);
}

// Feeds `data` in the given pieces under a sequence of engines (one per
// piece, cycling), returning the context before the final and the digest.
template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t),
          void (*Final)(Context*, uint8_t*), size_t kSize>
std::pair<std::string, std::string> Feed(const uint8_t* data, const std::vector<size_t>& pieces,
                                         const std::vector<int>& engines) {
  Context ctx;
  Init(&ctx);
  size_t offset = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EngineScope scope(engines[i % engines.size()]);
    Update(&ctx, data + offset, uint32_t(pieces[i]));
    offset += pieces[i];
  }
  std::string before = Observable(ctx);
  uint8_t digest[kSize];
  {
    EngineScope scope(engines[pieces.size() % engines.size()]);
    Final(&ctx, digest);
  }
  return {before, ToHex(digest, kSize)};
}

// Messages of random length (0 to 5,000 bytes) at random alignments, fed
// whole and in random pieces, on each engine and switching engines between
// pieces: all give `openssl dgst`'s digest and the same context.
template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t),
          void (*Final)(Context*, uint8_t*), size_t kSize>
void ExpectEnginesAgree(const char* name) {
  SCOPED_TRACE(name);
  std::mt19937 random(20);
  const Bytes pool = PseudoRandomBytes(5000 + 16, 99);
  struct Message {
    size_t offset, length;
    std::vector<size_t> pieces;
  };
  std::vector<Message> messages;
  std::vector<Bytes> contents;
  for (int i = 0; i < 120; ++i) {
    Message m;
    m.offset = random() % 16;
    m.length = i == 0 ? 0 : i == 1 ? 5000 : random() % 5001;
    for (size_t left = m.length; left > 0;) {
      size_t piece = std::min<size_t>(left, random() % 200);
      m.pieces.push_back(piece);
      left -= piece;
    }
    messages.push_back(m);
    contents.emplace_back(pool.begin() + m.offset, pool.begin() + m.offset + m.length);
  }
  const auto expected = OracleDigests(Find(name), contents);

  const std::vector<int> engines = ShaEngines();
  std::vector<std::vector<int>> runs;  // each engine alone, then all in turn
  for (int engine : engines) runs.push_back({engine});
  runs.push_back(engines);
  for (size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    SCOPED_TRACE("length " + std::to_string(m.length) + " at offset " + std::to_string(m.offset));
    const uint8_t* data = pool.data() + m.offset;
    std::string firstContext;
    for (const auto& run : runs) {
      SCOPED_TRACE("engines used: " + std::to_string(run.size()));
      auto whole = Feed<Context, Init, Update, Final, kSize>(data, {m.length}, run);
      auto split = Feed<Context, Init, Update, Final, kSize>(data, m.pieces, run);
      EXPECT_EQ(whole.second, expected[i]);
      EXPECT_EQ(split.second, expected[i]);
      EXPECT_EQ(split.first, whole.first);
      if (firstContext.empty()) firstContext = whole.first;
      EXPECT_EQ(whole.first, firstContext);
    }
  }
}

TEST(Digests, EnginesAgreeOnRandomMessages) {
  ExpectEnginesAgree<SHA1_CTX, sha1_init, sha1_update, sha1_final, 20>("SHA-1");
  ExpectEnginesAgree<SHA256_CTX, sha256_init, sha256_update, sha256_final, 32>("SHA-256");
}

TEST(HAS160, ExpandFillsFromTheEnd) {
  Bytes seed = PseudoRandomBytes(33, 77);
  std::vector<Bytes> inputs;
  for (uint8_t i = 0; i < 7; ++i) {
    Bytes m = seed;
    m.push_back(i);
    inputs.push_back(m);
  }
  std::vector<Bytes> t;  // T_i = HAS-160(seed || i) from rhash
  for (const auto& hex : OracleDigests(Find("HAS-160"), inputs)) t.push_back(FromHex(hex));
  ASSERT_EQ(t.size(), 7u);

  auto tail = [](const Bytes& b, size_t n) { return Bytes(b.end() - n, b.end()); };
  auto join = [](std::vector<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  Bytes masked161 = tail(t[1], 1);
  masked161[0] &= 0x01;
  Bytes masked100 = tail(t[0], 13);
  masked100[0] &= 0x0F;
  struct Case {
    const char* name;
    int bits;
    Bytes expected;
  };
  const Case cases[] = {
      {"160 bits: one hash", 160, t[0]},
      {"1024 bits: seven hashes, the last one cut", 1024,
       join({tail(t[6], 8), t[5], t[4], t[3], t[2], t[1], t[0]})},
      {"161 bits: one bit of the second hash", 161, join({masked161, t[0]})},
      {"100 bits: shorter than one hash", 100, masked100},
      {"8 bits", 8, tail(t[0], 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.expected.size() + 4, 0xEE);
    EXPECT_EQ(has160_expand(out.data(), c.bits, seed.data(), int(seed.size())), int(c.expected.size()));
    EXPECT_EQ(ToHex(out.data(), c.expected.size()), ToHex(c.expected));
    EXPECT_EQ(ToHex(out.data() + c.expected.size(), 4), "eeeeeeee");  // nothing written past the end
  }
}

}  // namespace
