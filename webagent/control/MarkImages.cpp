// Supported printers and the anti-copy mark images made for them.
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "ControlErrors.h"
#include "Cp949.h"
#include "CopyProtector.h"
#include "Markweave1200.h"
#include "PrinterList.h"
#include "CWebAgentCtrl.h"
#include "internal/ArgText.h"

namespace {

// The buffers the makers write into: room for their images with some to
// spare, and for the auxiliary data they clear.
constexpr size_t kImageBuffer = 65535;
constexpr size_t kImageBuffer1200 = 922678;
constexpr size_t kAuxBuffer = 2048;

// The numbers Markweave has tables for; it trusts its caller to keep to them.
constexpr int kDotPatterns = 5;
constexpr int kDotPatterns2 = 50;
constexpr int kTextures = 12;
constexpr int kTextureNumberBits = 0xFFFFFF;

// The resolutions the 1200-dpi maker knows; any other is passed as 0.
bool KnownResolution(int dpi) { return dpi == 600 || dpi == 900 || dpi == 1200; }

// The value of one number as atoi reads it, kept within int.
int ReadNumber(const std::string& token) {
  const long v = std::strtol(token.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The first five numbers of a parameter text, separated by "," (empty
// fields between separators do not count); the missing ones are 0.
std::array<int, 5> ReadParameters(const std::string& text) {
  std::array<int, 5> values{};
  size_t count = 0, start = 0;
  while (start <= text.size() && count < values.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) values[count++] = ReadNumber(text.substr(start, end - start));
    start = end + 1;
  }
  return values;
}

bool MarkweaveNumbersValid(const std::array<int, 5>& p) {
  const int texture = p[2] & kTextureNumberBits;
  return p[0] >= 0 && p[0] < kDotPatterns && p[1] >= 0 && p[1] < kDotPatterns2 && texture >= 0 &&
         texture < kTextures;
}

std::unique_ptr<uint8_t[]> ZeroedBlock(size_t size) { return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]()); }

char* Chars(uint8_t* p) { return reinterpret_cast<char*>(p); }

}  // namespace

int CWebAgentCtrl::LookUpPrinter(const std::string& list_path, const char* os_key, const std::string& lowered_driver,
                                 std::string* value) {
  ListLookup lookup = FindPrinterEntry(list_path, os_key, lowered_driver);
  switch (lookup.answer) {
    case ListAnswer::kFound:
      *value = std::move(lookup.value);
      return 1;
    case ListAnswer::kNotFound:
      return 0;
    case ListAnswer::kError:
      break;
  }
  Fail(lookup.error);
  return -1;
}

int32_t CWebAgentCtrl::IsSupportPrinter(BSTR list_path, BSTR driver) {
  const std::string prefix = CText(list_path).value_or("");
  const std::string lowered = cp949::MakeLower(CText(driver).value_or(""));
  const bool nt5 = ListsForNtFive();
  std::string value;
  int found = LookUpPrinter(PrinterListPath(prefix, nt5 ? kPrinterListXp : kPrinterList98), nt5 ? kOsKeyXp : kOsKey98,
                            lowered, &value);
  if (found == 0 && nt5) found = LookUpPrinter(PrinterListPath(prefix, kPrinterList1200), kOsKeyXp, lowered, &value);
  if (found < 0) return -2;
  return found == 1 ? 0 : 1;
}

int32_t CWebAgentCtrl::Find1200Printer(std::string_view driver) {
  const size_t stop = driver.find('\0');
  const std::string lowered = cp949::MakeLower(driver.substr(0, stop));
  // Older systems have no 1200-dpi list.
  if (!ListsForNtFive()) {
    Fail(ctl_err::kFileMissing);
    return -2;
  }
  std::string value;
  const int found = LookUpPrinter(ControlFolder() + "\\" + kPrinterList1200, kOsKeyXp, lowered, &value);
  return found < 0 ? -2 : found;
}

bool CWebAgentCtrl::HandOutMarks(const uint8_t* const images[3], const int lengths[3], const size_t capacities[3],
                                 VARIANT* const targets[3]) {
  std::array<ScopedVariant, 3> made;
  for (size_t i = 0; i < 3; ++i) {
    if (!targets[i]) continue;
    // A length the maker reports beyond its buffer is not ours to copy.
    if (lengths[i] < 0 || static_cast<size_t>(lengths[i]) > capacities[i]) {
      Fail(ctl_err::kMarkFailed);
      return false;
    }
    made[i].v = MakeBytesVariant(images[i], static_cast<size_t>(lengths[i]));
    if (made[i].v.vt == VT_EMPTY) {
      Fail(ctl_err::kMarkFailed);
      return false;
    }
  }
  // Every array exists: now the page's VARIANTs are released and filled.
  for (size_t i = 0; i < 3; ++i) {
    if (!targets[i]) continue;
    VariantClear(targets[i]);
    *targets[i] = made[i].v;
    VariantInit(&made[i].v);
  }
  return true;
}

int32_t CWebAgentCtrl::CreateCopyProtectionMark(BSTR list_path, BSTR driver, VARIANT* mark1, VARIANT* mark2,
                                                VARIANT* mark3) {
  const std::string prefix = CText(list_path).value_or("");
  const std::string lowered = cp949::MakeLower(CText(driver).value_or(""));
  VARIANT* const targets[3] = {mark1, mark2, mark3};
  std::array<uint8_t, kAuxBuffer> aux{};
  int lengths[3] = {0, 0, 0};
  std::string value;

  // A printer set to 1200 dpi gets the 1200-dpi pictures when it is listed for them.
  if (mode1200_) {
    const int found = LookUpPrinter(PrinterListPath(prefix, kPrinterList1200), kOsKeyXp, lowered, &value);
    if (found < 0) return -2;
    if (found == 1) {
      const std::array<int, 5> p = ReadParameters(value);
      const int resolution = KnownResolution(p[4]) ? p[4] : 0;
      const auto image1 = ZeroedBlock(kImageBuffer1200);
      const auto image2 = ZeroedBlock(kImageBuffer1200);
      if (!image1 || !image2) return Fail(ctl_err::kMarkFailed);
      if (CopyProtectorMake2(Chars(image1.get()), Chars(image2.get()), Chars(aux.data()), &lengths[0], &lengths[1],
                             &lengths[2], p[0], p[1], p[2], p[3], resolution) == -1)
        return Fail(ctl_err::kMarkFailed);
      const uint8_t* const images[3] = {image1.get(), image2.get(), aux.data()};
      const size_t capacities[3] = {kImageBuffer1200, kImageBuffer1200, kAuxBuffer};
      return HandOutMarks(images, lengths, capacities, targets) ? 0 : -1;
    }
  }

  const bool nt5 = ListsForNtFive();
  const int found = LookUpPrinter(PrinterListPath(prefix, nt5 ? kPrinterListXp : kPrinterList98),
                                  nt5 ? kOsKeyXp : kOsKey98, lowered, &value);
  if (found < 0) return -1;
  if (found == 0) return Fail(ctl_err::kPrinterNotListed);
  const std::array<int, 5> p = ReadParameters(value);
  if (!MarkweaveNumbersValid(p)) return Fail(ctl_err::kMarkFailed);
  std::vector<uint8_t> image1(kImageBuffer), image2(kImageBuffer);
  if (CopyProtectorMake(Chars(image1.data()), Chars(image2.data()), Chars(aux.data()), &lengths[0], &lengths[1],
                        &lengths[2], p[0], p[1], p[2], p[3]) == -1)
    return Fail(ctl_err::kMarkFailed);
  const uint8_t* const images[3] = {image1.data(), image2.data(), aux.data()};
  const size_t capacities[3] = {kImageBuffer, kImageBuffer, kAuxBuffer};
  return HandOutMarks(images, lengths, capacities, targets) ? 0 : -1;
}
