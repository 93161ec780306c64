// A library's version resource, as GetFileVersionInfo and VerQueryValue
// give it on Windows.
//
// A library of this bundle carries its resource in an ELF section named
// ".rsrc_version" (kSectionName): lines "<query>=<value>", separated by
// "\n", where the query is the path VerQueryValue takes, such as
// "\StringFileInfo\041204B0\FileVersion" (language 0412, code page 1200).
// VERSION_RESOURCE(...) below puts such a block into a library. The file is
// read as data, never loaded: reading the version runs none of its code.
//
// Only little-endian ELF files of 32 or 64 bits are read; every offset and
// size of the file is checked against the file before it is used, and a file
// that is not such an ELF file, or has no section of that name, has no
// resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace version {

constexpr const char* kSectionName = ".rsrc_version";
// The largest file and the largest resource read.
constexpr size_t kMaxFileSize = size_t{256} << 20;
constexpr size_t kMaxResourceSize = 64 * 1024;

// The resource of the library at `host_path`: true with its bytes, false
// when the file cannot be read or carries none (an empty section counts as
// none).
bool GetFileVersionInfo(const std::string& host_path, std::vector<uint8_t>* block);

// The bytes of the section named `name` in an ELF image held in memory:
// true with their offset and size inside `image`.
bool FindElfSection(const uint8_t* image, size_t size, std::string_view name, size_t* offset, size_t* length);

// The value of `query` in a resource block (queries compare without regard
// to letter case, as Windows' do): true with the value.
bool QueryValue(const uint8_t* block, size_t size, std::string_view query, std::string* value);

}  // namespace version

// Gives the library it is compiled into a version resource: a string
// literal of "<query>=<value>\n" lines.
#define VERSION_RESOURCE(text)                                                           \
  extern "C" __attribute__((section(".rsrc_version"), used, visibility("hidden")))       \
  const char bundle_version_resource[] = text
