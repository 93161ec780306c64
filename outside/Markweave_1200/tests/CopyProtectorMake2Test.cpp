// The 1200-dpi mark maker as the web control calls it: buffers of the
// control's sizes, the pictures read back by outside readers and checked
// pixel by pixel against the drawing rules.
#include "Markweave1200.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PatternTableDump.h"
#include "TestSupport.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

// The web control's buffers for this maker.
constexpr size_t kImageBuffer = 922678;
constexpr size_t kAuxBuffer = 2048;
// Every buffer starts filled with this byte, so Untouched can tell which bytes the maker wrote.
constexpr char kSentinel = static_cast<char>(0xA5);

// One call of the maker with fresh buffers of the control's sizes; the result and the three
// lengths are read from the members once construction ends.
struct Call {
  std::vector<char> image1 = std::vector<char>(kImageBuffer, kSentinel);
  std::vector<char> image2 = std::vector<char>(kImageBuffer, kSentinel);
  std::vector<char> aux = std::vector<char>(kAuxBuffer, kSentinel);
  // Starting at -7 lets the refusal test check that a refused call leaves the lengths as they
  // were.
  int length1 = -7, length2 = -7, aux_length = -7;
  int result;
  Call(int a, int b, int t, int resolution) {
    result = CopyProtectorMake2(image1.data(), image2.data(), aux.data(), &length1, &length2, &aux_length, a, b, t,
                                0, resolution);
  }
  // Only meaningful after a successful call: each length, cast to size_t, sets how many bytes of
  // its buffer go to the file.
  void Write(const std::string& stem) const {
    testing_support::WriteFile(stem + "_1.bmp", image1.data(), static_cast<size_t>(length1));
    testing_support::WriteFile(stem + "_2.bmp", image2.data(), static_cast<size_t>(length2));
  }
};

// True when every byte from index from to the end still holds the sentinel; a from equal to the
// size gives true.
bool Untouched(const std::vector<char>& v, size_t from) {
  for (size_t i = from; i < v.size(); ++i)
    if (v[i] != kSentinel) return false;
  return true;
}

// Each resolution gives a picture of the same area, as many dots finer; the
// file and ImageMagick read its size, depth and resolution, and every pixel
// follows the rules (written apart from the renderer, in the script).
TEST(CopyProtectorMake2, DrawsThePicturesForThePrintersResolution) {
  const std::string dir = testing_support::ScratchDir("pictures");
  struct Case {
    int a, b, t, resolution;
    int width, height, dpi;
  };
  // The expected size grows with the resolution: 720 x 320 at 600 dpi, 1.5 times that at 900 and
  // twice that at 1200.
  const Case cases[] = {
      {2, 17, 3, 600, 720, 320, 600},
      {4, 49, 11, 900, 1080, 480, 900},
      {1, 8, 4, 1200, 1440, 640, 1200},
  };
  // The script's arguments start with the dumped tables; each case then appends one quoted
  // a,b,t,picture1,picture2,scale item, and all cases are checked in one run after the loop.
  std::string args = ShellQuote(markweave_testing::DumpTables(dir));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    const Call call(c.a, c.b, c.t, c.resolution);
    ASSERT_EQ(call.result, 0);
    // For example 1078 + 1440 * 640 = 922678 at 1200 dpi, exactly kImageBuffer; at 600 dpi it is
    // 1078 + 720 * 320 = 231478.
    const int size = 1078 + c.width * c.height;
    EXPECT_EQ(call.length1, size);
    EXPECT_EQ(call.length2, size);
    EXPECT_EQ(call.aux_length, 0);
    // The aux output reports length 0, yet its first 1515 bytes must be zeroed and the rest left
    // at the sentinel.
    EXPECT_EQ(std::string(call.aux.data(), 1515), std::string(1515, '\0'));
    EXPECT_TRUE(Untouched(call.aux, 1515));
    // Bytes past the picture must stay at the sentinel, so the maker writes no more than the
    // length it reports.
    EXPECT_TRUE(Untouched(call.image1, static_cast<size_t>(size)));
    const std::string stem = dir + "/r" + std::to_string(c.resolution);
    call.Write(stem);
    const auto file = RunCommand("file -b " + ShellQuote(stem + "_1.bmp"));
    // rfind from position 0 returning 0 means the output of file starts with this text.
    EXPECT_EQ(file.output.rfind("PC bitmap, Windows 3.x format, " + std::to_string(c.width) + " x " +
                                    std::to_string(c.height) + " x 8", 0),
              0u)
        << file.output;
    const auto identify =
        RunCommand("/usr/bin/identify -units PixelsPerInch -format '%w %h %[fx:round(resolution.x)]' " +
                   ShellQuote(stem + "_2.bmp"));
    EXPECT_EQ(identify.output, std::to_string(c.width) + " " + std::to_string(c.height) + " " + std::to_string(c.dpi));
    // Dots per unit of the 600-dpi width: 720 / 360 = 2, 1080 / 360 = 3, 1440 / 360 = 4.
    const int scale = c.width / 360;
    // Only the low 24 bits of the texture go to the script, the same bits the maker is expected to
    // use.
    args += " " + ShellQuote(std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.t & 0xFFFFFF) +
                             "," + stem + "_1.bmp," + stem + "_2.bmp," + std::to_string(scale));
  }
  const auto check = RunCommand(markweave_testing::CheckCommand() + " " + args);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(check.output, "");

  // A resolution that is not stated is 1200; only the texture's low 24 bits count.
  const Call stated(1, 8, 4, 1200), unstated(1, 8, 0x7000004, 0);
  ASSERT_EQ(unstated.result, 0);
  EXPECT_EQ(unstated.length1, stated.length1);
  EXPECT_TRUE(unstated.image1 == stated.image1 && unstated.image2 == stated.image2);
}

// Every refused case must return -1 and leave the lengths at -7 and image1 and aux wholly at the
// sentinel.
TEST(CopyProtectorMake2, RefusesWhatItCannotDraw) {
  struct Case {
    const char* name;
    int a, b, t, resolution;
  };
  const Case cases[] = {
      {"dense pattern 5", 5, 0, 0, 1200},     {"dense pattern -1", -1, 0, 0, 1200},
      {"sparse pattern 50", 0, 50, 0, 1200},  {"texture 12", 0, 0, 12, 1200},
      {"texture low bits 12", 0, 0, 0x100000C, 1200},
      {"resolution 700", 0, 0, 0, 700},       {"resolution 300", 0, 0, 0, 300},
      {"resolution 2400", 0, 0, 0, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Call call(c.a, c.b, c.t, c.resolution);
    EXPECT_EQ(call.result, -1);
    EXPECT_EQ(call.length1, -7);
    EXPECT_EQ(call.aux_length, -7);
    EXPECT_TRUE(Untouched(call.image1, 0));
    EXPECT_TRUE(Untouched(call.aux, 0));
  }
  std::vector<char> image(kImageBuffer), aux(kAuxBuffer);
  int l1 = 0, l2 = 0, la = 0;
  // A null second picture buffer, or a null second length pointer, is refused as well.
  EXPECT_EQ(CopyProtectorMake2(image.data(), nullptr, aux.data(), &l1, &l2, &la, 0, 0, 0, 0, 1200), -1);
  EXPECT_EQ(CopyProtectorMake2(image.data(), image.data(), aux.data(), &l1, nullptr, &la, 0, 0, 0, 0, 1200), -1);
}

}  // namespace
