// The version resource of a library file: found as binutils find the
// section (objcopy dumps it, objcopy builds the 32- and 64-bit files), its
// values queried, and files that are no ELF image or are cut short refused.
#include "FileVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace ts = testing_support;
using ts::Bytes;
using ts::ShellQuote;

std::string PhoneLibrary() { return ts::BinDir() + "/libUbiKeyWin32.so"; }

// What objcopy finds in the section.
Bytes DumpedSection(const std::string& file) {
  const std::string out = ts::ScratchDir("dump") + "/section.bin";
  ts::Shell("objcopy -O binary --only-section=.rsrc_version " + ShellQuote(file) + " " + ShellQuote(out));
  return ts::ReadFile(out);
}

// An ELF object that objcopy makes with `text` as its version section.
std::string ObjectWith(const std::string& text, const std::string& format, const std::string& name) {
  const std::string dir = ts::ScratchDir("object-" + name);
  const std::string out = dir + "/" + name;
  if (text.empty()) {
    // objcopy makes no object of an empty file: an empty section is added
    // to one that has another.
    ts::WriteFile(dir + "/other.txt", "other");
    ts::WriteFile(dir + "/empty.txt", "");
    ts::Shell("cd " + ShellQuote(dir) + " && objcopy -I binary -O " + format +
              " --rename-section .data=.other other.txt other.o && objcopy --add-section .rsrc_version=empty.txt "
              "other.o " + ShellQuote(out));
    return out;
  }
  ts::WriteFile(dir + "/resource.txt", text);
  ts::Shell("cd " + ShellQuote(dir) + " && objcopy -I binary -O " + format +
            " --rename-section .data=.rsrc_version resource.txt " + ShellQuote(out));
  return out;
}

TEST(FileVersion, ReadsTheSectionBinutilsFind) {
  const std::string text =
      "\\StringFileInfo\\041204B0\\FileVersion=1, 2, 3, 4\n\\StringFileInfo\\040904E4\\FileVersion=9.9\n";
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"the phone library", PhoneLibrary()},
      {"a 64-bit object", ObjectWith(text, "elf64-x86-64", "wide.o")},
      {"a 32-bit object", ObjectWith(text, "elf32-i386", "narrow.o")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block;
    ASSERT_TRUE(version::GetFileVersionInfo(c.file, &block));
    EXPECT_EQ(block, DumpedSection(c.file));
  }
  std::vector<uint8_t> block;
  ASSERT_TRUE(version::GetFileVersionInfo(cases[2].file, &block));
  std::string value;
  ASSERT_TRUE(version::QueryValue(block.data(), block.size(), "\\StringFileInfo\\041204b0\\fileversion", &value));
  EXPECT_EQ(value, "1, 2, 3, 4");
  ASSERT_TRUE(version::QueryValue(block.data(), block.size(), "\\StringFileInfo\\040904E4\\FileVersion", &value));
  EXPECT_EQ(value, "9.9");
  EXPECT_FALSE(version::QueryValue(block.data(), block.size(), "\\StringFileInfo\\041204E4\\FileVersion", &value));
  EXPECT_FALSE(version::QueryValue(block.data(), block.size(), "\\StringFileInfo", &value));
}

TEST(FileVersion, FilesWithoutAResource) {
  const std::string dir = ts::ScratchDir("none");
  const Bytes library = ts::ReadFile(PhoneLibrary());
  size_t offset = 0, length = 0;
  ASSERT_TRUE(version::FindElfSection(library.data(), library.size(), ".rsrc_version", &offset, &length));
  ts::WriteFile(dir + "/text.so", "not a library\n");
  // Cut inside the section, and cut before the section header table at the
  // end of the file: both lose the table.
  ts::WriteFile(dir + "/cut_in_section.so", library.data(), offset + length / 2);
  ts::WriteFile(dir + "/cut_before_table.so", library.data(), library.size() - 100);
  ts::Shell("objcopy --remove-section=.rsrc_version " + ShellQuote(PhoneLibrary()) + " " +
            ShellQuote(dir + "/removed.so"));
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"no such file", dir + "/missing.so"},
      {"a folder", dir},
      {"a text", dir + "/text.so"},
      {"cut inside the section", dir + "/cut_in_section.so"},
      {"cut before the section table", dir + "/cut_before_table.so"},
      {"the section removed", dir + "/removed.so"},
      {"an empty section", ObjectWith("", "elf64-x86-64", "empty.o")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block = {1, 2, 3};
    EXPECT_FALSE(version::GetFileVersionInfo(c.file, &block));
    EXPECT_EQ(block, (std::vector<uint8_t>{1, 2, 3}));
  }
}

// Section offsets and sizes that point past the image are refused, however
// the header table is changed.
TEST(FileVersion, HeadersPointingOutsideTheImage) {
  Bytes image = ts::ReadFile(ObjectWith("\\A=1\n", "elf64-x86-64", "small.o"));
  size_t offset = 0, length = 0;
  ASSERT_TRUE(version::FindElfSection(image.data(), image.size(), ".rsrc_version", &offset, &length));
  auto u64 = [&](size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(image[at + i]) << (8 * i);
    return v;
  };
  const size_t table = static_cast<size_t>(u64(0x28));
  const size_t count = image[0x3C] | (image[0x3D] << 8);
  for (size_t i = 0; i < count; ++i) {
    for (const size_t field : {0x18, 0x20}) {   // each section's offset, then its size
      SCOPED_TRACE("section " + std::to_string(i) + " field " + std::to_string(field));
      Bytes bad = image;
      for (int b = 0; b < 8; ++b) bad[table + 0x40 * i + field + b] = 0xFF;
      size_t o = 0, l = 0;
      if (version::FindElfSection(bad.data(), bad.size(), ".rsrc_version", &o, &l)) {
        EXPECT_LE(o, bad.size());
        EXPECT_LE(l, bad.size() - o);
      }
    }
  }
  Bytes huge_table = image;
  for (int b = 0; b < 8; ++b) huge_table[0x28 + b] = 0xFF;
  EXPECT_FALSE(version::FindElfSection(huge_table.data(), huge_table.size(), ".rsrc_version", &offset, &length));
}

}  // namespace
