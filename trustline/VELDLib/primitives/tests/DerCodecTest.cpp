// The key-blob codec: sizes and encodings against its tables and pyasn1,
// what it writes through `openssl asn1parse`, RSA keys made by openssl read
// back, and the malformed inputs the readers must refuse.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BigInt.h"
#include "BigIntTestSupport.h"
#include "DerCodec.h"
#include "OracleCommands.h"

namespace {

using namespace bigint_tests;
using primitives_tests::Bytes;
using primitives_tests::FromHex;
using primitives_tests::ToHex;

struct StringFree {
  // Lets unique_ptr release strings through der_string_free.
  void operator()(DerString* s) const { der_string_free(s); }
};
using StringPtr = std::unique_ptr<DerString, StringFree>;

StringPtr MakeString(int type, const Bytes& data, int flags = 0) {
  StringPtr s(der_string_new(type));
  EXPECT_EQ(der_string_set(s.get(), data.data(), int(data.size())), 1);
  // The flags are assigned after the content is set, so what der_string_set does to them does not
  // matter to the tests.
  s->flags = flags;
  return s;
}

// A string with no data gives empty bytes instead of dereferencing null.
Bytes Content(const DerString* s) { return s->data ? Bytes(s->data, s->data + s->length) : Bytes(); }

std::vector<std::string> DerOracle(const std::string& requests) {
  // The tests expect one output line for each request line, in order.
  return primitives_tests::RunTestScript("der_oracle.py", requests);
}

// Writes an INTEGER string to bytes.
Bytes WriteInteger(const DerString* s) {
  // A null cursor asks only for the encoded size. The buffer is one byte longer and filled with
  // 0xEE, so a write past that size would change the last byte.
  const int size = der_write_integer(s, nullptr);
  Bytes out(size_t(size) + 1, 0xEE);
  uint8_t* p = out.data();
  EXPECT_EQ(der_write_integer(s, &p), size);
  EXPECT_EQ(p - out.data(), size) << "the cursor moves past the element";
  EXPECT_EQ(out.back(), 0xEE);
  out.pop_back();
  return out;
}

// ---- Sizes and headers ----

TEST(DerCodec, ObjectSizes) {
  struct Case {
    int constructed, length, tag, size;
  };
  // The size is tag octets, length octets and content. {0,128,4,131} needs 0x81 plus one octet:
  // 1+2+128. {1,65536,16,65541} is 1+4+65536. The indefinite {2,0,16,4} is tag, 0x80 and two
  // end-of-contents octets. Tag 31 takes two identifier octets and tag 200 takes three. A negative
  // length gives 0. A BIT STRING adds its unused-bits octet, so {0,20,3,23} is 1+1+21.
  const Case cases[] = {
      {0, 0, 5, 2},     {0, 200, 4, 203},  {1, 300, 16, 304}, {0, 20, 3, 23},    {2, 0, 16, 4},
      {0, 127, 4, 129}, {0, 128, 4, 131},  {0, 256, 2, 260},  {1, 65536, 16, 65541},
      {0, 3, 31, 6},    {0, 3, 200, 7},    {0, -1, 4, 0},
      // A BIT STRING's length octets count its unused-bits octet: 127 data
      // bytes make a content of 128, which takes two length octets.
      {0, 126, 3, 129}, {0, 127, 3, 131},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(der_object_size(c.constructed, c.length, c.tag), c.size)
        << c.constructed << " " << c.length << " " << c.tag;
  }
}

TEST(DerCodec, HeadersWriteAndReadBack) {
  struct Case {
    const char* name;
    int constructed, length, tag, tagClass;
    const char* expected;
  };
  // Tag 200 uses the high-tag form, 0x1f and then 200 in base 128 (0x81 0x48). Context class with
  // the constructed bit and tag 1 gives 0xa1. The indefinite form writes length octet 0x80.
  const Case cases[] = {
      {"short", 0, 5, 4, 0, "0405"},
      {"sequence, long form", 1, 300, 16, 0, "3082012c"},
      {"high tag 200", 0, 1, 200, 0, "1f814801"},
      {"context class, constructed", 1, 2, 1, 0x80, "a102"},
      {"indefinite", 2, 0, 16, 0, "3080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t buffer[16];
    uint8_t* p = buffer;
    der_put_header(&p, c.constructed, c.length, c.tag, c.tagClass);
    EXPECT_EQ(ToHex(buffer, size_t(p - buffer)), c.expected);
    // Read back with the content present.
    Bytes element(buffer, p);
    // Zero content bytes are appended so that the reader's check that the content fits inside the
    // bound passes.
    element.resize(element.size() + size_t(c.length), 0);
    const uint8_t* q = element.data();
    long length = -1;
    int tag = -1, tagClass = -1;
    const int flags = der_get_header(&q, &length, &tag, &tagClass, long(element.size()));
    // The value 2 means indefinite, and it also counts as constructed, so both flags are expected
    // then.
    EXPECT_EQ(flags, (c.constructed ? DER_CONSTRUCTED : 0) | (c.constructed == 2 ? DER_INDEFINITE : 0));
    EXPECT_EQ(q, element.data() + (p - buffer));
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(tagClass, c.tagClass);
  }
}

TEST(DerCodec, MalformedHeadersAreRefused) {
  struct Case {
    const char* name;
    const char* bytes;
    long avail;  // kAll: the whole input
  };
  // LONG_MIN is a marker that the loop replaces with the input's size.
  constexpr long kAll = LONG_MIN;
  const Case cases[] = {
      {"nothing available", "0400", 0},
      {"negative count", "0400", -5},
      {"no length octet", "04", kAll},
      {"content past the data", "040301", kAll},
      {"content past what the caller allows", "0403010203", 4},
      {"long form ends the input", "048100", kAll},
      {"long form octets cut", "048201", kAll},
      {"five length octets", "04850000000001" "00", kAll},
      {"length above INT_MAX", "048480000000", kAll},
      {"high tag cut", "1f81", kAll},
      {"high tag too long", "1f8181818101" "00", kAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes in = FromHex(c.bytes);
    const uint8_t* p = in.data();
    long length = 77;
    int tag = 0, tagClass = 0;
    EXPECT_EQ(der_get_header(&p, &length, &tag, &tagClass, c.avail == kAll ? long(in.size()) : c.avail), DER_HEADER_ERROR);
    // On refusal neither the cursor nor the length output may move: the length keeps its 77.
    EXPECT_EQ(p, in.data()) << "the cursor stays";
    EXPECT_EQ(length, 77);
  }
  // The identifier is reported even when the length fails.
  const Bytes cut = FromHex("a38201");
  const uint8_t* p = cut.data();
  int tag = 0, tagClass = 0;
  EXPECT_EQ(der_get_header(&p, nullptr, &tag, &tagClass, long(cut.size())), DER_HEADER_ERROR);
  EXPECT_EQ(tag, 3);
  EXPECT_EQ(tagClass, 0x80);

  int indefinite = 0;
  long length = 0;
  const Bytes lengths = FromHex("8201000000");
  p = lengths.data();
  // 0x82 announces two length octets, 0x0100 = 256, so the cursor moves three bytes past the
  // start.
  EXPECT_EQ(der_get_length(&p, &indefinite, &length, long(lengths.size())), 1);
  EXPECT_EQ(length, 256);
  EXPECT_EQ(p, lengths.data() + 3);
  p = lengths.data();
  EXPECT_EQ(der_get_length(&p, &indefinite, &length, 3), 0) << "the long form must leave a byte";
}

// ---- INTEGER ----

TEST(DerCodec, IntegersWriteMinimalTwosComplement) {
  struct Case {
    int type;
    const char* magnitude;
    const char* expected;
  };
  // A positive 0x80 needs a 00 sign octet. Negative 0x80 is -128, a single 80. -256 is ff00 and
  // -129 is ff7f. -0x8000 fits in 8000, but -0x8001 needs ff7fff. An empty magnitude is zero with
  // either sign.
  const Case table[] = {
      {DER_INTEGER, "80", "02020080"},
      {DER_NEGATIVE_INTEGER, "80", "020180"},
      {DER_NEGATIVE_INTEGER, "0100", "0202ff00"},
      {DER_INTEGER, "", "020100"},
      {DER_NEGATIVE_INTEGER, "", "020100"},
      {DER_NEGATIVE_INTEGER, "81", "0202ff7f"},
      {DER_NEGATIVE_INTEGER, "8000", "02028000"},
      {DER_NEGATIVE_INTEGER, "8001", "0203ff7fff"},
      {DER_INTEGER, "7f", "02017f"},
  };
  for (const auto& c : table) {
    auto s = MakeString(c.type, FromHex(c.magnitude));
    EXPECT_EQ(ToHex(WriteInteger(s.get())), c.expected) << c.type << " " << c.magnitude;
  }
  StringPtr empty(der_string_new(DER_INTEGER));
  // A string whose data was never set encodes to nothing, and so does a null string.
  EXPECT_EQ(der_write_integer(empty.get(), nullptr), 0) << "no data";
  EXPECT_EQ(der_write_integer(nullptr, nullptr), 0);

  // Values across sign-octet boundaries and long magnitudes: the encoding
  // against Python's minimal two's complement, the value against pyasn1's
  // reading of what was written.
  std::vector<std::string> values = {"0x1", "0x7f", "0xff", "0x100", "0xffff", "0x8000", "-0x1", "-0x7f", "-0xff",
                                     "-0x100", "-0x101", "-0x8000", "-0x8001", "-0xffffff", "-0x1000000"};
  // For each width the values are a random positive, a random negative and -0x1 followed by bits/4
  // zeros. Because bits/4 truncates, 1023 gives 255 zeros, just as 1020 would.
  for (int bits : {8, 64, 1023, 1024, 2048}) {
    values.push_back(RandomText(bits, uint32_t(bits)));
    values.push_back("-" + RandomText(bits, uint32_t(bits) + 1));
    values.push_back("-0x1" + std::string(size_t(bits / 4), '0'));
  }
  std::vector<Bytes> written;
  for (const auto& v : values) {
    const BigInt b = FromText(v);
    StringPtr s(der_string_new(DER_INTEGER));
    EXPECT_EQ(der_integer_from_bigint(s.get(), &b), 1);
    written.push_back(WriteInteger(s.get()));
  }
  std::string requests;
  // Each value makes two requests: one for the oracle's own encoding of the value, and one for its
  // reading of the bytes written here. The answers therefore pair up at 2i and 2i+1.
  for (size_t i = 0; i < values.size(); ++i) requests += "encode-int " + values[i] + "\nints " + ToHex(written[i]) + "\n";
  const auto expected = DerOracle(requests);
  ASSERT_EQ(expected.size(), 2 * values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i]);
    const BigInt v = FromText(values[i]);
    const Bytes& der = written[i];
    EXPECT_EQ(ToHex(der), expected[2 * i]);
    EXPECT_EQ(expected[2 * i + 1], values[i]) << "pyasn1 reads the value back";
    // And back.
    DerString* holder = nullptr;
    const uint8_t* p = der.data();
    // A null holder makes the reader allocate the string, which StringPtr then owns.
    ASSERT_EQ(der_read_integer(&holder, &p, long(der.size())), 1);
    StringPtr read(holder);
    EXPECT_EQ(p, der.data() + der.size());
    BigInt back;
    // The conversion returns the string's type, so a negative value has to come back as
    // DER_NEGATIVE_INTEGER.
    EXPECT_EQ(der_integer_to_bigint(read.get(), &back), v.sign ? DER_NEGATIVE_INTEGER : DER_INTEGER);
    EXPECT_EQ(ToText(back), values[i]);
  }
}

TEST(DerCodec, IntegersReadBackTheirSignAndMagnitude) {
  struct Case {
    const char* der;
    int type;
    const char* magnitude;
  };
  // The reader splits the sign from the magnitude: 0201ff is negative with magnitude 01, and
  // 020100 is positive with magnitude 00. In 220105 the constructed bit is set, yet it is still
  // read as INTEGER.
  const Case cases[] = {
      {"02020080", DER_INTEGER, "80"},      {"0201ff", DER_NEGATIVE_INTEGER, "01"},
      {"0202ff00", DER_NEGATIVE_INTEGER, "0100"}, {"020100", DER_INTEGER, "00"},
      {"020180", DER_NEGATIVE_INTEGER, "80"},     {"02028000", DER_NEGATIVE_INTEGER, "8000"},
      {"0203ff0000", DER_NEGATIVE_INTEGER, "010000"},
      // Class and constructed bit are not looked at.
      {"220105", DER_INTEGER, "05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.der);
    const Bytes in = FromHex(c.der);
    // The holder starts as an OCTET STRING holding aabbcc. The reader replaces its type and
    // content in place rather than allocating a new string.
    auto s = MakeString(DER_OCTET_STRING, FromHex("aabbcc"));
    DerString* holder = s.get();
    const uint8_t* p = in.data();
    ASSERT_EQ(der_read_integer(&holder, &p, long(in.size())), 1);
    EXPECT_EQ(holder, s.get()) << "the holder's string is reused";
    EXPECT_EQ(s->type, c.type);
    EXPECT_EQ(ToHex(Content(s.get())), c.magnitude);
  }
  // The unsigned reader takes the content as it stands.
  const Bytes negative = FromHex("0202ff00");
  auto u = MakeString(DER_INTEGER, {});
  DerString* holder = u.get();
  const uint8_t* p = negative.data();
  // The unsigned reader copies the content octets without sign handling, so ff00 stays ff00 with
  // type DER_INTEGER.
  ASSERT_EQ(der_read_uinteger(&holder, &p, long(negative.size())), 1);
  EXPECT_EQ(ToHex(Content(u.get())), "ff00");
  EXPECT_EQ(u->type, DER_INTEGER);
  DerString* none = nullptr;
  p = negative.data();
  EXPECT_EQ(der_read_uinteger(&none, &p, long(negative.size())), -1) << "needs a string";
}

TEST(DerCodec, MalformedIntegersAreRefusedAndTheHolderKept) {
  const char* cases[] = {
      "0200",          // no content
      "0401ff",        // not an INTEGER
      "020301",        // content past the data
      "0280",          // indefinite
      "02840000000201",  // long form, then cut
      "",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    const Bytes in = FromHex(c);
    DerString* holder = nullptr;
    const uint8_t* p = in.data();
    // With a null holder a refusal allocates nothing, and the cursor stays at the start.
    EXPECT_EQ(der_read_integer(&holder, &p, long(in.size())), -1);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(p, in.data());
    auto kept = MakeString(DER_INTEGER, FromHex("0102"));
    holder = kept.get();
    // The second try reuses the cursor, which the first refusal left at the start. An existing
    // holder must keep its content too.
    EXPECT_EQ(der_read_integer(&holder, &p, long(in.size())), -1);
    EXPECT_EQ(ToHex(Content(kept.get())), "0102");
  }
}

TEST(DerCodec, IntegerWordsAndBigInts) {
  struct Case {
    int32_t value;
    const char* der;
  };
  // The cases run through the sign-octet boundaries and both ends of int32: INT32_MIN is 80000000
  // and INT32_MAX needs no sign octet.
  const Case cases[] = {{0, "020100"}, {1, "020101"}, {-1, "0201ff"}, {127, "02017f"}, {128, "02020080"},
                        {-128, "020180"}, {-129, "0202ff7f"}, {INT32_MAX, "02047fffffff"},
                        {INT32_MIN, "020480000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    StringPtr s(der_string_new(DER_INTEGER));
    ASSERT_EQ(der_integer_set_long(s.get(), c.value), 1);
    EXPECT_EQ(der_integer_get_long(s.get()), long(c.value));
    EXPECT_EQ(ToHex(WriteInteger(s.get())), c.der);
  }
  auto five = MakeString(DER_INTEGER, FromHex("0102030405"));
  EXPECT_EQ(der_integer_get_long(five.get()), -1) << "more than four bytes";
  auto octets = MakeString(DER_OCTET_STRING, FromHex("01"));
  EXPECT_EQ(der_integer_get_long(octets.get()), 0) << "wrong type";
  // The value 0x4d must survive both failed conversions, which shows that a refusal leaves the
  // BigInt as it was.
  BigInt untouched = FromText("0x4d");
  EXPECT_EQ(der_integer_to_bigint(octets.get(), &untouched), 0);
  // One byte more than 4*BIGINT_WORDS cannot fit in the record, so the conversion is refused.
  auto tooLong = MakeString(DER_INTEGER, Bytes(4 * BIGINT_WORDS + 1, 0xAB));
  EXPECT_EQ(der_integer_to_bigint(tooLong.get(), &untouched), 0) << "beyond the record";
  EXPECT_EQ(ToText(untouched), "0x4d");
  const BigInt zero = FromText("0x0"), negativeZero = FromText("-0x0");
  StringPtr z(der_string_new(DER_INTEGER));
  // Zero and negative zero both write as 020100, so the sign of zero is never encoded.
  for (const BigInt* v : {&zero, &negativeZero}) {
    ASSERT_EQ(der_integer_from_bigint(z.get(), v), 1);
    EXPECT_EQ(ToHex(WriteInteger(z.get())), "020100");
  }
}

// ---- BIT STRING ----

TEST(DerCodec, BitStringsWrite) {
  struct Case {
    const char* name;
    std::string data;
    int flags;
    const char* expected;
  };
  // Without a count, trailing zero bytes are dropped and the unused bits are worked out from the
  // lowest set bit: 0x0a ends in binary 10, so one bit is unused. A count of 3 clears the low
  // three bits of ff to f8. An explicit count of 0 keeps every byte. The public point has no fixed
  // expected bytes, so only the oracle checks it.
  const Case cases[] = {
      {"trailing zero bytes dropped, one unused bit", "0a0000", 0, "0302010a"},
      {"no data", "", 0, "030100"},
      {"count given", "ff", DER_FLAG_UNUSED_BITS | 3, "030203f8"},
      {"count given as 0", "0a0000", DER_FLAG_UNUSED_BITS, "0304000a0000"},
      {"public point", "04" + std::string(80, 'a'), DER_FLAG_UNUSED_BITS, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeString(DER_BIT_STRING, FromHex(c.data), c.flags);
    uint8_t buffer[64] = {0};
    uint8_t* p = buffer;
    const int result = der_write_bit_string(s.get(), &p);
    EXPECT_EQ(p, buffer) << "the cursor stays";
    // The writer leaves the cursor where it was and returns one more than the bytes written, so
    // the length is result minus one.
    const size_t written = size_t(result - 1);  // one more than written
    if (*c.expected) {
      EXPECT_EQ(ToHex(buffer, written), c.expected);
    }
    // pyasn1 reads what was written.
    const auto parsed = DerOracle("bits " + ToHex(buffer, written) + "\n");
    ASSERT_EQ(parsed.size(), 1u);
    // Every case here has a two-byte header, so buffer[2] is the unused-bits octet that the
    // oracle's first character must report.
    EXPECT_EQ(parsed[0].substr(0, 1), std::to_string(buffer[2]));
  }
  EXPECT_EQ(der_write_bit_string(nullptr, nullptr), 0);
  auto sizeOnly = MakeString(DER_BIT_STRING, FromHex("0a0000"));
  // 5 is one more than the four bytes of 0302010a.
  EXPECT_EQ(der_write_bit_string(sizeOnly.get(), nullptr), 5) << "the size without a cursor";
}

TEST(DerCodec, BitStringsRead) {
  struct Case {
    const char* der;
    const char* data;  // null: refused
    int unused;
  };
  // Reading clears the unused low bits, so ff with three unused bits gives f8 and 0f with seven
  // gives 00. Counts above 7, a missing count octet, another tag, an overrun and the indefinite
  // form are refused.
  const Case cases[] = {
      {"0302010a", "0a", 1},
      {"030203ff", "f8", 3},   // the unused low bits are cleared
      {"030100", "", 0},
      {"0302070f", "00", 7},
      {"03020801", nullptr, 0},  // more than 7 unused bits
      {"0302ff01", nullptr, 0},
      {"0300", nullptr, 0},      // no unused-bits octet
      {"040100", nullptr, 0},    // not a BIT STRING
      {"030301", nullptr, 0},    // content past the data
      {"0380", nullptr, 0},      // indefinite
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.der);
    const Bytes in = FromHex(c.der);
    DerString* holder = nullptr;
    const uint8_t* p = in.data();
    DerString* s = der_read_bit_string(&holder, &p, long(in.size()));
    StringPtr owned(holder);
    if (!c.data) {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(holder, nullptr);
      EXPECT_EQ(p, in.data());
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ToHex(Content(s)), c.data);
    EXPECT_EQ(s->flags, DER_FLAG_UNUSED_BITS | c.unused);
    EXPECT_EQ(s->type, DER_BIT_STRING);
    EXPECT_EQ(p, in.data() + in.size());
  }
}

TEST(DerCodec, BitStringBits) {
  StringPtr s(der_string_new(DER_BIT_STRING));
  s->flags = DER_FLAG_UNUSED_BITS | 5;
  // Bits count from the top of byte 0, so bit 9 is 0x40 in byte 1 and the string grows to 0040.
  EXPECT_EQ(der_bit_string_set_bit(s.get(), 9, 1), 1);
  EXPECT_EQ(ToHex(Content(s.get())), "0040");
  EXPECT_EQ(s->flags & 0xF, 0) << "the writer works the count out again";
  EXPECT_EQ(der_bit_string_get_bit(s.get(), 9), 1);
  EXPECT_EQ(der_bit_string_get_bit(s.get(), 8), 0);
  // Reading past the data gives 0. Clearing bit 100 succeeds without growing the string, so its
  // length stays 2.
  EXPECT_EQ(der_bit_string_get_bit(s.get(), 100), 0);
  EXPECT_EQ(der_bit_string_set_bit(s.get(), 100, 0), 1);
  EXPECT_EQ(s->length, 2);
  EXPECT_EQ(der_bit_string_set_bit(s.get(), 0, 1), 1);
  EXPECT_EQ(der_bit_string_set_bit(s.get(), 9, 0), 1);
  EXPECT_EQ(ToHex(Content(s.get())), "80") << "trailing zero bytes dropped";
  EXPECT_EQ(der_bit_string_set_bit(nullptr, 1, 1), 0);
  // A null string and a negative index are both refused with 0.
  EXPECT_EQ(der_bit_string_set_bit(s.get(), -1, 1), 0);
}

// ---- Generic strings ----

TEST(DerCodec, StringsReadPrimitiveAndConstructedForms) {
  // Each level wraps the current hex in a constructed OCTET STRING header whose length is half the
  // hex length. Depth 1 gives 2403040101.
  auto nested = [](int depth) {
    std::string der = "040101";
    for (int i = 0; i < depth; ++i) {
      char header[8];
      std::snprintf(header, sizeof header, "24%02x", unsigned(der.size() / 2));
      der = header + der;
    }
    return der;
  };
  struct Case {
    const char* name;
    std::string der;
    const char* content;  // null: refused
  };
  // The constructed forms join the contents of their inner OCTET STRINGs, with the empty ones
  // adding nothing, so each gives 010203. Inner elements of another tag, a missing end of
  // contents, spare bytes in a definite wrapper and a primitive in indefinite form are refused.
  const Case cases[] = {
      {"primitive", "0403010203", "010203"},
      {"empty", "0400", ""},
      {"constructed, definite", "2409040201020400040103", "010203"},
      {"constructed, indefinite", "2480040201020401030000", "010203"},
      {"constructed inside constructed", "248024040402010204010300" "00", "010203"},
      {"indefinite inside indefinite", "2480248004020102000004010300" "00", "010203"},
      {"nested to the limit", nested(DER_MAX_NESTING), "01"},
      {"nested beyond the limit", nested(DER_MAX_NESTING + 1), nullptr},
      {"inner element of another tag", "24030201ff", nullptr},
      {"indefinite without its end", "248004020102", nullptr},
      {"definite with bytes left over", "240504020102ff", nullptr},
      {"primitive indefinite", "0480010200", nullptr},
      {"wrong tag", "0c0161", nullptr},
      {"content past the data", "04050102", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes in = FromHex(c.der);
    DerString* holder = nullptr;
    const uint8_t* p = in.data();
    DerString* s = der_read_string(&holder, &p, long(in.size()), DER_OCTET_STRING, 0);
    StringPtr owned(holder);
    if (!c.content) {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(p, in.data());
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ToHex(Content(s)), c.content);
    EXPECT_EQ(s->type, DER_OCTET_STRING);
    EXPECT_EQ(p, in.data() + in.size());
    ASSERT_NE(s->data, nullptr);
    // The reader stores a zero byte after the content, at data[length].
    EXPECT_EQ(s->data[s->length], 0) << "zero-terminated";
  }
}

TEST(DerCodec, StringsWriteWhatPyasn1AndOpensslRead) {
  const Bytes share = primitives_tests::PseudoRandomBytes(300, 5);
  auto s = MakeString(DER_OCTET_STRING, share);
  const int size = der_write_string(s.get(), nullptr, DER_OCTET_STRING, 0);
  // 300 bytes need the two-octet long form 0x82 0x012c, so the total is 1+3+300 = 304.
  ASSERT_EQ(size, 304);
  Bytes out(static_cast<size_t>(size));
  uint8_t* p = out.data();
  EXPECT_EQ(der_write_string(s.get(), &p, DER_OCTET_STRING, 0), size);
  EXPECT_EQ(p, out.data()) << "the cursor stays";
  const auto parsed = DerOracle("octets " + ToHex(out) + "\n");
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0], ToHex(share));
  // Tags 16 and 17 carry the constructed bit.
  auto inner = MakeString(DER_SEQUENCE, FromHex("020101"));
  uint8_t seq[8];
  p = seq;
  // The SEQUENCE tag is written as 0x30, constructed, with the three content bytes copied as they
  // are.
  ASSERT_EQ(der_write_string(inner.get(), &p, DER_SEQUENCE, 0), 5);
  EXPECT_EQ(ToHex(seq, 5), "3003020101");
}

// ---- Sequences ----

// A blob as the key writers build it: sizes first, one pass of headers and
// INTEGERs, an OCTET STRING and a BIT STRING; then read back with the
// sequence context.
TEST(DerCodec, BlobsWrittenInOnePassParseWithOpensslAndReadBack) {
  const std::vector<std::string> values = {RandomText(1024, 1, true), "0x10001", "0x0", "-0x5", RandomText(512, 2)};
  std::vector<StringPtr> ints;
  int content = 0;
  for (const auto& v : values) {
    const BigInt b = FromText(v);
    ints.emplace_back(der_string_new(DER_INTEGER));
    der_integer_from_bigint(ints.back().get(), &b);
    // The null-cursor calls only add up sizes, so the sequence length is known before anything is
    // written, and the blob is then written in one pass.
    content += der_write_integer(ints.back().get(), nullptr);
  }
  auto octets = MakeString(DER_OCTET_STRING, FromHex("0102030405"));
  auto bits = MakeString(DER_BIT_STRING, FromHex("04aabb"), DER_FLAG_UNUSED_BITS);
  // The BIT STRING size includes its unused-bits octet, so three data bytes take 6 bytes, against
  // 7 for the five-byte OCTET STRING.
  content += der_object_size(0, 5, DER_OCTET_STRING) + der_object_size(0, 3, DER_BIT_STRING);
  const int total = der_object_size(1, content, DER_SEQUENCE);
  Bytes blob(static_cast<size_t>(total));
  uint8_t* p = blob.data();
  der_put_header(&p, 1, content, DER_SEQUENCE, 0);
  // The three writers move the cursor differently. der_write_integer advances it itself,
  // der_write_string does not, and der_write_bit_string returns one more than it wrote. Hence the
  // two different adjustments that follow.
  for (const auto& s : ints) der_write_integer(s.get(), &p);
  p += der_write_string(octets.get(), &p, DER_OCTET_STRING, 0);
  p += der_write_bit_string(bits.get(), &p) - 1;
  ASSERT_EQ(p, blob.data() + blob.size());

  const std::string path = testing_support::ScratchDir("blob") + "/blob.der";
  testing_support::WriteFile(path, blob.data(), blob.size());
  // asn1parse must parse the whole blob and show the BIT STRING and the INTEGER -5.
  auto run = testing_support::RunCommand("openssl asn1parse -inform DER -in " + testing_support::ShellQuote(path));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("prim: BIT STRING"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("prim: INTEGER           :-05"), std::string::npos) << run.output;
  const auto parsed = DerOracle("ints " + ToHex(blob) + "\n");
  ASSERT_EQ(parsed.size(), 1u);
  std::string joined;
  // The ints request answers with every INTEGER in the blob, in order and separated by spaces.
  for (const auto& v : values) joined += (joined.empty() ? "" : " ") + v;
  EXPECT_EQ(parsed[0], joined);

  const uint8_t* cursor = blob.data();
  DerSeqContext seq;
  // The context keeps the caller's cursor, which it moves only when der_finish succeeds. The reads
  // below advance seq.cursor instead.
  der_seq_init(&seq, &cursor, long(blob.size()));
  long length = long(blob.size());
  // The length goes in as the bound and comes out as that bound less the header size, here total
  // minus content.
  ASSERT_EQ(der_get_sequence(&seq, &length), 1);
  EXPECT_EQ(length, long(blob.size()) - (total - content)) << "the header size is taken off";
  for (const auto& v : values) {
    DerString* s = nullptr;
    // der_seq_remaining limits each read to what is left of the sequence.
    ASSERT_EQ(der_read_integer(&s, &seq.cursor, der_seq_remaining(&seq)), 1);
    StringPtr owned(s);
    BigInt b;
    der_integer_to_bigint(s, &b);
    EXPECT_EQ(ToText(b), v);
  }
  DerString* o = nullptr;
  ASSERT_NE(der_read_string(&o, &seq.cursor, der_seq_remaining(&seq), DER_OCTET_STRING, 0), nullptr);
  StringPtr ownedO(o);
  DerString* b = nullptr;
  ASSERT_NE(der_read_bit_string(&b, &seq.cursor, der_seq_remaining(&seq)), nullptr);
  StringPtr ownedB(b);
  EXPECT_EQ(ToHex(Content(b)), "04aabb");
  EXPECT_EQ(der_check_eoc(&seq, der_seq_remaining(&seq)), 1) << "nothing left";
  // Finishing checks that the sequence ended exactly, then moves the caller's cursor to its end.
  ASSERT_EQ(der_finish(&seq), 1);
  EXPECT_EQ(cursor, blob.data() + blob.size()) << "the caller's cursor moves past the blob";
}

// The sequence context bounds everything by the bytes actually there.
TEST(DerCodec, SequencesEndExactlyWithinTheirInput) {
  struct Case {
    const char* name;
    const char* der;
    long avail;   // -1: all
    int header;   // der_get_sequence
    int integers; // INTEGERs read before finishing
    int finish;
  };
  // In bytes left over, the header declares seven bytes but the two INTEGERs use six, so finishing
  // fails. A bound of 6 is smaller than the 8-byte element. Tag 0x31 is a SET, not a SEQUENCE, and
  // is refused.
  const Case cases[] = {
      {"two integers", "3006020101020102", -1, 1, 2, 1},
      {"bytes left over", "3007020101020102ff", -1, 1, 2, 0},
      {"indefinite with its end", "30800201010201020000", -1, 1, 2, 1},
      {"indefinite without its end", "308002010102010200", -1, 1, 2, 0},
      {"declared longer than the input", "3010020101020102", -1, 0, 0, 0},
      {"declared longer than the caller's bound", "3006020101020102", 6, 0, 0, 0},
      {"not a sequence", "3106020101020102", -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes in = FromHex(c.der);
    const uint8_t* cursor = in.data();
    DerSeqContext seq;
    der_seq_init(&seq, &cursor, long(in.size()));
    long length = c.avail < 0 ? long(in.size()) : c.avail;
    ASSERT_EQ(der_get_sequence(&seq, &length), c.header);
    if (!c.header) continue;
    for (int i = 0; i < c.integers; ++i) {
      DerString* s = nullptr;
      ASSERT_EQ(der_read_integer(&s, &seq.cursor, der_seq_remaining(&seq)), 1);
      der_string_free(s);
    }
    EXPECT_EQ(der_finish(&seq), c.finish);
    EXPECT_EQ(cursor, c.finish ? in.data() + in.size() : in.data()) << "moved only by a finished sequence";
  }
}

// The one-form check of signature values and EC public keys: DER's single
// encoding of a value, where BER allows several.
TEST(DerCodec, UniversalFormIsTheOneDerForm) {
  // 256 hex digits are 128 octets. A length of 128 needs 0x81 0x80 in DER, so the leading-zero
  // form 0x82 0x0080 is not the one form.
  const std::string zeros128(256, '0');  // 128 content octets
  struct Case {
    const char* name;
    std::string der;
    int result;
  };
  // Every refused case here is a longer or padded form of a value that has a shorter valid
  // encoding. Indefinite length is refused outright.
  const Case cases[] = {
      {"two integers", "3006020101020102", 1},
      {"an INTEGER with the sign octet it needs", "30070202008002017f", 1},
      {"a negative INTEGER", "3003020180", 1},
      {"a long length where it is needed", "048180" + zeros128, 1},
      {"sequence length in long form", "308106020101020102", 0},
      {"INTEGER length in long form", "300702810101020102", 0},
      {"length in two octets where one does", "30820006020101020102", 0},
      {"a long length with a leading zero octet", "04820080" + zeros128, 0},
      {"an unneeded 00 before an INTEGER", "300702020001020102", 0},
      {"an unneeded FF before a negative INTEGER", "30040202ff80", 0},
      {"an empty INTEGER", "30050200020102", 0},
      {"indefinite length", "30800201010201020000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes in = FromHex(c.der);
    EXPECT_EQ(der_check_universal_form(in.data(), long(in.size())), c.result);
  }
}

// RSA private keys of two and three primes made by openssl, read element by
// element as the key decoders will, with the real blob length.
TEST(DerCodec, ReadsOpensslRsaKeys) {
  const std::string dir = testing_support::TestSetting("KEY_BLOB_FIXTURES");
  ASSERT_NE(dir, "") << "the key-blob fixtures are made by make_key_blobs.sh";
  for (const char* name : {"rsa2", "rsa3"}) {
    SCOPED_TRACE(name);
    const Bytes blob = testing_support::ReadFile(std::string(dir) + "/" + name + ".der");
    const Bytes intsText = testing_support::ReadFile(std::string(dir) + "/" + name + ".ints");
    std::istringstream expected(std::string(intsText.begin(), intsText.end()));
    std::vector<std::string> want;
    for (std::string v; expected >> v;) want.push_back(v);
    // At least nine values are expected, the version and eight integers of an RSA private key.
    ASSERT_GE(want.size(), 9u);

    std::vector<std::string> got;
    const uint8_t* cursor = blob.data();
    DerSeqContext seq;
    der_seq_init(&seq, &cursor, long(blob.size()));
    long length = long(blob.size());
    ASSERT_EQ(der_get_sequence(&seq, &length), 1);
    auto readInteger = [&](DerSeqContext* ctx) {
      DerString* s = nullptr;
      ASSERT_EQ(der_read_integer(&s, &ctx->cursor, der_seq_remaining(ctx)), 1);
      BigInt b;
      EXPECT_NE(der_integer_to_bigint(s, &b), 0);
      der_string_free(s);
      got.push_back(ToText(b));
    };
    for (int i = 0; i < 9; ++i) readInteger(&seq);
    if (der_seq_remaining(&seq) > 0) {
      // otherPrimeInfos: SEQUENCE OF SEQUENCE { prime, exponent, coefficient }
      DerSeqContext list;
      // The list context uses seq.cursor as its caller's cursor, so finishing the list moves the
      // outer sequence past it. Each entry's finish moves list.cursor in the same way.
      der_seq_init(&list, &seq.cursor, der_seq_remaining(&seq));
      long listLength = der_seq_remaining(&seq);
      ASSERT_EQ(der_get_sequence(&list, &listLength), 1);
      while (der_seq_remaining(&list) > 0) {
        DerSeqContext entry;
        der_seq_init(&entry, &list.cursor, der_seq_remaining(&list));
        long entryLength = der_seq_remaining(&list);
        ASSERT_EQ(der_get_sequence(&entry, &entryLength), 1);
        for (int i = 0; i < 3; ++i) readInteger(&entry);
        ASSERT_EQ(der_finish(&entry), 1);
      }
      ASSERT_EQ(der_finish(&list), 1);
    }
    ASSERT_EQ(der_finish(&seq), 1);
    EXPECT_EQ(cursor, blob.data() + blob.size());
    EXPECT_EQ(got, want);

    // A bound shorter than the blob, as a minimum length would be, refuses
    // the key instead of reading past it.
    cursor = blob.data();
    der_seq_init(&seq, &cursor, long(blob.size()) - 1);
    length = long(blob.size()) - 1;
    // A bound one byte short of the blob must refuse the header.
    EXPECT_EQ(der_get_sequence(&seq, &length), 0);
  }
}

// ---- Strings and buffers ----

TEST(DerCodec, StringRecordsAndBuffers) {
  auto a = MakeString(DER_OCTET_STRING, FromHex("0102"));
  StringPtr dup(der_string_dup(a.get()));
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(der_string_cmp(a.get(), dup.get()), 0);
  EXPECT_NE(dup->data, a->data);
  dup->type = DER_INTEGER;
  // The length is compared first, then the bytes, then the type. Here only the type differs, and
  // DER_INTEGER sorts below DER_OCTET_STRING.
  EXPECT_LT(der_string_cmp(dup.get(), a.get()), 0) << "the type decides last";
  auto longer = MakeString(DER_OCTET_STRING, FromHex("010203"));
  EXPECT_EQ(der_string_cmp(longer.get(), a.get()), 1) << "the length first";
  auto bigger = MakeString(DER_OCTET_STRING, FromHex("0103"));
  EXPECT_GT(der_string_cmp(bigger.get(), a.get()), 0);

  StringPtr text(der_octet_string_new());
  EXPECT_EQ(text->type, DER_OCTET_STRING);
  // A length of -1 takes the length of the zero-terminated text, so "abc" gives three bytes.
  ASSERT_EQ(der_string_set(text.get(), "abc", -1), 1);
  EXPECT_EQ(ToHex(Content(text.get())), "616263");
  // Null data with a length gives that many zero bytes, while null data with -1 is refused and
  // leaves the string unchanged.
  ASSERT_EQ(der_string_set(text.get(), nullptr, 3), 1);
  EXPECT_EQ(ToHex(Content(text.get())), "000000");
  EXPECT_EQ(der_string_set(text.get(), nullptr, -1), 0);
  EXPECT_EQ(text->length, 3) << "the old content kept";

  DerBuffer b{};
  EXPECT_EQ(der_buffer_grow(&b, 10), 10);
  EXPECT_GE(b.capacity, 10);
  std::memset(b.data, 0xAB, 10);
  EXPECT_EQ(der_buffer_grow(&b, 4), 4);
  // After shrinking to 4 and growing back to 8, bytes 4 to 7 are zeroed rather than keeping the
  // old 0xAB.
  EXPECT_EQ(der_buffer_grow(&b, 8), 8);
  EXPECT_EQ(ToHex(b.data, 8), "abababab00000000") << "bytes added are zero";
  EXPECT_EQ(der_buffer_grow(&b, 1000), 1000);
  // Growing to 1000 sets the capacity to (n+3)/3*4 = 1336.
  EXPECT_EQ(b.capacity, (1000 + 3) / 3 * 4);
  EXPECT_EQ(b.data[999], 0);
  der_buffer_free(&b);
  // Freeing sets the buffer's data pointer back to null.
  EXPECT_EQ(b.data, nullptr);
}

}  // namespace
