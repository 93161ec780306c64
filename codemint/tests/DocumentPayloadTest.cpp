/*
 * Checks how a document's field list becomes the items of its payload by running an independent
 * Python decoder on the bytes that BuildDocumentPayload writes and comparing its lines with ones
 * built here. The fixture parses one profile and writes small files into a scratch directory.
 * Expected item lists are written as the profile's issuing items, followed by one item per field.
 * Separate tests cover the certificate-id prefix, the three item sources, failure causes, raw item
 * payloads and splitting on dollars.
 */
#include "DocumentPayload.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

#include "TestSupport.h"
#include "codemint/Profile.h"

namespace {

using codemint::BuildDocumentPayload;
using codemint::ItemSource;
using testing_support::ToHex;

// Every build is given this fixed time, so the time item in Head is always the bytes 12 34 56 78.
constexpr int64_t kNow = 0x12345678;

std::string Hex(std::string_view s) { return ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// The items of a payload as an independent decoder reads them.
std::vector<std::string> Decode(const std::string& payload) {
  // The decoder reads the payload on stdin and prints one "class tag hex" line per item, in
  // payload order, which is the format Item produces.
  auto r = testing_support::RunCommand(
      testing_support::OraclePython() + " " + testing_support::ShellQuote(testing_support::SourceDir() + "/codemint/tests/decode_items.py"),
      payload);
  // A decoder failure is recorded but does not stop the test, so the comparison that follows also
  // reports what was read.
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Item(int cls, int tag, std::string_view value) {
  // Item(163, 17, "bee") gives "163 17 626565", matching one decoder line.
  return std::to_string(cls) + " " + std::to_string(tag) + " " + Hex(value);
}

class PayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own scratch directory.
    dir_ = testing_support::ScratchDir("payload");
    // "doc" has both validint and validstr while "plain" has neither, so a "plain" payload carries
    // only the org and time items.
    const std::string xml =
        "<Mintwork><Doc name=\"doc\" validint=\"7\" validstr=\"vs\"/><Doc name=\"plain\"/>"
        "<Module version=\"1\" orgname=\"org\"/></Mintwork>";
    auto r = codemint::ParseProfile(xml.data(), xml.size());
    ASSERT_NE(r.profile, nullptr) << r.message;
    profile_ = r.profile;
    Write("a.pdf", "%PDF-a");
    Write("b.txt", "bee");
    Write("empty.bin", "");
    // The embedded NUL is written with an explicit length of 3, so the LDCC test can show that
    // file bytes are copied whole.
    Write("nul.bin", std::string("x\0y", 3));
  }
  // The profile is freed after every test.
  void TearDown() override { codemint::FreeProfileRecord(profile_); }
  void Write(const std::string& name, const std::string& bytes) { testing_support::WriteFile(dir_ + "/" + name, bytes); }
  // The machine's path of a file of the test (fields name machine paths).
  std::string P(const std::string& name) { return testing_support::MachinePath(dir_ + "/" + name); }
  // The issuing data a payload for "doc" ends with, as written.
  std::vector<std::string> Head() {
    // The org and validstr values end in a NUL, validint 7 becomes four big-endian bytes, and the
    // time is kNow.
    return {Item(1, 131, std::string("org\0", 4)), Item(1, 133, std::string("vs\0", 3)),
            Item(2, 132, std::string("\0\0\0\7", 4)), Item(2, 2, "\x12\x34\x56\x78")};
  }
  // The decoder lists the issuing items first and then the field items, so expected lists are Head
  // plus the tail.
  std::vector<std::string> With(std::vector<std::string> tail) {
    auto all = Head();
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  }
  uint32_t Build(const std::string& fields, std::string& payload, ItemSource source = ItemSource::kFiles,
                 const std::string& doc = "doc", std::string_view data = {}) {
    return BuildDocumentPayload(*profile_, doc, source, fields, data, kNow, payload);
  }

  std::string dir_;
  codemint::mwxProfile* profile_ = nullptr;
};

TEST_F(PayloadTest, FieldListsBecomeItemsInReverseFieldOrder) {
  struct Case {
    const char* name;
    std::string fields;
    std::vector<std::string> items;
  };
  // "prefix match" shows that a field whose name only starts with a known kind is taken as that
  // kind. "no final dollar" shows that a field without its closing dollar yields no item.
  const Case cases[] = {
      {"one pdf", "SPDF%" + P("a.pdf") + "$", {Item(163, 17, "%PDF-a")}},
      {"later fields first", "SPDF%" + P("a.pdf") + "$STXT%" + P("b.txt") + "$",
       {Item(166, 17, "bee"), Item(163, 17, "%PDF-a")}},
      {"no final dollar, no item", "SPDF%" + P("a.pdf"), {}},
      {"GSXML twice", "GSXML%" + P("b.txt") + "$", {Item(149, 1, "bee"), Item(164, 17, "bee")}},
      {"ISD and URF share a pair", "ISD%" + P("b.txt") + "$URF%" + P("b.txt") + "$",
       {Item(155, 1, "bee"), Item(155, 1, "bee")}},
      {"inline text", "M2U%hello$", {Item(147, 1, "hello")}},
      {"prefix match", "SPDFX%" + P("a.pdf") + "$", {Item(163, 17, "%PDF-a")}},
      {"empty file", "XML%" + P("empty.bin") + "$", {Item(17, 1, "")}},
      {"office image", "OFFICEIMG%" + P("b.txt") + "$", {Item(48, 130, "bee")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string payload;
    ASSERT_EQ(Build(c.fields, payload), 0u);
    // The second field's item comes out first, which is the reverse field order in the test's
    // name.
    EXPECT_EQ(Decode(payload), With(c.items));
  }
}

// The (class, tag) pair of every kind that carries one file as its item, as
// the payload format gives them; M2U, GSXML and LDCC have tests of their own.
TEST_F(PayloadTest, EveryKindHasItsPair) {
  struct Case {
    const char* kind;
    int cls;
    int tag;
  };
  const Case cases[] = {
      {"XML", 17, 1},       {"XSL", 18, 1},       {"WMF", 19, 1},        {"HTML", 16, 1},
      {"HIDOC", 144, 1},    {"OFFICEIMG", 48, 130}, {"DVC", 160, 17},    {"M2F", 145, 1},
      {"M2D", 146, 1},      {"SHTM", 161, 17},    {"SIMG", 165, 17},     {"STXT", 166, 17},
      {"SPDF", 163, 17},    {"MRO", 148, 1},      {"OZD", 149, 1},       {"SBOZD", 150, 17},
      {"M2S1", 151, 1},     {"M2S2", 152, 1},     {"MRF", 153, 1},       {"URF", 155, 1},
      {"ISD", 155, 1},      {"CAEDCERT", 157, 1}, {"CAEDPDF", 159, 1},   {"REXP", 64, 1},
      {"DAPAPDF", 65, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string payload;
    // Every kind reads the same three-byte file, so only the class and tag differ from case to
    // case.
    ASSERT_EQ(Build(std::string(c.kind) + "%" + P("b.txt") + "$", payload), 0u);
    EXPECT_EQ(Decode(payload), With({Item(c.cls, c.tag, "bee")}));
  }
  // The three with tests of their own make the 28 kinds.
  EXPECT_EQ(codemint::DocumentKinds().size(), std::size(cases) + 3);
}

TEST_F(PayloadTest, CertificateIdPrefix) {
  std::string id;
  const std::string fields = "CERTID%signer1$SPDF%" + P("a.pdf") + "$";
  // The return value is how many characters the prefix takes, so the remaining fields are built
  // from that offset.
  const size_t skip = codemint::CertIdPrefix(fields, id);
  EXPECT_EQ(id, "signer1");
  std::string payload;
  ASSERT_EQ(Build(fields.substr(skip), payload), 0u);
  EXPECT_EQ(Decode(payload), With({Item(163, 17, "%PDF-a")}));

  // An id of 2048 characters is refused: the result is 0 and id is cleared.
  const std::string long_id = "CERTID%" + std::string(2048, 'i') + "$SPDF%x$";
  EXPECT_EQ(codemint::CertIdPrefix(long_id, id), 0u);
  EXPECT_EQ(id, "");
  // 2047 is the longest accepted id: 7 for "CERTID%", plus 2047, plus 1 for "$", gives 2055.
  EXPECT_EQ(codemint::CertIdPrefix("CERTID%" + std::string(2047, 'i') + "$", id), 2055u);
  EXPECT_EQ(codemint::CertIdPrefix("CERTID%no-dollar", id), 0u);
  // The prefix must start the string, so a leading space makes the result 0.
  EXPECT_EQ(codemint::CertIdPrefix(" CERTID%a$", id), 0u);
}

TEST_F(PayloadTest, FailuresCarryTheirCause) {
  struct Case {
    const char* name;
    std::string fields;
    std::string doc;
    uint32_t cause;
  };
  const Case cases[] = {
      {"unknown kind", "XYZ%a$", "doc", 0x120000},
      {"no separator", "SPDF$", "doc", 0x110000},
      {"missing file", "SPDF%" + P("missing.pdf") + "$", "doc", 0x010000},
      {"later field fails too", "M2U%x$XYZ%a$", "doc", 0x120000},
      {"LDCC only as the whole field list", "M2U%x$LDCC%" + P("b.txt") + "$", "doc", 0x120000},
      {"unknown document", "M2U%x$", "other", 0x140000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string payload = "untouched";
    EXPECT_EQ(Build(c.fields, payload, ItemSource::kFiles, c.doc), c.cause);
    // On every failure the output string is left exactly as it was passed in.
    EXPECT_EQ(payload, "untouched");
  }
}

TEST_F(PayloadTest, LdccRecordCarriesTheWholeFile) {
  std::string payload;
  ASSERT_EQ(Build("LDCC%" + P("nul.bin") + "$first$second$third$", payload), 0u);
  // The value is the first token, the file's length and a dollar, the three file bytes with their
  // NUL, and then the remaining tokens: 6 + 2 + 4 + 7 + 6 = 25 bytes.
  EXPECT_EQ(Decode(payload), With({Item(162, 17, std::string("first$3$x\0y$second$third$", 25))}));
}

TEST_F(PayloadTest, CallerBytesAndTheSingleKind) {
  std::string payload;
  // With kBytes the file field takes the caller's data instead of reading its path, while the
  // inline M2U text is kept.
  ASSERT_EQ(Build("SPDF%ignored$M2U%inline$", payload, ItemSource::kBytes, "doc", "DATA"), 0u);
  EXPECT_EQ(Decode(payload), With({Item(147, 1, "inline"), Item(163, 17, "DATA")}));
  // With kSingleKind the field list is just a kind name and the caller's data becomes that kind's
  // value.
  ASSERT_EQ(Build("SIMG", payload, ItemSource::kSingleKind, "plain", "IMG"), 0u);
  EXPECT_EQ(Decode(payload), (std::vector<std::string>{Item(1, 131, std::string("org\0", 4)),
                                                       Item(2, 2, "\x12\x34\x56\x78"), Item(165, 17, "IMG")}));
  // M2U takes inline text, so as a single kind it has no value and the build fails.
  EXPECT_EQ(Build("M2U", payload, ItemSource::kSingleKind, "plain", "x"), 0x110000u) << "no inline text to take";
}

TEST_F(PayloadTest, RawItemsGetTheTimeFirst) {
  // This item declares a two-byte value, which the decoder reads as class 163, tag 17, "pd".
  const std::string item = std::string("\xA3\x11\x00\x00\x00\x02pd", 8);
  std::string payload;
  ASSERT_EQ(codemint::BuildRawItemsPayload(*profile_, "plain", item, kNow, payload), 0u);
  // Raw payloads carry only the time item before the caller's item, with no org item.
  EXPECT_EQ(Decode(payload), (std::vector<std::string>{Item(2, 2, "\x12\x34\x56\x78"), Item(163, 17, "pd")}));
  EXPECT_EQ(codemint::BuildRawItemsPayload(*profile_, "nope", item, kNow, payload), 0x140000u);
  // Cutting off the last byte makes the declared length overrun the data.
  EXPECT_EQ(codemint::BuildRawItemsPayload(*profile_, "plain", item.substr(0, 7), kNow, payload), 0x03000000u);
}

TEST(SplitDollarList, TokensEndAtEveryDollar) {
  std::vector<std::string> t;
  // The empty token between "$$" is kept, and "tail" is dropped because no dollar ends it.
  ASSERT_EQ(codemint::SplitDollarList("a$$b$tail", t), 0u);
  EXPECT_EQ(t, (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
