// Point addition, the scalar multiplications, the comb tables and the point
// encodings: against the reference arithmetic of tests/ec_oracle.py, against
// keys and encodings made by openssl, and against each other (ladder or
// window, comb, and the general double-and-add path).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ECTestSupport.h"
#include "internal/ECSupport.h"

namespace {

using namespace ec_tests;
using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ToHex;

ECPoint Infinity() { return Point(Word(0), Word(0)); }

ECPoint Negate(const ECCurve& curve, const ECPoint& P, bool binary) {
  ECPoint N = P;
  if (binary) {
    BigInt_Xor(&N.y, &P.x, &P.y);
  } else {
    BigInt_Sub(&N.y, &curve.modulus, &P.y);
  }
  return N;
}

BigInt FromBytes(const Bytes& b) {
  BigInt v;
  EXPECT_EQ(BigInt_FromBytes(&v, b.data(), b.size()), 1);
  return v;
}

Bytes ToBytes(const BigInt& v) {
  Bytes b(BigInt_ByteLength(&v));
  BigInt_ToBytes(b.data(), &v);
  return b;
}

Bytes Fixed(const BigInt& v, size_t n) {
  Bytes b(n);
  EXPECT_EQ(BigInt_ToBytesFixed(b.data(), &v, n), 0u);
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A copy of a record whose multiplication is a wrapper of its own: the
// point code does not recognise the field and takes its general path
// (double-and-add over the record's addition).
int (*gUnwrappedMul)(BigInt*, const BigInt*, const BigInt*) = nullptr;
int WrappedMul(BigInt* out, const BigInt* u, const BigInt* v) { return gUnwrappedMul(out, u, v); }
ECCurve GeneralPathCopy(const ECCurve& curve) {
  ECCurve copy = curve;
  gUnwrappedMul = curve.mul;
  copy.mul = WrappedMul;
  return copy;
}

ECPoint BaseMul(const ECCurve& curve, const BigInt& k) {
  ECPoint R;
  curve.fixedBaseMul(&curve, &R, &k, nullptr);
  return R;
}

ECPoint Mul(const ECCurve& curve, const BigInt& k, const ECPoint& P) {
  ECPoint R;
  curve.scalarMul(&curve, &R, &k, &P);
  return R;
}

TEST(Points, AdditionMatchesReference) {
  std::mt19937 gen(11);
  for (const NamedCurve& nc : Curves()) {
    const ECCurve curve = MakeCurve(nc);
    const ECPoint P = BaseMul(curve, RandomBelow(curve.order, gen)), Q = BaseMul(curve, RandomBelow(curve.order, gen));
    struct Case {
      std::string name;
      ECPoint P, Q;
    };
    std::vector<Case> cases = {
        {"P + Q", P, Q},
        {"P + P", P, P},
        {"P + -P", P, Negate(curve, P, nc.binary)},
        {"G + G", curve.G, curve.G},
        {"Q + G", Q, curve.G},
        {"infinity + P", Infinity(), P},
        {"P + infinity", P, Infinity()},
        {"infinity + infinity", Infinity(), Infinity()},
    };
    // (0, sqrt b) has order 2 on the binary curves.
    if (nc.binary) cases.push_back({"(0, sqrt b) doubled", Point(Word(0), curve.sqrtB), Point(Word(0), curve.sqrtB)});
    Oracle oracle;
    oracle.ask("oncurve " + std::string(nc.name) + " " + PointText(P));
    for (const Case& c : cases) oracle.ask("add " + std::string(nc.name) + " " + PointText(c.P) + " " + PointText(c.Q));
    const auto answers = oracle.answers();
    EXPECT_EQ(answers[0], "1") << "the comb made a point off the curve";
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(nc.name) + ": " + c.name);
      ECPoint R;
      curve.add(&curve, &R, &c.P, &c.Q);
      EXPECT_EQ(PointText(R), answers[i + 1]);
      // The result may be written over either operand.
      R = c.P;
      curve.add(&curve, &R, &R, &c.Q);
      EXPECT_EQ(PointText(R), answers[i + 1]);
      R = c.Q;
      curve.add(&curve, &R, &c.P, &R);
      EXPECT_EQ(PointText(R), answers[i + 1]);
    }
  }
}

// The ladder or the window on G and on another point, and the comb, for
// scalars at the edges (0, 1, around n, with bit 160 set on secp160r1) and
// random ones, under each carry-less product engine.
TEST(Points, ScalarMultiplesMatchReference) {
  EachClmulEngine engines;
  for (const NamedCurve& nc : Curves()) {
    std::mt19937 gen(12);
    const ECCurve curve = MakeCurve(nc);
    const BigInt& n = curve.order;
    BigInt nMinus1, nMinus2, nPlus1, twoNPlus5;
    BigInt_SubWord(&nMinus1, &n, 1);
    BigInt_SubWord(&nMinus2, &n, 2);
    BigInt_AddWord(&nPlus1, &n, 1);
    BigInt_Add(&twoNPlus5, &n, &n);
    BigInt_AddWord(&twoNPlus5, &twoNPlus5, 5);
    BigInt negative5 = Word(5);
    negative5.sign = 1;  // the sign of a scalar is not read
    std::vector<BigInt> scalars = {Word(0), Word(1), Word(2), Word(3), Word(31),  Word(32), Word(1000),
                                   nMinus2, nMinus1, n,       nPlus1,  twoNPlus5, negative5};
    for (int i = 0; i < 4; ++i) scalars.push_back(RandomBelow(n, gen));
    if (!nc.binary) {
      // Below n with bit 160 set: beyond the 160-bit comb.
      BigInt top = Num("0x1" + std::string(40, '0')), rest, k, span;
      BigInt_Sub(&span, &n, &top);
      scalars.push_back(top);
      rest = RandomBelow(span, gen);
      BigInt_Add(&k, &top, &rest);
      scalars.push_back(k);
    }
    std::vector<ECPoint> points = {curve.G, BaseMul(curve, RandomBelow(n, gen))};
    if (nc.binary) points.push_back(Point(Word(0), curve.sqrtB));
    Oracle oracle;
    for (const ECPoint& P : points) {
      for (const BigInt& k : scalars) {
        BigInt magnitude = k;
        magnitude.sign = 0;
        oracle.ask("mul " + std::string(nc.name) + " " + ToText(magnitude) + " " + PointText(P));
      }
    }
    const auto answers = oracle.answers();
    for (int engine : nc.binary ? engines.engines() : std::vector<int>{ec_fields::ClmulEngineActive()}) {
      engines.use(engine);
      for (size_t p = 0; p < points.size(); ++p) {
        for (size_t i = 0; i < scalars.size(); ++i) {
          SCOPED_TRACE(std::string(nc.name) + " / " + EngineName(engine) + ": point " + std::to_string(p) +
                       ", k = " + ToText(scalars[i]));
          const std::string& expected = answers[p * scalars.size() + i];
          EXPECT_EQ(PointText(Mul(curve, scalars[i], points[p])), expected);
          if (p == 0) {
            EXPECT_EQ(PointText(BaseMul(curve, scalars[i])), expected) << "comb";
          }
        }
      }
    }
  }
}

// Many random scalars below n: comb, ladder or window on G, and the general
// path all give the same point; the bit-160 scalars of secp160r1 too.
TEST(Points, LadderWindowAndCombAgree) {
  EachClmulEngine engines;
  for (const NamedCurve& nc : Curves()) {
    std::mt19937 gen(13);
    const ECCurve curve = MakeCurve(nc);
    const ECCurve general = GeneralPathCopy(curve);
    std::vector<BigInt> scalars;
    for (int i = 0; i < 64; ++i) scalars.push_back(RandomBelow(curve.order, gen));
    if (!nc.binary) {
      BigInt top = Num("0x1" + std::string(40, '0')), span, rest, k;
      BigInt_Sub(&span, &curve.order, &top);
      for (int i = 0; i < 8; ++i) {
        rest = RandomBelow(span, gen);
        BigInt_Add(&k, &top, &rest);
        scalars.push_back(k);
      }
      // The ends of that range: the comb folds them to n - 2^160 and 1.
      scalars.push_back(top);
      BigInt_SubWord(&k, &curve.order, 1);
      scalars.push_back(k);
    }
    for (int engine : nc.binary ? engines.engines() : std::vector<int>{ec_fields::ClmulEngineActive()}) {
      engines.use(engine);
      for (size_t i = 0; i < scalars.size(); ++i) {
        const BigInt& k = scalars[i];
        SCOPED_TRACE(std::string(nc.name) + " / " + EngineName(engine) + ": k = " + ToText(k));
        const ECPoint comb = BaseMul(curve, k);
        EXPECT_EQ(PointText(Mul(curve, k, curve.G)), PointText(comb));
        if (i % 8 == 0 || BigInt_BitLength(&k) > 160) {
          EXPECT_EQ(PointText(BaseMul(general, k)), PointText(comb)) << "general path, base point";
          EXPECT_EQ(PointText(Mul(general, k, curve.G)), PointText(comb)) << "general path";
        }
        // The result may be written over the point multiplied.
        ECPoint R = curve.G;
        curve.scalarMul(&curve, &R, &k, &R);
        EXPECT_EQ(PointText(R), PointText(comb));
      }
    }
  }
}

// Scalars past n reach the additions' corner cases: the accumulator meeting
// the point it adds (a doubling) or its negative (infinity). k = n + j must
// give j G; on the binary combs k = c n + 2t, where t is the sum of the
// table's last column for k, makes the last addition a doubling.
TEST(Points, ScalarsPastTheOrder) {
  EachClmulEngine engines;
  for (const NamedCurve& nc : Curves()) {
    const ECCurve curve = MakeCurve(nc);
    const BigInt& n = curve.order;
    for (int engine : nc.binary ? engines.engines() : std::vector<int>{ec_fields::ClmulEngineActive()}) {
      engines.use(engine);
      for (uint32_t j = 0; j < 200; ++j) {
        SCOPED_TRACE(std::string(nc.name) + " / " + EngineName(engine) + ": n + " + std::to_string(j));
        BigInt k;
        BigInt_AddWord(&k, &n, j);
        const std::string expected = PointText(BaseMul(curve, Word(j)));
        EXPECT_EQ(PointText(BaseMul(curve, k)), expected);
        EXPECT_EQ(PointText(Mul(curve, k, curve.G)), expected);
      }
      if (!nc.binary) continue;
      int found = 0;
      for (uint32_t c = 1; c < 32; ++c) {
        for (uint32_t m = 1; m < 256; ++m) {
          BigInt t{}, twoT, k, cn;
          for (int i = 0; i < 8; ++i) {
            if (m & (1u << i)) t.magnitude[21 * i / 32] |= 1u << (21 * i % 32);
          }
          t.length = 6;
          BigInt_Add(&twoT, &t, &t);
          const BigInt factor = Word(c);
          BigInt_Mul(&cn, &n, &factor);
          BigInt_Add(&k, &cn, &twoT);
          uint32_t column = 0;
          for (int i = 0; i < 8; ++i) column |= uint32_t(BigInt_TestBit(&k, 21 * i)) << i;
          if (column != m || BigInt_BitLength(&k) > 168) continue;
          ++found;
          SCOPED_TRACE(std::string(nc.name) + " / " + EngineName(engine) + ": k = " + ToText(k));
          const std::string expected = PointText(BaseMul(curve, twoT));
          EXPECT_EQ(PointText(BaseMul(curve, k)), expected);
          EXPECT_EQ(PointText(Mul(curve, k, curve.G)), expected);
        }
      }
      EXPECT_GT(found, 0) << "no scalar found whose last comb column doubles";
    }
  }
}

// The prime curve's signed window adds, in its last window, the point it
// holds or that point's negative only for a few scalars: 0 and n, and with
// secp160r1's order n - 14. Every scalar within 32 of 0 and below n, on G
// and on another point, agrees with the general path.
TEST(Points, PrimeWindowNearZeroAndBelowTheOrder) {
  for (const NamedCurve& nc : Curves()) {
    if (nc.binary) continue;
    const ECCurve curve = MakeCurve(nc);
    const ECCurve general = GeneralPathCopy(curve);
    std::mt19937 gen(15);
    const std::vector<ECPoint> points = {curve.G, BaseMul(curve, RandomBelow(curve.order, gen))};
    for (uint32_t j = 0; j <= 32; ++j) {
      BigInt belowN;
      BigInt_SubWord(&belowN, &curve.order, j);
      for (const BigInt& k : {Word(j), belowN}) {
        for (size_t p = 0; p < points.size(); ++p) {
          SCOPED_TRACE(std::string(nc.name) + ": point " + std::to_string(p) + ", k = " + ToText(k));
          EXPECT_EQ(PointText(Mul(curve, k, points[p])), PointText(Mul(general, k, points[p])));
        }
      }
    }
  }
}

// The ladder's two steps on their own, driven through a whole ladder here,
// give k G's abscissa.
TEST(Points, LadderSteps) {
  for (const NamedCurve& nc : Curves()) {
    if (!nc.binary) continue;
    SCOPED_TRACE(nc.name);
    const ECCurve curve = MakeCurve(nc);
    std::mt19937 gen(14);
    const BigInt k = RandomBelow(curve.order, gen);
    const BigInt& x = curve.G.x;
    BigInt X1 = x, Z1 = Word(1), X2, Z2;
    curve.square(&Z2, &x);
    curve.square(&X2, &Z2);
    BigInt_Xor(&X2, &X2, &curve.b);
    for (int i = BigInt_BitLength(&k) - 1; i-- > 0;) {
      if (BigInt_TestBit(&k, i)) {
        EC2m_MAdd(&curve, &X1, &Z1, &X2, &Z2, &x);
        EC2m_MDouble(&curve, &X2, &Z2);
      } else {
        EC2m_MAdd(&curve, &X2, &Z2, &X1, &Z1, &x);
        EC2m_MDouble(&curve, &X1, &Z1);
      }
    }
    BigInt inv, x3;
    curve.invert(&inv, &Z1);
    curve.mul(&x3, &X1, &inv);
    EXPECT_EQ(ToText(x3), ToText(BaseMul(curve, k).x));
  }
}

TEST(Points, CombTablesFollowTheRule) {
  struct Case {
    const uint32_t* table;
    int spacing, words;
  };
  const Case cases[] = {{K163_CombTable, 21, 6}, {PNB163_CombTable, 21, 6}, {P160_CombTable, 20, 5}};
  std::vector<ECPoint> built(EC_COMB_ENTRIES);
  for (size_t c = 0; c < Curves().size(); ++c) {
    const NamedCurve& nc = Curves()[c];
    SCOPED_TRACE(nc.name);
    const ECCurve curve = MakeCurve(nc);
    const Case& tc = cases[c];
    ec_support::BuildCombTable(&curve, built.data(), tc.spacing, &curve.G);
    if (tc.spacing == 20) {
      std::vector<ECPoint> viaInterface(EC_COMB_ENTRIES);
      EC_BuildCombTable(&curve, viaInterface.data(), 0, &curve.G);
      for (int m = 0; m < EC_COMB_ENTRIES; ++m) EXPECT_EQ(PointText(viaInterface[m]), PointText(built[m]));
    }
    for (int m = 0; m < EC_COMB_ENTRIES; ++m) {
      const uint32_t* entry = tc.table + size_t(m) * 2 * tc.words;
      BigInt x{}, y{};
      for (int i = 0; i < tc.words; ++i) x.magnitude[i] = entry[i], y.magnitude[i] = entry[tc.words + i];
      x.length = y.length = uint32_t(tc.words);
      ASSERT_EQ(PointText(Point(x, y)), PointText(built[m])) << "entry " << m;
    }
    // Entry 2 is 2^d G.
    BigInt twoToD, one = Word(1);
    BigInt_ShiftLeft(&twoToD, &one, unsigned(tc.spacing));
    EXPECT_EQ(PointText(built[2]), PointText(Mul(curve, twoToD, curve.G)));
  }
}

// Keys made by openssl: d G by the comb and by the ladder or window, in
// openssl's uncompressed encoding; its compressed form decodes to the same
// point.
TEST(Points, OpensslKeys) {
  const std::string folder = testing_support::TestSetting("EC_KEY_FIXTURES");
  ASSERT_NE(folder, "");
  std::ifstream in(folder + "/ec_keys.txt");
  ASSERT_TRUE(in) << "the key fixture is missing";
  int keys = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, d, full, compressed;
    fields >> name >> d >> full >> compressed;
    SCOPED_TRACE(line);
    const NamedCurve* nc = nullptr;
    for (const NamedCurve& c : Curves()) {
      if (name == c.name) nc = &c;
    }
    ASSERT_NE(nc, nullptr);
    const ECCurve curve = MakeCurve(*nc);
    const BigInt k = FromBytes(FromHex(d));
    const ECPoint Q = BaseMul(curve, k);
    BigInt encoded;
    ASSERT_EQ(curve.encodePoint(&curve, &encoded, &Q), 1);
    EXPECT_EQ(ToHex(ToBytes(encoded)), full);
    EXPECT_EQ(PointText(Mul(curve, k, curve.G)), PointText(Q));
    ECPoint decoded;
    ASSERT_EQ(curve.decodePoint(&curve, &decoded, &encoded), 1);
    EXPECT_EQ(PointText(decoded), PointText(Q));
    const BigInt packed = FromBytes(FromHex(compressed));
    ASSERT_EQ(curve.decodePoint(&curve, &decoded, &packed), 1);
    EXPECT_EQ(PointText(decoded), PointText(Q));
    int bit = -1;
    (nc->binary ? EC2m_CompressBit : ECp_CompressBit)(&curve, &bit, &Q.x, &Q.y);
    EXPECT_EQ(bit, compressed.substr(0, 2) == "03" ? 1 : 0);
    ++keys;
  }
  EXPECT_EQ(keys, 12);
}

TEST(Encoding, BasePoints) {
  struct Case {
    const char* start;
    size_t size;
    int bit;  // G's compression bit
  } cases[] = {{"0402fe", 43, 1}, {"0407af", 43, 1}, {"044a96", 41, 0}};
  for (size_t c = 0; c < Curves().size(); ++c) {
    const NamedCurve& nc = Curves()[c];
    SCOPED_TRACE(nc.name);
    const ECCurve curve = MakeCurve(nc);
    BigInt encoded;
    ASSERT_EQ(curve.encodePoint(&curve, &encoded, &curve.G), 1);
    const Bytes bytes = ToBytes(encoded);
    EXPECT_EQ(bytes.size(), cases[c].size);
    EXPECT_EQ(ToHex(bytes).substr(0, 6), cases[c].start);
    int bit = -1;
    (nc.binary ? EC2m_CompressBit : ECp_CompressBit)(&curve, &bit, &curve.G.x, &curve.G.y);
    EXPECT_EQ(bit, cases[c].bit);
    // A coordinate longer than L bytes cannot be encoded.
    ECPoint wide = curve.G;
    BigInt_ShiftLeft(&wide.x, &wide.x, 8);
    encoded = Word(7);
    EXPECT_EQ(curve.encodePoint(&curve, &encoded, &wide), 0);
    EXPECT_EQ(ToText(encoded), "0x7");
  }
}

TEST(Decoding, AcceptsAndRefuses) {
  for (const NamedCurve& nc : Curves()) {
    const ECCurve curve = MakeCurve(nc);
    const size_t L = nc.binary ? 21 : 20;
    const ECPoint& G = curve.G;
    const ECPoint minusG = Negate(curve, G, nc.binary);
    const Bytes gx = Fixed(G.x, L), gy = Fixed(G.y, L);
    const uint8_t gBit = nc.binary ? 1 : 0;
    Bytes flippedY = gy;
    flippedY.back() ^= 1;
    // Small abscissas with and without a point, from the reference.
    Oracle oracle;
    for (int x = 1; x <= 40; ++x) oracle.ask("solve " + std::string(nc.name) + " 0x" + std::to_string(x) + " 0");
    const auto solved = oracle.answers();
    int withPoint = 0, without = 0;
    for (int x = 1; x <= 40; ++x) {
      if (solved[x - 1] == "none" && without == 0) without = x;
      if (solved[x - 1] != "none" && withPoint == 0) withPoint = x;
    }
    ASSERT_TRUE(withPoint && without);
    const BigInt smallX = Word(uint32_t(withPoint)), smallY = Num(solved[withPoint - 1]);
    // The same abscissa plus the modulus: the same field element, not reduced.
    BigInt unreducedX;
    if (nc.binary) {
      BigInt_Xor(&unreducedX, &smallX, &curve.modulus);
    } else {
      BigInt_Add(&unreducedX, &smallX, &curve.modulus);
    }
    BigInt unreducedGy;
    BigInt_Xor(&unreducedGy, &G.y, &curve.modulus);
    struct Case {
      std::string name;
      Bytes bytes;
      std::string expected;  // the point, or "" when refused
    };
    std::vector<Case> cases = {
        {"uncompressed G", Cat({{4}, gx, gy}), PointText(G)},
        {"compressed G", Cat({{uint8_t(2 + gBit)}, gx}), PointText(G)},
        {"compressed -G", Cat({{uint8_t(3 - gBit)}, gx}), PointText(minusG)},
        {"a zero byte in front", Cat({{0, 4}, gx, gy}), PointText(G)},
        {"a small point", Cat({{4}, Fixed(smallX, L), Fixed(smallY, L)}), PointText(Point(smallX, smallY))},
        {"one byte short", Cat({{4}, gx, Bytes(gy.begin(), gy.end() - 1)}), ""},
        {"one byte more", Cat({{4}, gx, gy, {0}}), ""},
        {"compressed, one byte more", Cat({{2}, gx, {0}}), ""},
        {"compressed, one byte short", Cat({{2}, Bytes(gx.begin(), gx.end() - 1)}), ""},
        {"marker 05", Cat({{5}, gx, gy}), ""},
        {"marker 01", Cat({{1}, gx, gy}), ""},
        {"empty", {}, ""},
        {"only zero bytes", Bytes(2 * L + 1, 0), ""},
        {"infinity as 04 and zeros", Cat({{4}, Bytes(2 * L, 0)}), ""},
        {"y with one bit flipped", Cat({{4}, gx, flippedY}), ""},
        {"an abscissa without a point", Cat({{2}, Fixed(Word(uint32_t(without)), L)}), ""},
        {"x not reduced", Cat({{4}, Fixed(unreducedX, L), Fixed(smallY, L)}), ""},
        {"compressed x not reduced", Cat({{2}, Fixed(unreducedX, L)}), ""},
    };
    if (nc.binary) {
      cases.push_back({"y not reduced", Cat({{4}, gx, Fixed(unreducedGy, L)}), ""});
      cases.push_back({"compressed x = 0", Cat({{2}, Bytes(L, 0)}), PointText(Point(Word(0), curve.sqrtB))});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(nc.name) + ": " + c.name);
      const BigInt encoded = FromBytes(c.bytes);
      ECPoint P = Point(Word(9), Word(9));
      const int accepted = curve.decodePoint(&curve, &P, &encoded);
      EXPECT_EQ(accepted, c.expected.empty() ? 0 : 1);
      if (accepted) {
        EXPECT_EQ(PointText(P), c.expected);
      }
    }
    if (nc.binary) {
      // (0, sqrt b) doubled is infinity, the inverse of 0 being taken as 0.
      const ECPoint Z = Point(Word(0), curve.sqrtB);
      ECPoint R;
      curve.add(&curve, &R, &Z, &Z);
      EXPECT_EQ(PointText(R), "inf");
    }
  }
}

}  // namespace
