/*
 * Finds the phone library, compares its file version with a required version text, and opens the
 * phone page in a fixed browser window. IsPhoneLibraryCurrent takes the first absolute picker
 * folder holding the library, queries its FileVersion string in the user's language, and hands it
 * to CompareVersionTexts, which splits both texts into numbers and compares them one by one.
 */
#include "PhoneWindow.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "BrowserWindow.h"
#include "CUbiKeyStore.h"
#include "FileVersion.h"
#include "SysInfo.h"
#include "internal/LibraryLoad.h"

namespace certpick {
namespace {

constexpr uint16_t kUnicode = 1200;
constexpr uint16_t kWesternEuropean = 1252;

// The numbers of a version text, each without its leading zeros; false for
// a text that is not numbers separated by "." or ",".
bool Split(const std::string& text, std::vector<std::string>* parts) {
  parts->clear();
  std::string current;
  bool digits = false;
  for (const char c : text) {
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      // Leading zeros are dropped, so "007" is kept as "7" and "0" as an empty text, which
      // compares equal to a missing number.
      if (!(current.empty() && c == '0')) current.push_back(c);
      digits = true;
    } else if (c == '.' || c == ',') {
      // A separator with no digit before it fails, so "1..2" and ".5" are rejected, and the check
      // after the loop rejects a trailing one.
      if (!digits) return false;
      parts->push_back(current);
      current.clear();
      digits = false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  parts->push_back(current);
  return true;
}

// The number text without leading zeros compares by length, then digit by digit.
int CompareNumbers(const std::string& a, const std::string& b) {
  // Without leading zeros the longer text is the larger number: "10" against "9" gives 1 before
  // any digit is compared.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The phone library's file, by absolute path where the phone store loads it from.
std::string PhoneLibraryPath() {
  for (const std::string& folder : PickerLibraryFolders()) {
    if (folder.empty() || folder[0] != '/') continue;
    const std::string path = folder + "/" + CUbiKeyStore::kLibraryName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

}  // namespace

bool CompareVersionTexts(const std::string& a, const std::string& b, int* order) {
  std::vector<std::string> pa, pb;
  if (!order || !Split(a, &pa) || !Split(b, &pb)) return false;
  const size_t n = pa.size() > pb.size() ? pa.size() : pb.size();
  for (size_t i = 0; i < n; ++i) {
    // A side that has run out compares as an empty text, that is 0, so "1.2" and "1.2.0" are
    // equal.
    const int c = CompareNumbers(i < pa.size() ? pa[i] : "", i < pb.size() ? pb[i] : "");
    if (c != 0) {
      *order = c;
      return true;
    }
  }
  *order = 0;
  return true;
}

int IsPhoneLibraryCurrent(const char* required) {
  if (!required) return 0;
  const std::string path = PhoneLibraryPath();
  std::vector<uint8_t> block;
  if (path.empty() || !version::GetFileVersionInfo(path, &block)) return 0;
  const uint16_t language = GetUserDefaultLangID();
  std::string value;
  bool found = false;
  // The Unicode code page is tried before the Western European one, both in the user's language
  // only; the first hit wins.
  for (const uint16_t code_page : {kUnicode, kWesternEuropean}) {
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\%s", language, code_page, "FileVersion");
    if (version::QueryValue(block.data(), block.size(), query, &value)) {
      found = true;
      break;
    }
  }
  int order = 0;
  return found && CompareVersionTexts(value, required, &order) && order >= 0 ? 1 : 0;
}

void OpenPhoneWindow(const char* address, int width, int height) {
  if (!address) return;
  browser::WindowRequest request;
  request.url = address;
  request.left = 0;
  request.top = 0;
  // The frame sizes are added so that width and height describe the client area.
  request.width = width + browser::kFrameWidth;
  request.height = height + browser::kFrameHeight;
  request.resizable = false;
  request.tool_bar = false;
  request.status_bar = false;
  request.address_bar = false;
  request.menu_bar = false;
  request.top_most = true;
  request.new_window = true;
  request.target_frame = "_top";
  browser::OpenWindow(request);
}

}  // namespace certpick
