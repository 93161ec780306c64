#include "HttpGet.h"

#include <limits>
#include <string>

#include "CByteBlob.h"
#include "HttpClient.h"
#include "Registry.h"
#include "WinPath.h"

namespace certpick {
namespace {

// Certificates are small; a server that sends more is not sending one.
constexpr size_t kMaxDocument = size_t{1} << 20;
constexpr long kTimeoutSeconds = 30;

}  // namespace

int HttpGet(const char* address, CByteBlob* out) {
  if (!address || !out) return -1;
  http::Options options;
  options.max_body = kMaxDocument;
  options.timeout_seconds = kTimeoutSeconds;
  if (const auto ca = winpath::registry::GetString(winpath::Hive::kLocalMachine, "Software\\NVL\\Certpick",
                                                   kTrustedCaFileSetting);
      ca && !ca->empty()) {
    options.ca_file = winpath::ToHost(*ca);
    // A setting that names no file of this machine trusts nothing rather
    // than everything.
    if (options.ca_file.empty()) return -1;
  }
  const http::Response r = http::Get(address, options);
  if (r.status != http::Status::kOk) return -1;
  if (r.body.empty()) return 0;
  if (r.body.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  CByteBlob fetched;
  if (!fetched.Assign(static_cast<int32_t>(r.body.size()), r.body.data())) return -1;
  *out = std::move(fetched);
  return 0;
}

}  // namespace certpick
