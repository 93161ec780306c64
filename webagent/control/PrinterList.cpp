#include "PrinterList.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ControlErrors.h"
#include "Cp949.h"
#include "FileUtil.h"
#include "HostFile.h"
#include "SecureWipe.h"
#include "SysInfo.h"
#include "WinPath.h"
#include "CXmlReader.h"
#include "internal/SelectionCache.h"

namespace {

constexpr size_t kPathArgumentMax = 260;

// The keywords of a co text, as strtok on "$" gives them: empty ones between
// adjacent separators do not count.
std::vector<std::string_view> Keywords(std::string_view co) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= co.size()) {
    size_t end = co.find('$', start);
    if (end == std::string_view::npos) end = co.size();
    if (end > start) out.push_back(co.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool AnyKeywordOccurs(std::string_view co, std::string_view lowered_driver) {
  for (std::string_view k : Keywords(co))
    // A keyword never matches the second byte of a Korean character.
    if (cp949::Contains(lowered_driver, k)) return true;
  return false;
}

// The co of the next element of that name at the current level; empty when
// there is none (the position then stays where it was, which no later step
// reads).
std::string NextCo(CXmlReader& reader, const char* tag) {
  return reader.FindElement(tag) ? reader.GetAttribute("co") : std::string();
}

ListLookup Found(std::string value) { return {ListAnswer::kFound, std::move(value), 0}; }
ListLookup NotFound() { return {ListAnswer::kNotFound, {}, 0}; }
ListLookup Error(int32_t code) { return {ListAnswer::kError, {}, code}; }

// The lookup over a parsed list, positioned at the document level.
ListLookup Walk(CXmlReader& reader, std::string_view os_key, std::string_view driver) {
  const std::string key(os_key);
  if (!reader.FindElement("xml") || !reader.Enter()) return Error(ctl_err::kPrinterListFormat);
  for (std::string vendor = NextCo(reader, "p"); !vendor.empty(); vendor = NextCo(reader, "p")) {
    if (!AnyKeywordOccurs(vendor, driver)) continue;
    // The first vendor group that matches decides.
    if (!reader.Enter()) return NotFound();
    for (std::string model = NextCo(reader, "n"); !model.empty(); model = NextCo(reader, "n")) {
      if (!AnyKeywordOccurs(model, driver)) continue;
      std::string value = reader.GetAttribute(key.c_str());
      if (!value.empty()) return Found(std::move(value));
      // No value of its own: the first matching sub-model answers, even
      // without a value.
      if (!reader.Enter()) return NotFound();
      for (std::string sub = NextCo(reader, "n"); !sub.empty(); sub = NextCo(reader, "n"))
        if (AnyKeywordOccurs(sub, driver)) return Found(reader.GetAttribute(key.c_str()));
      return NotFound();
    }
    return NotFound();
  }
  return NotFound();
}

}  // namespace

namespace {

// Opens a list file's bytes and hands its parsed text to `use`; the opened
// text is wiped afterwards.
template <class Use>
ListLookup WithParsedList(const unsigned char* file_bytes, int length, Use use) {
  char* content = nullptr;
  int content_length = 0;
  if (!file_bytes || length < 0 || !GetCacheEntry(file_bytes, length, &content, &content_length))
    return Error(ctl_err::kPrinterListOpen);
  if (content_length <= 0) {
    std::free(content);
    return Error(ctl_err::kPrinterListOpen);
  }
  const size_t text_length = strnlen(content, static_cast<size_t>(content_length));
  CXmlReader reader;
  ListLookup result;
  if (!reader.Parse(std::string_view(content, text_length)))
    result = Error(ctl_err::kPrinterListFormat);
  else
    result = use(reader);
  SecureWipe(content, static_cast<size_t>(content_length));
  std::free(content);
  return result;
}

}  // namespace

ListLookup FindPrinterEntryIn(const unsigned char* file_bytes, int length, std::string_view os_key,
                              std::string_view lowered_driver) {
  return WithParsedList(file_bytes, length,
                        [&](CXmlReader& reader) { return Walk(reader, os_key, lowered_driver); });
}

int32_t CheckPrinterListFile(const std::string& host_path) {
  std::vector<uint8_t> bytes;
  if (hostfile::ReadRegularFile(host_path, bytes) != hostfile::ReadStatus::kOk || bytes.size() > INT_MAX)
    return ctl_err::kFileMissing;
  const ListLookup checked = WithParsedList(bytes.data(), static_cast<int>(bytes.size()), [](CXmlReader& reader) {
    // A lookup of a name no keyword can match walks the whole list.
    return Walk(reader, kOsKeyXp, std::string_view());
  });
  return checked.answer == ListAnswer::kError ? checked.error : 0;
}

ListLookup FindPrinterEntry(const std::string& list_path, std::string_view os_key,
                            std::string_view lowered_driver) {
  unsigned char* bytes = nullptr;
  int length = 0;
  if (list_path.empty() || ReadWholeFile(list_path.c_str(), &bytes, &length, kFileModeRead | kFileTypeBinary) != 0)
    return Error(ctl_err::kFileMissing);
  ListLookup result = FindPrinterEntryIn(bytes, length, os_key, lowered_driver);
  std::free(bytes);
  return result;
}

std::string PrinterListPath(std::string_view prefix, const char* file_name) {
  const size_t stop = prefix.find('\0');
  if (stop != std::string_view::npos) prefix = prefix.substr(0, stop);
  if (prefix.empty() || prefix.size() > kPathArgumentMax) return ControlFolder() + "\\" + file_name;
  return std::string(prefix) + file_name;
}

bool ListsForNtFive() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return false;
  return info.dwMajorVersion >= 5;
}
