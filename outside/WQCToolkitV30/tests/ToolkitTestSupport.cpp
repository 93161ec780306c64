/*
 * Test helpers for the toolkit's C API. Fixture paths are built from environment variables, and
 * BINSTRs and toolkit handles are wrapped so they are released when they leave scope. TraceFile
 * points the toolkit's trace output at a fresh file and reads it back, and ScopedZone swaps TZ for
 * the life of a test.
 */
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace toolkit_testing {
namespace {

// An unset variable records a nonfatal failure but still returns "/" plus relative, so the test
// goes on with a path from the root.
std::string FromEnv(const char* name, const std::string& relative) {
  const char* dir = std::getenv(name);
  EXPECT_NE(dir, nullptr) << name << " is not set";
  return std::string(dir ? dir : "") + "/" + relative;
}

}  // namespace

std::string PkiPath(const std::string& relative) { return FromEnv("PKI_FIXTURES", relative); }
std::string StampPath(const std::string& relative) { return FromEnv("STAMP_FIXTURES", relative); }
std::string ToolkitPath(const std::string& relative) { return FromEnv("TOOLKIT_FIXTURES", relative); }

Bytes ReadPath(const std::string& path) {
  EXPECT_TRUE(std::filesystem::exists(path)) << path << " is missing";
  return testing_support::ReadFile(path);
}

Bin::Bin() { EXPECT_EQ(WQTK_BINSTR_Create(&str_), 0); }

// Delegating first means str_ is already created before SetData fills it.
Bin::Bin(const Bytes& bytes) : Bin() {
  EXPECT_EQ(WQTK_BINSTR_SetData(&str_, bytes.data(), static_cast<int>(bytes.size())), 0);
}

Bin::Bin(const std::string& text) : Bin() {
  EXPECT_EQ(WQTK_BINSTR_SetData(&str_, reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size())),
            0);
}

Bin::~Bin() { WQTK_BINSTR_Delete(&str_); }

Bytes Bin::bytes() const {
  // A null or non-positive length gives an empty vector.
  if (!str_.pData || str_.nLen <= 0) return {};
  return Bytes(str_.pData, str_.pData + str_.nLen);
}

std::string Bin::text() const {
  const Bytes b = bytes();
  return std::string(b.begin(), b.end());
}

Handle::Handle(const char* confFile) { init_ = WQTK_API_Init(&handle_, confFile); }

Handle::~Handle() {
  if (handle_) WQTK_API_Finish(&handle_);
}

int Handle::Trust(const std::string& path) {
  // The certificate's BINSTR is released when Trust returns.
  Bin cert(ReadPath(path));
  return WQTK_CERT_AddTrustedCert(handle_, cert.get());
}

TraceFile::TraceFile() {
  // The atomic counter gives each TraceFile its own scratch folder, such as trace0 and then
  // trace1.
  static std::atomic<int> serial{0};
  path_ = testing_support::ScratchDir("trace" + std::to_string(serial++)) + "/calls.txt";
  setenv("WQTK_TRACE", path_.c_str(), 1);
}

TraceFile::~TraceFile() { unsetenv("WQTK_TRACE"); }

std::vector<std::string> TraceFile::Take() {
  std::vector<std::string> lines;
  // With no file yet, the result is empty; removing the file makes the next Take return only later
  // lines.
  if (std::filesystem::exists(path_)) {
    const Bytes b = testing_support::ReadFile(path_);
    std::istringstream in(std::string(b.begin(), b.end()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path_);
  }
  return lines;
}

std::string PointerText(const void* p) {
  if (!p) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return buf;
}

std::string ErrorText(int code) {
  // Zeroed, so the text stays terminated even if nothing is written.
  char buf[2048] = {};
  EXPECT_EQ(WQTK_API_GetErrInfo(code, sizeof buf, buf), 0);
  return buf;
}

ScopedZone::ScopedZone(const char* zone) {
  if (const char* old = std::getenv("TZ")) {
    had_ = true;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    old_ = old;
  }
  setenv("TZ", zone, 1);
  tzset();
}

ScopedZone::~ScopedZone() {
  // had_ tells an unset TZ apart from one set to empty text.
  if (had_) {
    setenv("TZ", old_.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace toolkit_testing
