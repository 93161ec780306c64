// Barcode issuing: the control builds the profile and the payload item and
// has Codemint issue the pages.
#include "HexDigits.h"
#include "BarcodeIssue.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "ByteIO.h"
#include "Codemint.h"
#include "ControlErrors.h"
#include "Cp949.h"
#include "FreshPages.h"
#include "ProfileResources.h"
#include "SecureWipe.h"
#include "CWebAgentCtrl.h"
#include "internal/ArgText.h"
#include "internal/CryptoCore.h"
#include "internal/Drain.h"

namespace {

constexpr size_t kResultPathMax = 260;
constexpr char kSuccess[] = "OK$";

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

int32_t OrDefault(int32_t value, int32_t fallback) { return value <= 0 ? fallback : value; }

std::string PageElement(std::string_view name, const BarcodePageOptions& o) {
  const bool upright = o.vertical == 1;
  char sizes[256];
  std::snprintf(sizes, sizeof sizes,
                "\" width=\"%ld\" height=\"%ld\">\r\n\t<MatrixSize width=\"%ld\"  minheight=\"%ld\" maxheight=\"%ld\" "
                "/>\r\n</Page>\r\n",
                static_cast<long>(OrDefault(o.page_width, upright ? 10200 : 15030)),
                static_cast<long>(OrDefault(o.page_height, upright ? 15030 : 10200)),
                static_cast<long>(OrDefault(o.matrix_size, 1200)), static_cast<long>(OrDefault(o.min_height, 0)),
                static_cast<long>(OrDefault(o.max_height, 0)));
  return "<Page name=\"" + XmlEscaped(name) + sizes;
}

}  // namespace

std::vector<std::string_view> SplitPageNames(std::string_view page_names) {
  std::vector<std::string_view> names;
  for (size_t end; (end = page_names.find('$')) != std::string_view::npos;) {
    names.push_back(page_names.substr(0, end));
    page_names.remove_prefix(end + 1);
  }
  return names;
}

std::string BuildBarcodeProfile(std::string_view doc_name, std::string_view page_names,
                                const BarcodePageOptions& options) {
  std::string pages;
  for (std::string_view name : SplitPageNames(page_names)) pages += PageElement(name, options);
  pages += "</Doc>";
  return std::string(LoadHtmlResource(kProfileHeadResource)) + "\r\n<Doc name=\"" + XmlEscaped(doc_name) + "\">\r\n" +
         pages + "\r\n\r\n" + LoadHtmlResource(kProfileModulesResource);
}

std::vector<uint8_t> BuildPayloadItem(std::string_view doc_type, const std::vector<uint8_t>& data) {
  const std::string upper = cp949::MakeUpper(doc_type);
  uint8_t kind = 0;
  if (cp949::Contains(upper, "SIMG%$"))
    kind = 0xA5;
  else if (cp949::Contains(upper, "SPDF%$"))
    kind = 0xA3;
  else if (cp949::Contains(upper, "GSXML%$"))
    kind = 0xA4;
  else if (cp949::Contains(upper, "STXT%$"))
    kind = 0xA6;
  std::vector<uint8_t> item(data.size() + 7, 0);
  byteio::Writer w(item.data(), item.size());
  w.U8(kind);
  w.U8(kind ? 0x11 : 0);
  w.U32(static_cast<uint32_t>(data.size()));
  w.Bytes(data.data(), data.size());
  return item;
}

std::optional<FailureReply> ParseFailureReply(std::string_view reply) {
  // Read from both ends: the status before the first "$", the code between
  // the last two, the text everything between.
  const size_t first = reply.find('$');
  if (first == std::string_view::npos || reply.empty() || reply.back() != '$') return std::nullopt;
  const std::string_view body = reply.substr(0, reply.size() - 1);
  const size_t before_code = body.rfind('$');
  if (before_code == std::string_view::npos || before_code <= first) return std::nullopt;
  const std::string_view code = body.substr(before_code + 1);
  if (code.size() != 10 || code[0] != '0' || (code[1] != 'X' && code[1] != 'x')) return std::nullopt;
  uint64_t digits = 0;
  if (!hexdigits::Number(code.substr(2), &digits)) return std::nullopt;
  FailureReply out;
  // The code is the value of the last four digits.
  out.code = static_cast<int32_t>(digits & 0xFFFF);
  out.text.assign(reply.substr(first + 1, before_code - first - 1));
  return out;
}

// The control's methods ------------------------------------------------------

int32_t CWebAgentCtrl::SetCreateBarcodeOption(int32_t matrix_size, int32_t page_width, int32_t page_height,
                                              int32_t vertical) {
  // Refused here, where the page sets it, rather than after the library has
  // loaded a profile and compressed the document.
  if (matrix_size > kBarcodeMatrixMax) return Fail(ctl_err::kBarcodeOption);
  matrix_size_ = matrix_size;
  page_width_ = page_width;
  page_height_ = page_height;
  vertical_ = vertical;
  return 0;
}

int32_t CWebAgentCtrl::SetBarcodeHeight(int32_t min_height, int32_t max_height) {
  min_height_ = min_height;
  max_height_ = max_height;
  return 0;
}

namespace {

// The first refusal a barcode request earns before anything is loaded, or 0.
int32_t BarcodeRequestRefusal(int32_t out_type, const std::string& serial, const std::string& name,
                              const std::string& pages, const std::string& type, size_t data_size,
                              const std::string& result_path) {
  if (serial.empty() || name.empty() || pages.empty() || pages.back() != '$' || type.empty())
    return ctl_err::kBadArgument;
  // Names the control's fields cannot hold are refused rather than cut: a
  // cut name would no longer be the one the library is asked to issue.
  if (name.size() > kBarcodeNameMax || pages.size() > kBarcodePageListMax) return ctl_err::kBadArgument;
  for (std::string_view page : SplitPageNames(pages))
    if (page.size() > kBarcodeNameMax) return ctl_err::kBadArgument;
  if (data_size == 0) return ctl_err::kNoInput;
  if (data_size > static_cast<size_t>(INT_MAX) - 7) return ctl_err::kBadArgument;
  if (out_type == kOutFile) {
    if (result_path.size() > kResultPathMax) return ctl_err::kBadArgument;
    if (result_path.empty()) return ctl_err::kNoResultPath;
  }
  return 0;
}

}  // namespace

int32_t CWebAgentCtrl::ExecCreateBarcode(int32_t out_type, BSTR doc_serial, BSTR doc_name, BSTR page_names,
                                         BSTR doc_type) {
  const std::string serial = CText(doc_serial).value_or("");
  const std::string name = CText(doc_name).value_or("");
  const std::string pages = CText(page_names).value_or("");
  const std::string type = CText(doc_type).value_or("");
  if (const int32_t refusal =
          BarcodeRequestRefusal(out_type, serial, name, pages, type, barcode_data_.size(), barcode_result_path_))
    return Fail(refusal);
  // The output type goes with the result it describes (StoreBarcodeResult):
  // a failed issue leaves an earlier result with its own type.
  doc_name_ = name;
  page_names_ = pages;
  if (LoadBarcodeProfile() != 0) return -1;
  if (out_type != kOutBase64 && out_type != kOutBytes && out_type != kOutFile) {
    FreeProfile();
    return 0;
  }

  std::vector<uint8_t> item = BuildPayloadItem(type, barcode_data_);
  unsigned char* out = nullptr;
  int out_length = 0;
  const char* issued = CreateMatrix2Bin(serial.c_str(), name.c_str(), pages.c_str(), out_type == kOutFile ? 1 : 0,
                                        &out, &out_length, out_type == kOutFile ? barcode_result_path_.c_str() : nullptr,
                                        0, nullptr, item.data(), static_cast<int>(item.size() - 1));
  // The reply lives in the library's buffer only until its next call.
  const std::string reply = issued ? issued : "";
  SecureWipe(item.data(), item.size());
  ControlBuffer().swap(item);
  // The library's block is read once, straight into the result, and goes
  // back to the library whatever happens.
  const std::unique_ptr<unsigned char*, void (*)(unsigned char**)> release(
      &out, [](unsigned char** block) { FreeCreateMatrix2Bin(reinterpret_cast<void**>(block)); });
  const size_t out_size = out && out_length > 0 ? static_cast<size_t>(out_length) : 0;
  return TakeBarcodePages(out_type, reply, out, out_size);
}

int32_t CWebAgentCtrl::LoadBarcodeProfile() {
  BarcodePageOptions options;
  options.page_width = page_width_;
  options.page_height = page_height_;
  options.matrix_size = matrix_size_;
  options.vertical = vertical_;
  options.min_height = min_height_;
  options.max_height = max_height_;
  const std::string profile = BuildBarcodeProfile(doc_name_, page_names_, options);
  const char* loaded = LoadProfileData(profile.c_str());
  const std::string load_reply = loaded ? loaded : "";
  if (load_reply != kSuccess) {
    SetErrCode(ctl_err::kProfileRefused);
    SetErrText(load_reply);
    return -1;
  }
  return 0;
}

int32_t CWebAgentCtrl::TakeBarcodePages(int32_t out_type, const std::string& reply, unsigned char* out,
                                        size_t out_size) {
  // Success is the reply's prefix, not "OK$" anywhere in a failure's text.
  if (reply.compare(0, 3, kSuccess) != 0) {
    const auto failure = ParseFailureReply(reply);
    if (!failure) {
      SetErrCode(ctl_err::kProfileRefused);
      SetErrText(reply);
      return -1;
    }
    SetErrCode(failure->code);
    SetErrText(failure->text);
    return -1;
  }
  ControlBuffer result;
  if (out_type == kOutFile) {
    result.assign(barcode_result_path_.begin(), barcode_result_path_.end());
  } else if (out_size == 0) {
    // A success without the pages it reports is no result to hand out.
    SetErrCode(ctl_err::kProfileRefused);
    SetErrText(reply);
    return -1;
  } else if (out_type == kOutBytes) {
    freshpages::Reserve(result, out_size);
    drain::ReadOnce(out, out_size, [&](size_t, const uint8_t* bytes, size_t n) {
      result.insert(result.end(), bytes, bytes + n);
      return true;
    });
  } else {
    if (!crypto_core::CanEncodeBase64(out_size)) return FailFromCore();
    freshpages::Reserve(result, crypto_core::Base64Length(out_size));
    if (!drain::ReadOnce(out, out_size, [&](size_t, const uint8_t* bytes, size_t n) {
          return crypto_core::AppendBase64(bytes, n, &result);
        }))
      return FailFromCore();
  }
  StoreBarcodeResult(std::move(result), static_cast<int16_t>(out_type));
  FreeProfile();
  return 0;
}
