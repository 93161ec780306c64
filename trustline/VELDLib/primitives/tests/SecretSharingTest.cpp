// Threshold secret sharing: the field against a table that the oracle
// Python computes by shift and reduce (tests/gf256_oracle.py), a property
// table of (n, k, secret length) in which any k shares give the secret
// back, the coefficients' spread over the whole field, the reader's filler
// pairs and share ends, every refusal, the DER share list, the point text
// and the polynomial toolkit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "SecretSharing.h"
#include "SeededRandomTest.h"
#include "TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ToHex;

// ---- Field ----

struct FieldOracle {
  std::vector<std::vector<int>> mul;  // [a][b]
  // inverse[b] is the multiplicative inverse of b.
  std::vector<int> inverse;
  std::vector<int> powers;  // 2^i, i = 0..254
};

std::vector<int> HexRow(const std::string& line) {
  std::istringstream in(line);
  std::vector<int> row;
  // Each whitespace-separated token is read as a hex number.
  for (std::string t; in >> t;) row.push_back(std::stoi(t, nullptr, 16));
  return row;
}

FieldOracle RunFieldOracle() {
  const auto run =
      testing_support::RunCommand(testing_support::OraclePython() + " " +
                                  testing_support::ShellQuote(testing_support::SourceDir() +
                                                              "/trustline/VELDLib/primitives/tests/gf256_oracle.py"));
  // An exception here makes the calling test fail instead of comparing against an empty table.
  if (run.exit_code != 0) throw std::runtime_error("gf256_oracle.py failed");
  std::istringstream lines(run.output);
  FieldOracle o;
  std::string line;
  // The oracle prints 256 multiplication rows, then an inverse row, then a powers row, in that
  // order.
  for (int a = 0; a < 256 && std::getline(lines, line); ++a) o.mul.push_back(HexRow(line));
  if (std::getline(lines, line)) o.inverse = HexRow(line);
  if (std::getline(lines, line)) o.powers = HexRow(line);
  if (o.mul.size() != 256 || o.inverse.size() != 256 || o.powers.size() != 256) {
    throw std::runtime_error("gf256_oracle.py printed a short table");
  }
  // Logs run from 0 to 254, so only the first 255 powers are checked.
  o.powers.resize(255);
  return o;
}

TEST(SecretSharingField, MatchesTheShiftAndReduceTable) {
  const FieldOracle o = RunFieldOracle();
  int mulWrong = 0, divWrong = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // Only the first mismatch is reported, so a broken table cannot flood the log with up to
      // 65536 failures; the count is checked afterwards.
      if (gf256_mul(a, b) != o.mul[a][b] && mulWrong++ == 0) ADD_FAILURE() << "mul " << a << " " << b;
      // a / b is a times the inverse of b; for b = 0 it is 0, the same as gf256_div gives.
      const int quotient = b == 0 ? 0 : o.mul[a][o.inverse[b]];
      if (gf256_div(a, b) != quotient && divWrong++ == 0) ADD_FAILURE() << "div " << a << " " << b;
    }
  }
  EXPECT_EQ(mulWrong, 0);
  EXPECT_EQ(divWrong, 0);
  for (int i = 0; i < 255; ++i) EXPECT_EQ(gf256_log(o.powers[i]), i) << "log 2^" << i;
  // Zero has no logarithm, and -1 marks that.
  EXPECT_EQ(gf256_log(0), -1);
}

TEST(SecretSharingField, NamedValuesAndReduction) {
  struct Case {
    const char* name;
    int got;
    int want;
  };
  // Two worked examples: 2 × 0x80 is 0x100, and XOR with 0x11D leaves 0x1D. 1 / 2 is 0x8E because
  // 2 × 0x8E = 0x11C, which reduces to 1. gf256_from_int takes any int modulo 256 into 0..255, so
  // 300 gives 44, -257 gives 255 and INT_MIN, a multiple of 256, gives 0.
  const Case cases[] = {
      {"2 x 0x80 wraps through 0x11D", gf256_mul(2, 0x80), 0x1D},
      {"1 / 2", gf256_div(1, 2), 0x8E},
      {"0 x anything", gf256_mul(0, 0x57), 0},
      {"anything x 0", gf256_mul(0xC3, 0), 0},
      {"0 / anything", gf256_div(0, 7), 0},
      {"division by 0 gives 0", gf256_div(7, 0), 0},
      {"addition is XOR", gf256_add(0x53, 0xCA), 0x99},
      {"subtraction is XOR", gf256_sub(0x53, 0xCA), 0x99},
      {"-1 to 255", gf256_from_int(-1), 255},
      {"-256 to 0", gf256_from_int(-256), 0},
      {"-257 to 255", gf256_from_int(-257), 255},
      {"300 to 44", gf256_from_int(300), 44},
      {"INT_MIN to 0", gf256_from_int(INT_MIN), 0},
      {"INT_MAX to 255", gf256_from_int(INT_MAX), 255},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// ---- Split and join ----

Bytes Pattern(int length, int seed) {
  Bytes b(length);
  // The bytes depend on both the position and the seed, so different seeds give different secrets.
  for (int i = 0; i < length; ++i) b[i] = static_cast<uint8_t>(i * 37 + seed * 101);
  return b;
}

struct Split {
  int shareLength = 0;
  std::vector<Bytes> shares;
};

Split DoSplit(const Bytes& secret, int n, int k) {
  Split s;
  // Each secret byte becomes an (x, y) pair in every share, so n shares need n × length × 2 bytes.
  // The extra byte keeps the buffer non-empty for an empty secret.
  Bytes out(static_cast<size_t>(n) * secret.size() * 2 + 1);
  int total = -1;
  // secret_split answers 0 on success.
  EXPECT_EQ(
      secret_split(out.data(), &total, &s.shareLength, nullptr, secret.data(), static_cast<int>(secret.size()), n, k),
      0);
  // The shares are written back to back, each shareLength bytes long, and are cut apart below.
  EXPECT_EQ(total, n * s.shareLength);
  for (int i = 0; i < n; ++i) {
    s.shares.emplace_back(out.begin() + static_cast<long>(i) * s.shareLength,
                          out.begin() + static_cast<long>(i + 1) * s.shareLength);
  }
  return s;
}

// 0 with the secret, or secret_join's failure.
int DoJoin(const std::vector<Bytes>& shares, Bytes* secret) {
  Bytes all;
  // All shares must have the same length, because the join splits the total length by the share
  // count.
  for (const Bytes& s : shares) all.insert(all.end(), s.begin(), s.end());
  Bytes out(all.size() + 1);
  int length = -1;
  const int r = secret_join(out.data(), &length, nullptr, all.data(), static_cast<int>(all.size()),
                            static_cast<int>(shares.size()));
  if (r == 0) secret->assign(out.begin(), out.begin() + length);
  return r;
}

// Every k-subset of n shares when there are few, else a spread of them.
std::vector<std::vector<int>> Subsets(int n, int k) {
  std::vector<std::vector<int>> out;
  std::vector<bool> pick(n, false);
  std::fill(pick.begin(), pick.begin() + k, true);
  do {
    std::vector<int> s;
    for (int i = 0; i < n; ++i) {
      if (pick[i]) s.push_back(i);
    }
    out.push_back(s);
  } while (out.size() < 300 && std::prev_permutation(pick.begin(), pick.end()));
  // When the cap is hit, spread-out subsets are added: start at every 7th share and step by 3. For
  // n = 64 and k = 5, start 0 gives {0,3,6,9,12}. A subset that wraps onto a repeated index is
  // dropped. The last k shares are added as well, since the front-first enumeration reaches them
  // last.
  if (out.size() == 300) {
    for (int start = 0; start < n; start += 7) {
      std::vector<int> s;
      for (int j = 0; j < k; ++j) s.push_back((start + j * 3) % n);
      std::sort(s.begin(), s.end());
      if (std::unique(s.begin(), s.end()) == s.end()) out.push_back(s);
    }
    std::vector<int> last;
    for (int i = n - k; i < n; ++i) last.push_back(i);
    out.push_back(last);
  }
  return out;
}

TEST(SecretSharingSplit, AnyThresholdOfSharesGivesTheSecretBack) {
  struct Case {
    const char* name;
    int n, k, length;
  };
  const Case cases[] = {
      {"3 of 5, 3 bytes", 5, 3, 3},
      {"1 of 1", 1, 1, 1},
      {"1 of 4: every y is the secret byte", 4, 1, 9},
      {"2 of 2, 16 bytes", 2, 2, 16},
      {"all 64 abscissas in use", 64, 64, 2},
      {"5 of 64, shares past the staging area", 64, 5, 2100},
      {"7 of 9, 5000 bytes", 9, 7, 5000},
      {"empty secret", 3, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes secret = Pattern(c.length, c.n + c.k);
    const Split s = DoSplit(secret, c.n, c.k);
    // Each secret byte gives one (x, y) pair, so a share holds twice the secret length.
    ASSERT_EQ(s.shareLength, 2 * c.length);
    ASSERT_EQ(static_cast<int>(s.shares.size()), c.n);
    int badX = 0, sharedX = 0, badY = 0;
    for (int j = 0; j < c.length; ++j) {
      bool used[256] = {};
      for (int i = 0; i < c.n; ++i) {
        // Byte j of the secret sits at offset 2j (x) and 2j + 1 (y) in every share.
        const int x = s.shares[i][2 * j];
        // Only the 64 odd values from 1 to 127 may serve as abscissas, which is why 65 shares are
        // refused further down.
        if (x % 2 == 0 || x > 127) ++badX;
        if (used[x]) ++sharedX;
        used[x] = true;
        // With k = 1 the polynomial is the constant secret byte, so every y must equal it.
        if (c.k == 1 && s.shares[i][2 * j + 1] != secret[j]) ++badY;
      }
    }
    EXPECT_EQ(badX, 0) << "abscissas must be odd, 1 to 127";
    EXPECT_EQ(sharedX, 0) << "abscissas must differ between shares";
    EXPECT_EQ(badY, 0);

    for (const std::vector<int>& subset : Subsets(c.n, c.k)) {
      std::vector<Bytes> picked;
      for (int i : subset) picked.push_back(s.shares[i]);
      Bytes joined;
      ASSERT_EQ(DoJoin(picked, &joined), 0);
      ASSERT_EQ(joined, secret) << "subset starting at share " << subset[0];
    }
    Bytes joined;
    ASSERT_EQ(DoJoin(s.shares, &joined), 0);
    EXPECT_EQ(joined, secret) << "all shares";
    if (c.k > 1) {
      // No integrity check: fewer shares give some value of the right length.
      const std::vector<Bytes> fewer(s.shares.begin(), s.shares.begin() + (c.k - 1));
      // One share fewer than the threshold still joins with result 0.
      ASSERT_EQ(DoJoin(fewer, &joined), 0);
      EXPECT_EQ(joined.size(), secret.size());
    }
  }
}

TEST(SecretSharingSplit, CoefficientsCoverTheWholeField) {
  // With k = 2 and a zero secret, P(x) = a x: share 0 gives a = y / x for
  // every byte. Drawn uniformly, all 256 values turn up among 6000 bytes
  // (a miss has odds below 1 in 10^7); odd values up to 127 alone would
  // leave fewer than k shares narrowing down the secret.
  const Bytes zeros(6000, 0);
  const Split s = DoSplit(zeros, 2, 2);
  ASSERT_EQ(s.shareLength, 12000);
  bool seen[256] = {};
  for (int j = 0; j < 6000; ++j) seen[gf256_div(s.shares[0][2 * j + 1], s.shares[0][2 * j])] = true;
  EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);
}

TEST(SecretSharingSplit, RefusesWhatItCannotDo) {
  struct Case {
    const char* name;
    int n, k, length;
    bool nullSecret, nullOut;
  };
  const Case cases[] = {
      {"no shares", 0, 1, 4, false, false},
      {"more shares than odd abscissas", 65, 2, 4, false, false},
      {"threshold 0", 3, 0, 4, false, false},
      {"threshold above the share count", 3, 4, 4, false, false},
      {"negative secret length", 3, 2, -1, false, false},
      {"missing secret", 3, 2, 4, true, false},
      {"missing output", 3, 2, 4, false, true},
      {"share bytes beyond an int", 2, 2, INT_MAX / 3, false, false},
  };
  // The secret holds 8 bytes and the output 1024, so each case has to be refused before any data
  // is read or written.
  const Bytes secret = Pattern(8, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(1024, 0xEE);
    int total = -7, shareLength = -7;
    EXPECT_EQ(secret_split(c.nullOut ? nullptr : out.data(), &total, &shareLength, nullptr,
                           c.nullSecret ? nullptr : secret.data(), c.length, c.n, c.k),
              1);
    // A refusal answers 1 and leaves total and shareLength as they were.
    EXPECT_EQ(total, -7);
    EXPECT_EQ(shareLength, -7);
  }
}

TEST(SecretSharingJoin, RefusesWhatItCannotRead) {
  const Split s = DoSplit(Pattern(4, 2), 3, 2);
  Bytes all;
  for (const Bytes& b : s.shares) all.insert(all.end(), b.begin(), b.end());
  Bytes twice = s.shares[0];
  twice.insert(twice.end(), s.shares[0].begin(), s.shares[0].end());
  // Three bytes cannot form whole (x, y) pairs.
  const Bytes oddShares = FromHex("0301 05");
  struct Case {
    const char* name;
    const Bytes* shares;
    int total, count;
  };
  const Case cases[] = {
      {"no shares", &all, static_cast<int>(all.size()), 0},
      {"more than 1000 shares", &all, 1001 * 2, 1001},
      {"total not a multiple of the count", &all, static_cast<int>(all.size()) - 1, 3},
      {"odd share length", &oddShares, 3, 1},
      {"the same share twice: equal abscissas", &twice, static_cast<int>(twice.size()), 2},
      {"negative total", &all, -6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(4096, 0xEE);
    int length = -7;
    EXPECT_EQ(secret_join(out.data(), &length, nullptr, c.shares->data(), c.total, c.count), 1);
    EXPECT_EQ(length, -7);
  }
  int length = -7;
  // A missing output buffer is refused as well.
  EXPECT_EQ(secret_join(nullptr, &length, nullptr, all.data(), static_cast<int>(all.size()), 3), 1);
}

TEST(SecretSharingJoin, SkipsFillerPairsAndStopsAtAShareEnd) {
  // One secret byte 0x42 under P(x) = 0x42 + 0x10 x, points at x = 3 and 5,
  // and a second byte 0x17 under P(x) = 0x17 + 0x99 x at x = 7 and 9.
  auto point = [](int s, int a, int x) { return Bytes{uint8_t(x), uint8_t(s ^ gf256_mul(a, x))}; };
  auto cat = [](std::vector<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  const Bytes a0 = point(0x42, 0x10, 3), a1 = point(0x42, 0x10, 5);
  const Bytes b0 = point(0x17, 0x99, 7), b1 = point(0x17, 0x99, 9);
  // Pairs with x = 0 are fillers, whatever their y; 0 is never an abscissa because real abscissas
  // are odd.
  const Bytes filler = FromHex("00 5A"), zeroFiller = FromHex("00 00");
  struct Case {
    const char* name;
    Bytes share0, share1;
    int result;
    Bytes secret;
  };
  const std::vector<Case> cases = {
      {"plain", cat({a0, b0}), cat({a1, b1}), 1, FromHex("42 17")},
      {"fillers before a pair are skipped", cat({filler, a0, zeroFiller, filler, b0}), cat({a1, b1}), 1,
       FromHex("42 17")},
      {"a share ending in fillers ends the secret", cat({a0, filler, filler}), cat({a1, b1}), 1, FromHex("42")},
      {"the shorter share ends the secret", cat({a0, b0}), a1, 1, FromHex("42")},
      {"a share of fillers only gives nothing", cat({filler}), cat({a1, b1}), 1, Bytes{}},
      {"odd share length", cat({a0, b0, FromHex("07")}), cat({a1, b1}), 0, Bytes{}},
      {"equal abscissas", cat({a0}), cat({a0}), 0, Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes s0 = c.share0, s1 = c.share1;
    const ShareItem shares[2] = {{s0.data(), static_cast<int>(s0.size())}, {s1.data(), static_cast<int>(s1.size())}};
    Bytes out(16, 0xEE);
    ShareItem result{out.data(), static_cast<int>(out.size())};
    // ECSP_CombineSecret answers 1 on success and 0 on failure, the reverse of secret_join.
    ASSERT_EQ(ECSP_CombineSecret(shares, 2, &result), c.result);
    if (c.result == 1) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + result.length), c.secret);
    }
  }
  // No room for the second byte.
  Bytes s0 = cat({a0, b0}), s1 = cat({a1, b1});
  // The length of 4 covers both pairs of each share, but the result buffer has room for only one
  // byte.
  const ShareItem shares[2] = {{s0.data(), 4}, {s1.data(), 4}};
  uint8_t one = 0;
  ShareItem tight{&one, 1};
  EXPECT_EQ(ECSP_CombineSecret(shares, 2, &tight), 0);
}

TEST(SecretSharingJoin, SplitOfTheEngineEntryAndItsBufferRoom) {
  // ECSP_SplitSecret answers 1 on success, and 0 when a share buffer has no
  // room for the 2L bytes.
  Bytes secret = Pattern(3000, 4);
  // Each buffer holds exactly 2 × 3000 bytes, the size one share needs.
  std::vector<Bytes> buffers(3, Bytes(6000));
  std::vector<ShareItem> items;
  for (Bytes& b : buffers) items.push_back({b.data(), 6000});
  const ShareItem whole{secret.data(), 3000};
  ASSERT_EQ(ECSP_SplitSecret(&whole, items.data(), 3, 2), 1);
  for (const ShareItem& i : items) EXPECT_EQ(i.length, 6000);
  // One byte short in each buffer is enough to make the split refuse.
  for (ShareItem& i : items) i.length = 5999;
  EXPECT_EQ(ECSP_SplitSecret(&whole, items.data(), 3, 2), 0);
  for (ShareItem& i : items) i.length = 6000;
  // 65 shares are more than the 64 odd abscissas allow.
  EXPECT_EQ(ECSP_SplitSecret(&whole, items.data(), 65, 2), 0);
}

// A source that cannot be seeded fails the split: no share is made from
// unseeded bytes, and the abscissa search does not spin on them.
class SecretSharingRandomFails : public primitives_tests::SeededRandomTest {};

TEST_F(SecretSharingRandomFails, SplitFailsInsteadOfSpinning) {
  // The entropy source fails, so the split cannot draw coefficients or abscissas.
  failing_ = true;
  const Bytes secret = Pattern(5, 3);
  Bytes out(64, 0xEE);
  int total = -7, shareLength = -7;
  EXPECT_EQ(secret_split(out.data(), &total, &shareLength, nullptr, secret.data(), 5, 5, 3), 1);
  EXPECT_EQ(total, -7);
  EXPECT_EQ(out, Bytes(64, 0xEE)) << "nothing written";
  failing_ = false;
  // With entropy back, the same call succeeds; 5 shares of 10 bytes fit in the 64-byte buffer.
  EXPECT_EQ(secret_split(out.data(), &total, &shareLength, nullptr, secret.data(), 5, 5, 3), 0);
}

// ---- Share list ----

TEST(SecretSharingList, EncodesASequenceOfOctetStrings) {
  struct Case {
    const char* name;
    std::vector<int> lengths;
    const char* head;  // the bytes before the first share's content
  };
  // The list is a DER SEQUENCE (0x30) of OCTET STRINGs (0x04). For two shares of 6 the content is
  // 2 × (2 + 6) = 16 = 0x10. A share of 200 needs the long length form: 0x81 0xC8 for 200, and the
  // whole content is 203 = 0xCB.
  const Case cases[] = {
      {"two shares of 6", {6, 6}, "3010 0406"},
      {"one share of 200: long lengths", {200}, "3081cb 0481c8"},
      {"no shares", {}, "3000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> shares;
    std::vector<ShareItem> items;
    items.reserve(2);  // an array even for no shares
    for (size_t i = 0; i < c.lengths.size(); ++i) shares.push_back(Pattern(c.lengths[i], int(i) + 1));
    for (Bytes& s : shares) items.push_back({s.data(), static_cast<int>(s.size())});
    Bytes want = FromHex(c.head);
    for (size_t i = 0; i < shares.size(); ++i) {
      if (i > 0) {
        // Only the multi-share row has more than one share, and both of its shares are 6 bytes
        // long, so each later share gets the same header.
        const Bytes h = FromHex("0406");
        want.insert(want.end(), h.begin(), h.end());
      }
      want.insert(want.end(), shares[i].begin(), shares[i].end());
    }
    // Called with a null output, the function only returns the size it needs.
    const int size = share_list_encode(items.data(), static_cast<int>(items.size()), nullptr);
    ASSERT_EQ(size, static_cast<int>(want.size()));
    // Eight guard bytes of 0xEE past the reported size show any overrun.
    Bytes out(size + 8, 0xEE);
    ASSERT_EQ(share_list_encode(items.data(), static_cast<int>(items.size()), out.data()), size);
    EXPECT_EQ(ToHex(Bytes(out.begin(), out.begin() + size)), ToHex(want));
    EXPECT_EQ(out[size], 0xEE) << "nothing written past the list";
  }
  // A null item array with a nonzero count gives 0.
  EXPECT_EQ(share_list_encode(nullptr, 2, nullptr), 0);
  const ShareItem broken{nullptr, 5};
  // An item with null data and a nonzero length gives -1.
  EXPECT_EQ(share_list_encode(&broken, 1, nullptr), -1);
}

// ---- Point text ----

TEST(SecretSharingPointText, WritesAndReadsPoints) {
  char text[GFPOINT_TEXT_SIZE];
  // The return value counts the text without its terminator, so "(3,200)" gives 7.
  ASSERT_EQ(gfpoint_to_text(gfpoint_set(3, 200), text, sizeof text), 7);
  EXPECT_STREQ(text, "(3,200)");
  char small[7];
  // Seven bytes leave no room for the terminator, so the call refuses with -1.
  EXPECT_EQ(gfpoint_to_text(gfpoint_set(3, 200), small, sizeof small), -1);
  Gf256Point extreme{INT_MIN, INT_MIN};
  // Even INT_MIN in both fields fits within GFPOINT_TEXT_SIZE.
  EXPECT_GT(gfpoint_to_text(extreme, text, sizeof text), 0);

  struct Case {
    const char* name;
    const char* text;
    int result, x, y;
  };
  // Numbers are reduced modulo 256 however long they are: 10^20 is a multiple of 256, so
  // 99999999999999999999 gives 255.
  const Case cases[] = {
      {"its own text", "(3,200)", 1, 3, 200},
      {"x as separator", "3x7", 1, 3, 7},
      {"blanks around", " ( 12 , 34 ) ", 1, 12, 34},
      {"sign and dropped fraction", "(-1,2.9)", 1, 255, 2},
      {"values modulo 256, however long", "(300,99999999999999999999)", 1, 44, 255},
      {"empty text", "", 0, 0, 0},
      {"no y", "(5)", 0, 0, 0},
      {"no number", "abc,", 0, 0, 0},
      {"a byte of 128 or more stops the scan", "(\x80 1,2)", 0, 0, 0},
      {"stops before y at a high byte", "(1,\xC3\xA9 2)", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The point starts at (77, 77). Every failing case expects (0, 0), so a failed read clears the
    // point.
    Gf256Point p{77, 77};
    EXPECT_EQ(gfpoint_from_text(c.text, &p), c.result);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  Gf256Point p{1, 1};
  EXPECT_EQ(gfpoint_from_text(nullptr, &p), 0);
}

// ---- Toolkit ----

Gf256Poly Poly(std::initializer_list<int> coeffs) {
  // The coefficients are given lowest degree first.
  Gf256Poly p = gfpoly_init(static_cast<int>(coeffs.size()) - 1);
  int i = 0;
  for (int c : coeffs) gfpoly_set_coeff(&p, i++, c);
  return p;
}

bool SamePoly(const Gf256Poly& a, const Gf256Poly& b) {
  if (gfpoly_degree(a) != gfpoly_degree(b)) return false;
  for (int i = 0; i <= gfpoly_degree(a); ++i) {
    if (gfpoly_coeff(a, i) != gfpoly_coeff(b, i)) return false;
  }
  return true;
}

TEST(SecretSharingToolkit, DivisionAndInterpolationHoldTogether) {
  struct Case {
    const char* name;
    Gf256Poly a, b;
  };
  const Case cases[] = {
      {"cubic by linear", Poly({5, 0, 3, 0x80}), Poly({7, 1})},
      {"quintic by quadratic", Poly({1, 2, 3, 4, 5, 0xFF}), Poly({0x1D, 0, 0x8E})},
      {"lower degree than the divisor", Poly({9, 9}), Poly({1, 2, 3})},
      {"by a constant", Poly({0x11, 0x22, 0x33}), Poly({0x53})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gf256Poly q = gfpoly_div(c.a, c.b);
    const Gf256Poly r = gfpoly_mod(c.a, c.b);
    // For a constant divisor max(..., 1) is 1, so the remainder must have degree 0.
    EXPECT_LT(gfpoly_degree(r), std::max(gfpoly_degree(c.b), 1));
    // The quotient and remainder must rebuild a exactly: q · b + r = a.
    EXPECT_TRUE(SamePoly(gfpoly_add(gfpoly_mul(q, c.b), r), c.a));
    EXPECT_TRUE(SamePoly(gfpoly_sub(gfpoly_add(c.a, c.b), c.b), c.a));

    // Through the points of a at distinct abscissas, interpolation gives a
    // back, and the direct evaluation agrees with it everywhere.
    Gf256PointList points;
    gfpoints_init(&points);
    // Degree + 1 points at the odd abscissas 1, 3, 5 and so on fix the polynomial uniquely.
    for (int i = 0; i <= gfpoly_degree(c.a); ++i) {
      const int x = 2 * i + 1;
      ASSERT_EQ(gfpoints_append(&points, gfpoint_set(x, gfpoly_eval(c.a, x))), 1);
    }
    ASSERT_EQ(gfpoints_distinct_x(&points), 1);
    EXPECT_TRUE(SamePoly(gfpoints_interpolate(&points), c.a));
    for (int x = 0; x < 256; ++x) ASSERT_EQ(gfpoints_eval_at(&points, x), gfpoly_eval(c.a, x)) << x;
  }
  // Division by the zero polynomial gives the zero polynomial of degree 0 instead of failing.
  EXPECT_TRUE(SamePoly(gfpoly_div(Poly({1, 2}), Poly({0})), gfpoly_init(0))) << "zero divisor";

  Gf256Poly p = gfpoly_init(2);
  // An index above the degree or below 0 is ignored.
  gfpoly_set_coeff(&p, 3, 9);
  gfpoly_set_coeff(&p, -1, 9);
  EXPECT_EQ(gfpoly_degree(p), 2) << "ignored: the degree stays the maximum of a fresh polynomial";
  EXPECT_EQ(gfpoly_coeff(p, 3), 0);
  // Coefficient 2 is still 0, so setting coefficient 1 to 4 brings the degree down to 1.
  gfpoly_set_coeff(&p, 1, 4);
  EXPECT_EQ(gfpoly_degree(p), 1) << "a coefficient set renormalises";
  // 256 reduces to 0, which clears coefficient 1 and leaves degree 0.
  gfpoly_set_coeff(&p, 1, 256);
  EXPECT_EQ(gfpoly_degree(p), 0);

  Gf256PointList full;
  gfpoints_init(&full);
  // The list holds GF256_MAX_POINTS points; one more append is refused with 0.
  for (int i = 0; i < GF256_MAX_POINTS; ++i) ASSERT_EQ(gfpoints_append(&full, gfpoint_zero()), 1);
  EXPECT_EQ(gfpoints_append(&full, gfpoint_zero()), 0);
  // All these points share x = 0, so their abscissas are not distinct.
  EXPECT_EQ(gfpoints_distinct_x(&full), 0);
}

TEST(SecretSharingToolkit, PointsActComponentwise) {
  // Worked values: 0x80 ^ 2 = 0x82 and 7 ^ 0x53 = 0x54. 0x80 × 2 reduces to 0x1D, and 7 × 2 = 14
  // with no reduction.
  const Gf256Point a = gfpoint_set(0x80, 7), b = gfpoint_set(2, 0x53);
  struct Case {
    const char* name;
    Gf256Point got, want;
  };
  Gf256Point inPlace = a;
  gfpoint_mul_by(&inPlace, b);
  gfpoint_add_to(&inPlace, b);
  // Adding b and then subtracting it cancel out, so inPlace must equal mul(a, b).
  gfpoint_sub_from(&inPlace, b);
  const Case cases[] = {
      {"set reduces", gfpoint_set(-1, 256), {255, 0}},
      {"min", gfpoint_min(a, b), {2, 7}},
      {"max", gfpoint_max(a, b), {0x80, 0x53}},
      {"add", gfpoint_add(a, b), {0x82, 0x54}},
      {"sub", gfpoint_sub(a, b), {0x82, 0x54}},
      {"mul", gfpoint_mul(a, b), {0x1D, gf256_mul(7, 0x53)}},
      {"div undoes mul", gfpoint_div(gfpoint_mul(a, b), b), a},
      {"in place", inPlace, gfpoint_mul(a, b)},
      {"scale", gfpoint_scale(a, 2), {0x1D, 14}},
      {"unscale undoes scale", gfpoint_unscale(gfpoint_scale(a, 0x8E), 0x8E), a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gfpoint_equal(c.got, c.want), 1) << c.got.x << "," << c.got.y;
  }
  EXPECT_EQ(gfpoint_x(a), 0x80);
  EXPECT_EQ(gfpoint_y(a), 7);
  EXPECT_EQ(gfpoint_equal(a, b), 0);
}

}  // namespace
