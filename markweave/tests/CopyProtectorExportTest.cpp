// libMarkweave.so as its callers see it: loaded by file name, the function
// found under its decorated name, the images read back by outside readers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PatternTableDump.h"
#include "PatternTables.h"
#include "TestSupport.h"

namespace {

using testing_support::BinDir;
using testing_support::Bytes;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// The Itanium C++ ABI name of
// int CopyProtectorMake(char*, char*, char*, int*, int*, int*, int, int, int, int).
constexpr char kDecoratedName[] = "_Z17CopyProtectorMakePcS_S_PiS0_S0_iiii";
constexpr char kDemangledName[] =
    "CopyProtectorMake(char*, char*, char*, int*, int*, int*, int, int, int, int)";

constexpr size_t kImageSize = 58678;
// The web control hands over buffers of these sizes.
constexpr size_t kCallerImageBuffer = 65535;
constexpr size_t kCallerAuxBuffer = 2048;
constexpr size_t kAuxCleared = 1515;
constexpr uint8_t kSentinel = 0xA5;
constexpr int kLengthSentinel = -12345;

// The 54 header bytes every image starts with (Windows bitmap, 360 x 160,
// 8 bits, 300 dpi).
constexpr char kHeaderHex[] =
    "42 4D 36 E5 00 00 00 00 00 00 36 04 00 00 28 00 00 00 68 01 00 00 A0 00 00 00 01 00"
    "08 00 00 00 00 00 00 E1 00 00 20 2E 00 00 20 2E 00 00 00 00 00 00 00 00 00 00";

using MakeFn = int (*)(char*, char*, char*, int*, int*, int*, int, int, int, int);

std::string LibraryPath() { return BinDir() + "/libMarkweave.so"; }

MakeFn LoadMake() {
  static void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return reinterpret_cast<MakeFn>(dlsym(handle, kDecoratedName));
}

// One call with buffers of the caller's sizes, pre-filled with a sentinel so
// that what the call leaves alone shows.
struct Call {
  std::vector<char> image1 = std::vector<char>(kCallerImageBuffer, static_cast<char>(kSentinel));
  std::vector<char> image2 = std::vector<char>(kCallerImageBuffer, static_cast<char>(kSentinel));
  std::vector<char> aux = std::vector<char>(kCallerAuxBuffer, static_cast<char>(kSentinel));
  int length1 = kLengthSentinel, length2 = kLengthSentinel, auxLength = kLengthSentinel;
  int result = 0;

  Call(int a, int b, int t, int reserved = 0) {
    MakeFn make = LoadMake();
    if (!make) {
      ADD_FAILURE() << "no " << kDecoratedName << " in " << LibraryPath();
      result = INT_MIN;
      return;
    }
    result = make(image1.data(), image2.data(), aux.data(), &length1, &length2, &auxLength, a, b,
                  t, reserved);
  }
  Bytes Image1() const { return Bytes(image1.begin(), image1.begin() + kImageSize); }
  Bytes Image2() const { return Bytes(image2.begin(), image2.begin() + kImageSize); }
};

bool AllBytes(const std::vector<char>& v, size_t from, size_t to, uint8_t value) {
  for (size_t i = from; i < to; ++i)
    if (static_cast<uint8_t>(v[i]) != value) return false;
  return true;
}

std::string WorkDir(const std::string& name) {
  const char* base = std::getenv("BUNDLE_TEST_WORK");
  std::filesystem::path dir = std::filesystem::path(base ? base : ".") / name;
  std::filesystem::create_directories(dir);
  return dir.string();
}

// That the library exports this name and no other, Exports.Markweave checks
// against Markweave.exports; here, that the name is the function's.
TEST(CopyProtectorExport, DecoratedNameIsTheFunctionsItaniumName) {
  auto demangled = RunCommand(std::string("c++filt ") + kDecoratedName);
  ASSERT_EQ(demangled.exit_code, 0);
  EXPECT_EQ(demangled.output, std::string(kDemangledName) + "\n");
}

TEST(CopyProtectorExport, DlsymFindsTheDecoratedName) {
  void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, kDecoratedName), nullptr);
  // The plain name is not there: callers must not reach it through C linkage.
  EXPECT_EQ(dlsym(handle, "CopyProtectorMake"), nullptr);
  dlclose(handle);
}

TEST(CopyProtectorExport, FillsBothImagesAndClearsAux) {
  struct Case {
    const char* name;
    int a, b, t;
  };
  const Case cases[] = {
      {"lowest numbers", 0, 0, 0},
      {"highest numbers", 4, 49, 11},
      {"middle numbers", 2, 25, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call call(c.a, c.b, c.t);
    ASSERT_EQ(call.result, 0);
    EXPECT_EQ(call.length1, static_cast<int>(kImageSize));
    EXPECT_EQ(call.length2, static_cast<int>(kImageSize));
    EXPECT_EQ(call.auxLength, 0);
    EXPECT_TRUE(AllBytes(call.aux, 0, kAuxCleared, 0));
    // Only the sizes the interface names are written.
    EXPECT_TRUE(AllBytes(call.aux, kAuxCleared, kCallerAuxBuffer, kSentinel));
    EXPECT_TRUE(AllBytes(call.image1, kImageSize, kCallerImageBuffer, kSentinel));
    EXPECT_TRUE(AllBytes(call.image2, kImageSize, kCallerImageBuffer, kSentinel));
    const Bytes header = testing_support::FromHex(kHeaderHex);
    EXPECT_EQ(Bytes(call.image1.begin(), call.image1.begin() + 54), header);
    EXPECT_EQ(Bytes(call.image2.begin(), call.image2.begin() + 54), header);
    EXPECT_NE(call.Image1(), call.Image2());
  }
}

TEST(CopyProtectorExport, RefusesNumbersWithoutATableEntry) {
  struct Case {
    const char* name;
    int a, b, t;
  };
  const Case cases[] = {
      {"pattern below range", -1, 0, 0},
      {"pattern above range", 5, 0, 0},
      {"pattern far out", INT_MIN, 0, 0},
      {"pattern 2 below range", 0, -1, 0},
      {"pattern 2 above range", 0, 50, 0},
      {"pattern 2 far out", 0, INT_MAX, 0},
      {"texture above range", 0, 0, 12},
      {"texture with high bits above range", 0, 0, 0x7F00000C},
      {"texture minus one is 0xFFFFFF", 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call call(c.a, c.b, c.t);
    EXPECT_EQ(call.result, -1);
    EXPECT_EQ(call.length1, kLengthSentinel);
    EXPECT_EQ(call.length2, kLengthSentinel);
    EXPECT_EQ(call.auxLength, kLengthSentinel);
    EXPECT_TRUE(AllBytes(call.image1, 0, kCallerImageBuffer, kSentinel));
    EXPECT_TRUE(AllBytes(call.image2, 0, kCallerImageBuffer, kSentinel));
    EXPECT_TRUE(AllBytes(call.aux, 0, kCallerAuxBuffer, kSentinel));
  }
}

TEST(CopyProtectorExport, RefusesNullPointers) {
  MakeFn make = LoadMake();
  ASSERT_NE(make, nullptr);
  std::vector<char> i1(kImageSize), i2(kImageSize), aux(kAuxCleared);
  int l1 = kLengthSentinel, l2 = kLengthSentinel, la = kLengthSentinel;
  struct Case {
    const char* name;
    char *image1, *image2, *aux;
    int *length1, *length2, *auxLength;
  };
  const Case cases[] = {
      {"image 1", nullptr, i2.data(), aux.data(), &l1, &l2, &la},
      {"image 2", i1.data(), nullptr, aux.data(), &l1, &l2, &la},
      {"aux", i1.data(), i2.data(), nullptr, &l1, &l2, &la},
      {"length 1", i1.data(), i2.data(), aux.data(), nullptr, &l2, &la},
      {"length 2", i1.data(), i2.data(), aux.data(), &l1, nullptr, &la},
      {"aux length", i1.data(), i2.data(), aux.data(), &l1, &l2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(make(c.image1, c.image2, c.aux, c.length1, c.length2, c.auxLength, 0, 0, 0, 0), -1);
    EXPECT_EQ(l1, kLengthSentinel);
    EXPECT_EQ(l2, kLengthSentinel);
    EXPECT_EQ(la, kLengthSentinel);
  }
}

// Same arguments, same images; the reserved argument and the top byte of the
// texture number change nothing.
TEST(CopyProtectorExport, ImagesDependOnlyOnTheThreeNumbers) {
  const Call first(3, 17, 7);
  ASSERT_EQ(first.result, 0);
  struct Case {
    const char* name;
    int t, reserved;
  };
  const Case cases[] = {
      {"same call again", 7, 0},
      {"other reserved value", 7, -99},
      {"texture with a top byte", 0x5A000007, 0},
      {"texture with all top bits", static_cast<int>(0xFF000007u), 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Call again(3, 17, c.t, c.reserved);
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(again.Image1(), first.Image1());
    EXPECT_EQ(again.Image2(), first.Image2());
  }
  // And each number does change the images.
  EXPECT_NE(Call(2, 17, 7).Image1(), first.Image1());
  EXPECT_NE(Call(3, 16, 7).Image1(), first.Image1());
  EXPECT_NE(Call(3, 17, 6).Image2(), first.Image2());
}

void WritePair(const Call& call, const std::string& path1, const std::string& path2) {
  testing_support::WriteFile(path1, call.image1.data(), kImageSize);
  testing_support::WriteFile(path2, call.image2.data(), kImageSize);
}

// file(1) and ImageMagick read the images as we mean them: the size and
// depth, and every pixel, the bottom row stored first.
TEST(CopyProtectorExport, OutsideReadersAgreeOnTheImages) {
  const std::string dir = WorkDir("readers");
  const Call call(1, 8, 4);
  ASSERT_EQ(call.result, 0);
  const std::string p1 = dir + "/image1.bmp", p2 = dir + "/image2.bmp";
  WritePair(call, p1, p2);
  for (const std::string& path : {p1, p2}) {
    SCOPED_TRACE(path);
    auto file = RunCommand("file -b " + ShellQuote(path));
    ASSERT_EQ(file.exit_code, 0);
    EXPECT_EQ(file.output.rfind("PC bitmap, Windows 3.x format, 360 x 160 x 8", 0), 0u) << file.output;
    // ImageMagick decodes to grey bytes, top row first.
    auto raw = RunCommand("/usr/bin/convert " + ShellQuote(path) + " -depth 8 gray:-");
    ASSERT_EQ(raw.exit_code, 0);
    ASSERT_EQ(raw.output.size(), 360u * 160u);
    const Bytes image = testing_support::ReadFile(path);
    size_t differ = 0;
    for (size_t y = 0; y < 160; ++y)
      for (size_t x = 0; x < 360; ++x)
        if (static_cast<uint8_t>(raw.output[y * 360 + x]) != image[1078 + (159 - y) * 360 + x]) ++differ;
    EXPECT_EQ(differ, 0u);
  }
}

// Every pixel of a set of pairs that together use every dense pattern and
// every texture, checked by a separately written reader and rule set. The
// pairs stay in the build folder for a person to look at.
TEST(CopyProtectorExport, EveryPixelFollowsTheDrawingRules) {
  const std::string dir = WorkDir("pairs");
  std::string args = ShellQuote(markweave_testing::DumpTables(dir));
  struct Case {
    int a, b, t;
  };
  // Every dense pattern and texture, both ends of the sparse table and one
  // sparse pattern of each shape.
  const Case cases[] = {{0, 0, 0},  {1, 49, 1}, {2, 1, 2},  {3, 8, 3},   {4, 15, 4},  {0, 22, 5},
                        {1, 29, 6}, {2, 36, 7}, {3, 43, 8}, {4, 7, 9},   {0, 14, 10}, {1, 42, 11}};
  for (const Case& c : cases) {
    const Call call(c.a, c.b, c.t);
    ASSERT_EQ(call.result, 0);
    const std::string numbers = std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.t);
    const std::string stem = dir + "/a" + std::to_string(c.a) + "_b" + std::to_string(c.b) + "_t" +
                             std::to_string(c.t);
    WritePair(call, stem + "_1.bmp", stem + "_2.bmp");
    args += " " + ShellQuote(numbers + "," + stem + "_1.bmp," + stem + "_2.bmp");
  }
  auto check = RunCommand(markweave_testing::CheckCommand() + " " + args);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(check.output, "");
}

}  // namespace
