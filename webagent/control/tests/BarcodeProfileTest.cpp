// What the control hands the barcode library: the profile text, read back by
// Python's XML parser (expat) and set beside the profile Codemint's own tests
// build for the control; the payload item; and the failure replies it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeIssue.h"
#include "ControlProfile.h"
#include "Cp949.h"
#include "TestSupport.h"

namespace {

// Parses the profile (code page 949, declared euc-kr) with expat and prints
// every element with its attributes in document order, one a line, indented
// by depth. Python's expat takes no multi-byte declaration, so the text is
// decoded first and declared as UTF-8 instead.
constexpr char kDumpProfile[] = R"(
import re, sys, xml.etree.ElementTree as ET
text = open(sys.argv[1], 'rb').read().decode('cp949')
head = '<?xml version="1.0" encoding="euc-kr"?>'
if not text.startswith(head):
    sys.exit('no euc-kr declaration')
root = ET.fromstring(('<?xml version="1.0" encoding="utf-8"?>' + text[len(head):]).encode('utf-8'))
def walk(e, depth):
    print('  ' * depth + e.tag + ''.join(' %s=[%s]' % kv for kv in e.attrib.items()))
    for c in e:
        walk(c, depth + 1)
walk(root, 0)
)";

std::string Dump(const std::string& profile) {
  const std::string path = testing_support::ScratchDir("profile") + "/profile.xml";
  testing_support::WriteFile(path, profile);
  return testing_support::Python(kDumpProfile, {path});
}

std::string Modules() {
  return "  Module sitecode=[105] version=[2.3.1.2] processlevel=[0] orgname=[]\n"
         "    MatrixModule convert2img=[1] version=[1] format=[2] redundancycode=[5] rsctrl=[2] "
         "codingblocknumber=[8] mincodewordblock=[4] density=[3] dpi=[450]\n"
         "    CryptoModule protecttype=[none]";
}

std::string PageLines(const std::string& name, const std::string& sizes) {
  const auto blank = sizes.find(' ', sizes.find(' ') + 1);
  return "    Page name=[" + name + "] " + sizes.substr(0, blank) + "\n      MatrixSize " + sizes.substr(blank + 1) +
         "\n";
}

TEST(BarcodeProfile, ParsesWithTheExpectedElementsAndAttributes) {
  BarcodePageOptions defaults;
  BarcodePageOptions lying;   // SetCreateBarcodeOption(0, 0, 0, 0)
  lying.vertical = 0;
  BarcodePageOptions set;
  set.matrix_size = 600;
  set.page_width = 9000;
  set.page_height = 12000;
  set.min_height = 100;
  set.max_height = 900;
  BarcodePageOptions negative;
  negative.matrix_size = -5;
  negative.page_width = -1;
  negative.page_height = -1;
  negative.min_height = -3;
  negative.max_height = -4;
  negative.vertical = 2;   // anything but 1 lies
  const std::string upright = "width=[10200] height=[15030] width=[1200] minheight=[0] maxheight=[0]";
  struct Case {
    const char* name;
    std::string doc_utf8, pages_utf8;
    BarcodePageOptions options;
    std::vector<std::pair<std::string, std::string>> pages;   // name, sizes
  };
  const Case cases[] = {
      {"two pages in order, built-in sizes", "주민등록표 등본", "1쪽$2쪽$", defaults, {{"1쪽", upright}, {"2쪽", upright}}},
      {"lying pages", "doc", "p$", lying,
       {{"p", "width=[15030] height=[10200] width=[1200] minheight=[0] maxheight=[0]"}}},
      {"sizes set", "doc", "p$", set,
       {{"p", "width=[9000] height=[12000] width=[600] minheight=[100] maxheight=[900]"}}},
      {"values of 0 and below take the built-in ones", "doc", "p$", negative,
       {{"p", "width=[15030] height=[10200] width=[1200] minheight=[0] maxheight=[0]"}}},
      {"an empty name is a page", "doc", "$a$", defaults, {{"", upright}, {"a", upright}}},
      {"quotes, brackets and ampersands stay data", "\"등본\" <A&B> 'x'", "<p1>$a\"b$it's & co$", defaults,
       {{"<p1>", upright}, {"a\"b", upright}, {"it's & co", upright}}},
      {"markup in a name does not become elements", "d\"><Doc name=\"x", "p\"/><Page name=\"q$", defaults,
       {{"p\"/><Page name=\"q", upright}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = "Mintwork\n  Doc name=[" + c.doc_utf8 + "]\n";
    for (const auto& [name, sizes] : c.pages) expected += PageLines(name, sizes);
    expected += Modules();
    const std::string profile =
        BuildBarcodeProfile(testing_support::Cp949(c.doc_utf8), testing_support::Cp949(c.pages_utf8), c.options);
    EXPECT_EQ(Dump(profile), expected);
  }
}

// Byte for byte the text Codemint's tests load as the control's profile.
TEST(BarcodeProfile, IsTheTextCodemintsTestsKnowAsTheControls) {
  EXPECT_EQ(BuildBarcodeProfile(cp949::FromUtf8("주민등록표 등본"), cp949::FromUtf8("첫째장$둘째장$"), {}),
            ControlProfile("주민등록표 등본", {"첫째장", "둘째장"}));
}

TEST(BarcodePayloadItem, KindFromTheDocumentType) {
  const std::vector<uint8_t> data = {'d', 'a', 't', 'a'};
  struct Case {
    const char* type;
    uint8_t kind, tag;
  };
  const Case cases[] = {
      {"SIMG%$", 0xA5, 0x11},      {"SPDF%$", 0xA3, 0x11},         {"GSXML%$", 0xA4, 0x11},
      {"STXT%$", 0xA6, 0x11},      {"spdf%$", 0xA3, 0x11},         {"SPDF%$SIMG%$", 0xA5, 0x11},
      {"x GSXML%$STXT%$", 0xA4, 0x11}, {"PDF", 0, 0},              {"SPDF%", 0, 0},
      {"\x81\x73pdf%$", 0, 0},   // "s" is only the second byte of a Korean character here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<uint8_t> item = BuildPayloadItem(c.type, data);
    EXPECT_EQ(item, std::vector<uint8_t>({c.kind, c.tag, 0, 0, 0, 4, 'd', 'a', 't', 'a', 0}));
  }
  const std::vector<uint8_t> big(0x01020304 & 0xFFFFF);
  const std::vector<uint8_t> item = BuildPayloadItem("SIMG%$", big);
  EXPECT_EQ(std::vector<uint8_t>(item.begin(), item.begin() + 6), std::vector<uint8_t>({0xA5, 0x11, 0, 0x02, 0x03, 0x04}));
  EXPECT_EQ(item.size(), big.size() + 7);
}

TEST(BarcodeFailureReply, CodeAndText) {
  struct Case {
    const char* reply;
    bool well_formed;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {"FAIL$text$0X80160001$", true, 1, "text"},
      {"FAIL$a$b$0X09300000$", true, 0, "a$b"},   // a "$" in the text stays in it
      {"FAIL$$0X0000ABCD$", true, 0xABCD, ""},
      {"FAIL$t$0x8016fffe$", true, 0xFFFE, "t"},
      {"FAIL$text$", false, 0, ""},
      {"FAIL$0X80160001$", false, 0, ""},
      {"FAIL$text$0X8016$", false, 0, ""},
      {"FAIL$text$0X8016000G$", false, 0, ""},
      {"FAIL$text$0X80160001", false, 0, ""},
      {"FAIL", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto got = ParseFailureReply(c.reply);
    ASSERT_EQ(got.has_value(), c.well_formed);
    if (!got) continue;
    EXPECT_EQ(got->code, c.code);
    EXPECT_EQ(got->text, c.text);
  }
}

}  // namespace
