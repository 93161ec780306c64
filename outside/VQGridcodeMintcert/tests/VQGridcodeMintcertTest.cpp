/*
 * Drives the engine's C functions end to end and checks the results with outside tools. Python's
 * zlib inflates what was compressed, zbarimg decodes the symbol, and file and ImageMagick's
 * identify inspect the bitmap. convert and tesseract crop and read the label strip. Draw wraps the
 * writer: it copies and frees the engine's buffer on success, and on refusal it checks that the
 * caller's outputs were left alone. SaveImage writes a bitmap to disk for the tools that need a
 * file.
 */
#include "VQGridcodeMintcert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "SymbolReader.h"
#include "TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// The default resolution; Draw's default width, VQspot2mm(1200, 450, 3), is 67733 microns, about
// 1200 dots.
constexpr int kDpi = 450;

// A fixed seed makes each case's bytes the same on every run; each value keeps the low 8 bits of
// one draw.
Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(gen());
  return b;
}

// zlib itself, through Python, restores what the engine compressed.
std::string Inflate(const Bytes& compressed) {
  // The compressed bytes go to Python on stdin and the inflated bytes come back on stdout; a
  // stream zlib rejects makes Python exit nonzero, which the EXPECT reports.
  auto r = RunCommand(
      testing_support::OraclePython() + " -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'",
      std::string_view(reinterpret_cast<const char*>(compressed.data()), compressed.size()));
  EXPECT_EQ(r.exit_code, 0);
  return r.output;
}

// height starts at -1 so a test can see whether the writer wrote imageHeight.
struct Image {
  int rc = 0;
  int height = -1;
  Bytes bytes;
};

// By default this draws at level M (15) with a 50-dot strip, at about 1200 dots wide and 450 dpi.
Image Draw(const Bytes& record, const char* label = nullptr, int index = 0, int count = 0,
           int width = VQspot2mm(1200, kDpi, 3), int redundancy = 15, int label_dots = 50, int dpi = kDpi) {
  Image image;
  unsigned char* out = nullptr;
  // -1 is a value the writer never reports, so a refusal that wrote the length would show up here.
  int length = -1;
  image.rc = VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(record.data(), static_cast<int>(record.size()), label,
                                                             index, count, width, redundancy, label_dots, dpi,
                                                             &image.height, &out, &length);
  // The bytes are copied out and the engine's block is freed at once with VQFreeBuffer. A refusal
  // must leave out null and length at -1, as the header's contract requires.
  if (image.rc == VQ_OK) {
    image.bytes.assign(out, out + length);
    VQFreeBuffer(out);
  } else {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, -1);
  }
  return image;
}

std::string SaveImage(const Image& image, const std::string& name) {
  // The path depends only on name, so each case overwrites the previous case's file.
  const std::string path = testing_support::ScratchDir("images") + "/" + name + ".bmp";
  testing_support::WriteFile(path, image.bytes.data(), image.bytes.size());
  return path;
}

TEST(VQCompress, ZlibRestoresWhatWasCompressed) {
  struct Case {
    const char* name;
    Bytes data;
  };
  // The empty case passes a null pointer with length 0, which Compress must accept.
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"zeros", Bytes(65536, 0)},
      {"random", RandomBytes(100000, 1)},
      {"text", Bytes(2000, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char* out = nullptr;
    int length = -1;
    ASSERT_EQ(VQCompressGridcodeCodeArrayArray(c.data.empty() ? nullptr : c.data.data(),
                                               static_cast<int>(c.data.size()), &out, &length),
              VQ_OK);
    const Bytes compressed(out, out + length);
    VQFreeBuffer(out);
    const std::string restored = Inflate(compressed);
    EXPECT_EQ(restored, std::string(c.data.begin(), c.data.end()));
  }
}

TEST(VQCompress, RefusesArgumentsItCannotUse) {
  unsigned char* out = nullptr;
  int length = -1;
  const unsigned char data[1] = {1};
  // Each call breaks one argument rule; none of the four may write out or length.
  EXPECT_EQ(VQCompressGridcodeCodeArrayArray(nullptr, 4, &out, &length), VQ_ERR_ARGUMENT);
  EXPECT_EQ(VQCompressGridcodeCodeArrayArray(data, -1, &out, &length), VQ_ERR_ARGUMENT);
  EXPECT_EQ(VQCompressGridcodeCodeArrayArray(data, 1, nullptr, &length), VQ_ERR_ARGUMENT);
  EXPECT_EQ(VQCompressGridcodeCodeArrayArray(data, 1, &out, nullptr), VQ_ERR_ARGUMENT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, -1);
}

TEST(VQspot2mm, ConvertsPrinterDotsToMillimetres) {
  struct Case {
    int spots, dpi, decimals, expected;
  };
  // 25.4 mm to the inch.
  const Case cases[] = {
      {1200, 450, 3, 67733},  // 67.7333 mm
      {450, 450, 0, 25},      // 25.4 mm
      {450, 450, 2, 2540},
      {300, 300, 4, 254000},
      {1, 450, 4, 564},       // 0.05644 mm
      {1, 600, 1, 0},         // 0.04 mm rounds to nothing at one decimal
      {0, 450, 3, 0},
      {-5, 450, 3, 0},
      {1200, 0, 3, 0},
      {1200, 450, 5, 0},
      {1200, 450, -1, 0},
      {2000000000, 1, 4, 0},  // beyond an int
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.spots) + " " + std::to_string(c.dpi) + " " + std::to_string(c.decimals));
    EXPECT_EQ(VQspot2mm(c.spots, c.dpi, c.decimals), c.expected);
  }
}

// Every size up to the symbol's capacity comes back from a real decoder
// byte for byte, NULs and high bytes included.
TEST(VQWriter, DecoderReadsTheRecordBack) {
  struct Case {
    const char* name;
    size_t size;
    int redundancy;
  };
  // 2331 at M and 2953 at L are the header's stated limits; the other sizes lie between 1 byte and
  // those limits.
  const Case cases[] = {
      {"one byte", 1, 15},        {"small", 17, 15},       {"medium", 500, 15}, {"large", 1500, 15},
      {"largest at M", 2331, 15}, {"largest at L", 2953, 7}, {"level Q", 300, 25}, {"level H", 300, 30},
  };
  unsigned seed = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ++seed gives each case its own bytes, starting from seed 11.
    const Bytes record = RandomBytes(c.size, ++seed);
    const Image image = Draw(record, "K2024-0099", 1, 1, VQspot2mm(1200, kDpi, 3), c.redundancy);
    ASSERT_EQ(image.rc, VQ_OK);
    const auto read = symbol_reader::ReadQrCode(SaveImage(image, "decode"));
    ASSERT_TRUE(read.has_value());
    // The std::string is built from the byte range, so embedded NULs and high bytes are compared
    // too.
    EXPECT_EQ(*read, std::string(record.begin(), record.end()));
  }
}

// What file and ImageMagick make of the bitmap: a 1-bit Windows bitmap of
// the resolution asked for, no wider than the width given, in two colours.
TEST(VQWriter, BitmapIsAOneBitWindowsBitmapOfTheGivenWidth) {
  struct Case {
    const char* name;
    int spots;
    int dpi;
    size_t record;
    int label_dots;
  };
  const Case cases[] = {
      {"web control page", 1200, 450, 1000, 50},
      {"narrow", 400, 450, 40, 50},
      {"no strip", 1200, 450, 1000, 0},
      {"600 dpi", 1600, 600, 200, 60},
      {"odd width", 333, 300, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share seed 3 and the label "A1" on page 1 of 2; only width, resolution, record
    // size and strip height vary.
    const Image image = Draw(RandomBytes(c.record, 3), "A1", 1, 2, VQspot2mm(c.spots, c.dpi, 3), 15, c.label_dots, c.dpi);
    ASSERT_EQ(image.rc, VQ_OK);
    const std::string path = SaveImage(image, "format");
    const auto file = RunCommand("file -b " + ShellQuote(path));
    std::smatch m;
    // The captures are 1 width, 2 height, 3 pixel data size, 4 and 5 resolution, 6 file size. A
    // bits offset of 62 is the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries.
    ASSERT_TRUE(std::regex_search(file.output, m,
                                  std::regex(R"(PC bitmap, Windows 3\.x format, (\d+) x (\d+) x 1, image size (\d+), )"
                                             R"(resolution (\d+) x (\d+) px/m, cbSize (\d+), bits offset 62)")))
        << file.output;
    const int width = std::stoi(m[1]);
    const int height = std::stoi(m[2]);
    EXPECT_LE(width, c.spots);
    // The symbol takes whole dots per module, so it falls short of the width by less than one
    // module's growth; more than three quarters of the width must be used.
    EXPECT_GT(width, c.spots * 3 / 4);  // a symbol drawn as wide as the width allows
    EXPECT_EQ(height, image.height);
    EXPECT_EQ(height, width + c.label_dots);  // square symbol over the strip
    // BMP stores resolution in pixels per metre: 450 dpi is 450 / 0.0254 = 17716.5, rounded to
    // 17717.
    EXPECT_EQ(std::stoul(m[4]), static_cast<unsigned long>(c.dpi / 0.0254 + 0.5));
    EXPECT_EQ(std::stoul(m[6]), image.bytes.size());
    EXPECT_EQ(std::stoul(m[3]), image.bytes.size() - 62);
    // Each row is padded to 4 bytes: a width of 333 needs (333 + 31) / 32 * 4 = 44 bytes a row.
    EXPECT_EQ(std::stoul(m[3]), static_cast<unsigned long>((width + 31) / 32 * 4 * height));
    const auto magick = RunCommand("identify -format '%m %w %h %z %k' " + ShellQuote(path) + " 2>/dev/null");
    // identify must report the BMP3 format, the same size, a depth of 1 and exactly 2 distinct
    // colours.
    EXPECT_EQ(magick.output, "BMP3 " + std::to_string(width) + " " + std::to_string(height) + " 1 2");
    EXPECT_TRUE(symbol_reader::ReadQrCode(path).has_value());
  }
}

// The label strip names the document and the page; OCR reads it back.
TEST(VQWriter, LabelStripReadsAsSerialAndPage) {
  struct Case {
    const char* label;
    int index, count;
    const char* text;
  };
  // Small letters come back as capitals; a null label leaves only the page part.
  const Case cases[] = {
      {"K2024-0099", 2, 5, "K2024-0099 2/5"},
      {"serial", 3, 7, "SERIAL 3/7"},  // small letters take the capitals
      {nullptr, 12, 15, "12/15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Image image = Draw(RandomBytes(10, 4), c.label, c.index, c.count);
    ASSERT_EQ(image.rc, VQ_OK);
    const std::string path = SaveImage(image, "label");
    const std::string strip = path + ".strip.png";
    // Cut the strip out and soften it the way a scan would.
    const auto cut = RunCommand("/usr/bin/convert " + ShellQuote(path) +
                                " -gravity south -crop 0x50+0+0 +repage -bordercolor white -border 20 -blur 0x2"
                                " -resize 60% " + ShellQuote(strip) + " 2>/dev/null");
    ASSERT_EQ(cut.exit_code, 0);
    auto ocr = RunCommand("tesseract " + ShellQuote(strip) + " - --psm 7 2>/dev/null");
    ASSERT_EQ(ocr.exit_code, 0);
    // Each whitespace run, the trailing newline included, becomes one space, hence the expected
    // text plus " ".
    const std::string text = std::regex_replace(ocr.output, std::regex(R"(\s+)"), " ");
    EXPECT_EQ(text, std::string(c.text) + " ");
  }
}

TEST(VQWriter, NoStripWithoutLabelOrPage) {
  // Even with Draw's default 50-dot strip, a null label and page 0 of 0 give no strip, so the
  // image is as high as it is wide.
  const Image image = Draw(RandomBytes(10, 5), nullptr, 0, 0);
  ASSERT_EQ(image.rc, VQ_OK);
  const auto file = RunCommand("file -b " + ShellQuote(SaveImage(image, "bare")));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(file.output, m, std::regex(R"((\d+) x (\d+) x 1)")));
  EXPECT_EQ(m[1], m[2]);
}

// A width or strip beyond 4096 dots is refused before anything is drawn, at
// any resolution; the largest accepted ones give an image no wider than the
// width and no higher than the symbol over the strip.
TEST(VQWriter, LargestWidthAndStripAreDrawnOneMoreIsRefused) {
  // The largest record at M gives the symbol with the most modules, so the width limit is tested
  // against the biggest drawing.
  const Bytes record = RandomBytes(2331, 8);  // the largest symbol at M
  struct Case {
    const char* name;
    int spots;
    int label_dots;
    int dpi;
    int expected;
  };
  const Case cases[] = {
      {"widest at 450 dpi", 4096, 50, 450, VQ_OK},
      {"one dot wider at 450 dpi", 4097, 50, 450, VQ_ERR_WIDTH_HEIGHT},
      {"widest at 4800 dpi", 4096, 0, 4800, VQ_OK},
      {"one dot wider at 4800 dpi", 4097, 0, 4800, VQ_ERR_WIDTH_HEIGHT},
      {"the page of 20,000 dots that asked for 800 MB", 20000, 50, 450, VQ_ERR_WIDTH_HEIGHT},
      {"highest strip", 1200, 4096, 450, VQ_OK},
      {"one dot higher strip", 1200, 4097, 450, VQ_ERR_WIDTH_HEIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = Draw(record, "A1", 1, 2, VQspot2mm(c.spots, c.dpi, 3), 15, c.label_dots, c.dpi);
    ASSERT_EQ(image.rc, c.expected);
    if (c.expected != VQ_OK) continue;
    ASSERT_GE(image.bytes.size(), 26u);
    // Reads a little-endian 32-bit header field: offset 2 is the file size, 18 the width and 22
    // the height.
    const auto le32 = [&](size_t at) {
      return static_cast<int64_t>(image.bytes[at]) | static_cast<int64_t>(image.bytes[at + 1]) << 8 |
             static_cast<int64_t>(image.bytes[at + 2]) << 16 | static_cast<int64_t>(image.bytes[at + 3]) << 24;
    };
    const int64_t width = le32(18);
    EXPECT_LE(width, c.spots);
    EXPECT_GT(width, c.spots * 3 / 4);
    // The height must be the square symbol plus the strip, nothing more.
    EXPECT_EQ(le32(22), width + c.label_dots);
    EXPECT_EQ(le32(2), static_cast<int64_t>(image.bytes.size()));
  }
}

TEST(VQWriter, RefusalsLeaveTheOutputsAlone) {
  const Bytes small = RandomBytes(100, 6);
  struct Case {
    const char* name;
    Bytes record;
    int width;
    int redundancy;
    int label_dots;
    int dpi;
    int expected;
  };
  const int page = VQspot2mm(1200, kDpi, 3);
  // Each case makes the writer refuse for one reason; 2000 bytes fit at L but exceed what level H
  // holds.
  const Case cases[] = {
      {"over capacity at M", RandomBytes(2332, 7), page, 15, 50, kDpi, VQ_ERR_CAPACITY},
      {"over capacity at L", RandomBytes(2954, 7), page, 7, 50, kDpi, VQ_ERR_CAPACITY},
      {"fits L but not H", RandomBytes(2000, 7), page, 30, 50, kDpi, VQ_ERR_CAPACITY},
      // A 100-byte symbol is 41 modules wide, 49 with its quiet zone: 98 dots at the least.
      {"too narrow", small, VQspot2mm(97, kDpi, 3), 15, 50, kDpi, VQ_ERR_SYMBOL_SIZE},
      {"no width", small, 0, 15, 50, kDpi, VQ_ERR_WIDTH_HEIGHT},
      {"negative strip", small, page, 15, -1, kDpi, VQ_ERR_WIDTH_HEIGHT},
      {"no resolution", small, page, 15, 50, 0, VQ_ERR_WIDTH_HEIGHT},
      {"unknown share", small, page, 10, 50, kDpi, VQ_ERR_REDUNDANCY},
      {"empty record", {}, page, 15, 50, kDpi, VQ_ERR_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = Draw(c.record, "X", 1, 1, c.width, c.redundancy, c.label_dots, c.dpi);
    EXPECT_EQ(image.rc, c.expected);
    // A height still at -1 shows that imageHeight was not written on refusal.
    EXPECT_EQ(image.height, -1);
  }
  // The narrowest width that works: exactly 2 dots per module.
  EXPECT_EQ(Draw(small, "X", 1, 1, VQspot2mm(98, kDpi, 3)).rc, VQ_OK);

  unsigned char* out = nullptr;
  int length = -1;
  // Both calls pass a null imageHeight, which is allowed; the refusals come from the null record
  // and then from the null image pointer.
  EXPECT_EQ(VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(nullptr, 5, nullptr, 0, 0, page, 15, 50, kDpi, nullptr,
                                                            &out, &length),
            VQ_ERR_ARGUMENT);
  EXPECT_EQ(VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(small.data(), 100, nullptr, 0, 0, page, 15, 50, kDpi,
                                                            nullptr, nullptr, &length),
            VQ_ERR_ARGUMENT);
  // Neither refused call may write out or length.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, -1);
}

}  // namespace
