/*
 * Drives the engine only through its C interface and judges the images by decoding them and by
 * file(1). The Create helper runs the engine, copies the images out and frees the block, checking
 * that a refusal or an empty result leaves a null list and a zero count. The tests build documents
 * by joining pages with form feeds, and RandomPage supplies binary pages that contain none.
 * SaveImage writes each image to a scratch file because both checkers read from a path.
 */
#include "GoVQMaker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SymbolReader.h"
#include "TestSupport.h"

namespace {

using testing_support::Bytes;

// rc stays -1 until the engine answers. The images are copies, so they outlive the released block.
struct EngineRun {
  int rc = -1;
  std::vector<Bytes> images;
};

// Runs the engine and copies its images out, checking that a refusal leaves
// no list behind.
EngineRun Create(const std::string& doc, const std::string& xml = "", const std::string& label = "") {
  // data() of an empty string is non-null, so empty inputs reach the engine as a non-null pointer
  // with a zero length.
  auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  // The list starts pointing at itself, a non-null value the engine never made. A refusal that
  // forgot to null it fails the check below.
  _VQ_IMAGE_INFO* list = reinterpret_cast<_VQ_IMAGE_INFO*>(&list);  // garbage the engine must overwrite
  int count = -1;
  EngineRun run;
  run.rc = DoCreateVOXGRIDArrayArray(bytes(doc), static_cast<int>(doc.size()), bytes(xml),
                                     static_cast<int>(xml.size()), bytes(label), static_cast<int>(label.size()),
                                     &list, &count);
  // An OK result with count 0 is the empty document, which also must leave the list null.
  if (run.rc != VOXGRID_OK || count == 0) {
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    return run;
  }
  // Copied before Free_VQImageInfo releases the single block that holds them.
  for (int i = 0; i < count; ++i) run.images.emplace_back(list[i].pImageData, list[i].pImageData + list[i].nImageLength);
  Free_VQImageInfo(&list);
  EXPECT_EQ(list, nullptr);
  return run;
}

// Seeded, so each page is the same on every run.
std::string RandomPage(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string page(n, '\0');
  for (auto& c : page) {
    c = static_cast<char>(gen());
    // Swapping 0x0C for 0x0D keeps the page count equal to the number of pages given.
    if (c == '\x0c') c = '\x0d';  // a form feed would end the page
  }
  return page;
}

std::string SaveImage(const Bytes& image, const std::string& name) {
  const std::string path = testing_support::ScratchDir("voxgrid") + "/" + name + ".bmp";
  testing_support::WriteFile(path, image.data(), image.size());
  return path;
}

// Every page comes back from zbar byte for byte, in order, NULs and high
// bytes included, whatever the settings; file(1) sees an 8-bit bitmap.
TEST(GoVQMaker, EachImageDecodesToItsPage) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    std::string xml;
    std::string label;
  };
  // The third case puts 2953 bytes on one page at level L with a strip height of 0. That is one
  // byte under the length the capacity case below refuses.
  const Case cases[] = {
      {"defaults, one text page", {"<doc>issued 2026-12-14</doc>"}, "", ""},
      {"three binary pages, label", {RandomPage(300, 1), std::string("\0\xff\x80", 3), RandomPage(1200, 2)},
       "", "CERT-0042"},
      {"level L at 600 dpi, full page", {RandomPage(2953, 3), "x"},
       "<?xml version=\"1.0\"?><voxgrid dpi=\"600\" width=\"80000\" ecc=\"7\" label=\"0\"/>", "NO STRIP"},
      {"level H, unknown attribute and children ignored", {RandomPage(500, 4), RandomPage(40, 5)},
       "<voxgrid ecc=\"30\" colour=\"red\"><note>x</note></voxgrid>", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string doc;
    // Every page, the last one included, is followed by a form feed.
    for (const auto& page : c.pages) doc += page + "\x0c";
    const EngineRun run = Create(doc, c.xml, c.label);
    ASSERT_EQ(run.rc, VOXGRID_OK);
    ASSERT_EQ(run.images.size(), c.pages.size());
    for (size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE(i);
      const std::string path = SaveImage(run.images[i], "page" + std::to_string(i));
      const auto type = testing_support::RunCommand("file -b " + testing_support::ShellQuote(path));
      EXPECT_NE(type.output.find("PC bitmap"), std::string::npos) << type.output;
      // " x 8" in file's description marks 8 bits per pixel.
      EXPECT_NE(type.output.find(" x 8"), std::string::npos) << type.output;
      const auto decoded = symbol_reader::ReadQrCode(path);
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(*decoded, c.pages[i]);
    }
  }
}

TEST(GoVQMaker, LastFormFeedMayBeLeftOutAndEmptyDocumentGivesNoImage) {
  // No form feed after "second", yet it still becomes the second image.
  const EngineRun open_end = Create("first\x0csecond");
  ASSERT_EQ(open_end.rc, VOXGRID_OK);
  ASSERT_EQ(open_end.images.size(), 2u);
  EXPECT_EQ(symbol_reader::ReadQrCode(SaveImage(open_end.images[1], "open-end")), std::string("second"));

  const EngineRun empty = Create("");
  EXPECT_EQ(empty.rc, VOXGRID_OK);
  EXPECT_TRUE(empty.images.empty());
}

TEST(GoVQMaker, RefusesInputItCannotDraw) {
  struct Case {
    const char* name;
    std::string doc, xml, label;
    int rc;
  };
  std::string many_pages;
  // 1000 pages is one more than the 999 the engine takes.
  for (int i = 0; i < 1000; ++i) many_pages += "p\x0c";
  // "dpi beyond an int" is refused by the 7-digit cap before any arithmetic can overflow. "entity
  // declarations" is refused because any document type declaration is. In the two capacity cases,
  // the width of 200000 keeps the symbol's size from being the limit, and 2332 bytes is one byte
  // past the 2331 the header gives for the default level. A width of 5000 at 300 dpi is about 59
  // dots, too few for a 1000-byte page's symbol at 2 dots per module.
  const Case cases[] = {
      {"XML not well-formed", "a", "<voxgrid dpi=\"300\">", "", VOXGRID_ERR_SETTINGS},
      {"other root", "a", "<settings/>", "", VOXGRID_ERR_SETTINGS},
      {"not XML", "a", "dpi=300", "", VOXGRID_ERR_SETTINGS},
      {"dpi too low", "a", "<voxgrid dpi=\"71\"/>", "", VOXGRID_ERR_SETTINGS},
      {"dpi with sign", "a", "<voxgrid dpi=\"+300\"/>", "", VOXGRID_ERR_SETTINGS},
      {"dpi beyond an int", "a", "<voxgrid dpi=\"99999999999\"/>", "", VOXGRID_ERR_SETTINGS},
      {"width 0", "a", "<voxgrid width=\"0\"/>", "", VOXGRID_ERR_SETTINGS},
      {"ecc 20", "a", "<voxgrid ecc=\"20\"/>", "", VOXGRID_ERR_SETTINGS},
      {"label height too tall", "a", "<voxgrid label=\"4097\"/>", "", VOXGRID_ERR_SETTINGS},
      {"entity declarations", "a",
       "<!DOCTYPE voxgrid [<!ENTITY d \"300\">]><voxgrid dpi=\"&d;\"/>", "", VOXGRID_ERR_SETTINGS},
      {"label not ASCII", "a", "", "\xea\xb0\x80", VOXGRID_ERR_REQUEST},
      {"label with a line end", "a", "", "A\nB", VOXGRID_ERR_REQUEST},
      {"label too long", "a", "", std::string(65, 'L'), VOXGRID_ERR_REQUEST},
      {"empty first page", "\x0c" "a", "", "", VOXGRID_ERR_PAGE},
      {"empty middle page", "a\x0c\x0c" "b", "", "", VOXGRID_ERR_PAGE},
      {"1000 pages", many_pages, "", "", VOXGRID_ERR_PAGE},
      {"page beyond level L's capacity", RandomPage(2954, 6), "<voxgrid ecc=\"7\" width=\"200000\"/>", "",
       VOXGRID_ERR_CAPACITY},
      {"page beyond level M's capacity", RandomPage(2332, 7), "<voxgrid width=\"200000\"/>", "",
       VOXGRID_ERR_CAPACITY},
      {"symbol narrower than 2 dots a module", RandomPage(1000, 8), "<voxgrid width=\"5000\"/>", "",
       VOXGRID_ERR_SYMBOL_SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Create(c.doc, c.xml, c.label).rc, c.rc);
  }
}

TEST(GoVQMaker, RefusesArgumentsItCannotUse) {
  const unsigned char byte = 'a';
  _VQ_IMAGE_INFO* list = nullptr;
  int count = 0;
  // The first two calls lack an output and return before anything is written. The rest fail the
  // length or pointer checks after the outputs are nulled.
  EXPECT_EQ(DoCreateVOXGRIDArrayArray(&byte, 1, nullptr, 0, nullptr, 0, nullptr, &count), VOXGRID_ERR_ARGUMENT);
  EXPECT_EQ(DoCreateVOXGRIDArrayArray(&byte, 1, nullptr, 0, nullptr, 0, &list, nullptr), VOXGRID_ERR_ARGUMENT);
  EXPECT_EQ(DoCreateVOXGRIDArrayArray(&byte, -1, nullptr, 0, nullptr, 0, &list, &count), VOXGRID_ERR_ARGUMENT);
  EXPECT_EQ(DoCreateVOXGRIDArrayArray(nullptr, 1, nullptr, 0, nullptr, 0, &list, &count), VOXGRID_ERR_ARGUMENT);
  EXPECT_EQ(DoCreateVOXGRIDArrayArray(&byte, 1, nullptr, 3, nullptr, 0, &list, &count), VOXGRID_ERR_ARGUMENT);
  EXPECT_EQ(DoCreateVOXGRIDArrayArray(&byte, 1, nullptr, 0, nullptr, 2, &list, &count), VOXGRID_ERR_ARGUMENT);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0);
  // Releasing nothing is harmless.
  Free_VQImageInfo(&list);
  // A null list pointer returns at once.
  Free_VQImageInfo(nullptr);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
