// The toolkit's handles and settings, its error texts, byte strings, files,
// data fetched by URL and Base64.
#include "internal/ToolkitContext.h"

#include "Base64Codec.h"
#include "Certificate.h"
#include "Cp949.h"
#include "Files.h"
#include "HttpClient.h"
#include "IniText.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

using namespace wqtk;

namespace {

// Cap on the size of a configuration file handed to ReadWholeFile: 1 << 20 is 1,048,576 bytes, and
// a status other than kOk from that read makes ReadSettings fail with WQTK_ERR_FILE_READ.
constexpr size_t kConfigLimit = size_t{1} << 20;
// Cap for WQTK_MEDIA_DISK_ReadFile: 64 << 20 is 67,108,864 bytes.
constexpr size_t kFileLimit = size_t{64} << 20;
// Cap on the whole body of one URL transfer: 16 << 20 is 16,777,216 bytes, counted by CollectBody
// over all chunks together.
constexpr size_t kUrlLimit = size_t{16} << 20;
// Largest URLTimeout in seconds that a configuration file may set; the accepted range is 1 to 600.
constexpr long kMaxUrlTimeout = 600;

// Everything a configuration file says is gathered here first, so the context can be left
// untouched when the file fails. has_trust_folder tells a missing key apart from a folder that
// yields no certificates. url_timeout stays 30 when the file has no URLTimeout.
struct Settings {
  bool has_trust_folder = false;
  std::vector<pki::X509Ptr> trusted;
  long url_timeout = 30;
};

// Reads the whole file and parses it as INI, then looks only in section "WQTK". It returns 0 or
// the code from Fail, and stops at the first problem.
int ReadSettings(const char* path, Settings& out) {
  pki::Bytes text;
  if (pki::ReadWholeFile(path, text, kConfigLimit) != pki::FileStatus::kOk) return Fail(WQTK_ERR_FILE_READ, path);
  pki::IniText ini;
  if (!ini.Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())))
    return Fail(WQTK_ERR_CONFIG, path);
  if (const std::string* folder = ini.Find("WQTK", "TrustedCertFolder")) {
    out.has_trust_folder = true;
    out.trusted = pki::CertificatesInFolder(*folder);
  }
  // strtol skips leading blanks, so " 45" gives 45. "45s" fails because end stops at 's', "0" and
  // "601" fail the range, and a number too large for long fails through errno.
  if (const std::string* timeout = ini.Find("WQTK", "URLTimeout")) {
    long seconds = 0;
    const char* p = timeout->c_str();
    char* end = nullptr;
    errno = 0;
    seconds = std::strtol(p, &end, 10);
    if (timeout->empty() || *end != '\0' || errno != 0 || seconds < 1 || seconds > kMaxUrlTimeout)
      return Fail(WQTK_ERR_CONFIG, "URLTimeout");
    out.url_timeout = seconds;
  }
  return 0;
}

// Certificates are appended, so two files read in turn add both folders' certificates. url_timeout
// is always overwritten, which means a file without URLTimeout sets it back to 30.
int ApplySettings(Context* ctx, const char* path) {
  Settings s;
  if (const int r = ReadSettings(path, s)) return r;
  // Nothing changes unless the whole file reads well.
  if (s.has_trust_folder)
    for (pki::X509Ptr& c : s.trusted) ctx->trusted.push_back(std::move(c));
  ctx->url_timeout = s.url_timeout;
  return 0;
}

// Write callback for libcurl. Any return other than n makes libcurl abort the transfer. For
// example, with 16,777,000 bytes already held, a 1,000-byte chunk passes the limit and returns 0.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<pki::Bytes*>(user);
  const size_t n = size * count;
  if (body->size() + n > kUrlLimit) return 0;  // ends the transfer with a write error
  body->insert(body->end(), data, data + n);
  return n;
}

// Lets unique_ptr call curl_easy_cleanup on every early return in WQTK_WQAP_GetDataByURL.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Base64 as the toolkit reads it: blanks and line breaks anywhere, whole
// groups of four with "=" filling only the last.
constexpr base64::Rules kBase64Rules{true, true, base64::Padding::kRequired};

}  // namespace

extern "C" {

// *handle is cleared first, so the caller holds null on any later failure. A context whose
// settings fail is forgotten again. A null or empty confFile keeps the defaults.
BUNDLE_EXPORT int WQTK_API_Init(WQTK_HANDLE* handle, const char* confFile) {
  return Guard([&] {
    Trace("WQTK_API_Init", {handle, confFile});
    if (!handle) return Fail(WQTK_ERR_ARGUMENT);
    *handle = nullptr;
    if (!pki::LibCtx()) return Fail(WQTK_ERR_MEMORY, "OpenSSL");
    Context* ctx = Register();
    if (confFile && *confFile) {
      if (const int r = ApplySettings(ctx, confFile)) {
        Forget(ctx);
        return r;
      }
    }
    *handle = ctx;
    return 0;
  });
}

// Forgets the context and clears the caller's variable, so that stale pointer is not kept by the
// caller.
BUNDLE_EXPORT int WQTK_API_Finish(WQTK_HANDLE* handle) {
  return Guard([&] {
    Trace("WQTK_API_Finish", {handle});
    if (!handle) return Fail(WQTK_ERR_ARGUMENT);
    Context* ctx = FromHandle(*handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    Forget(ctx);
    *handle = nullptr;
    return 0;
  });
}

// Applies a further file on top of the current settings. A file that fails to read or parse
// changes nothing.
BUNDLE_EXPORT int WQTK_API_SetConfFile(WQTK_HANDLE handle, const char* path) {
  return Guard([&] {
    Trace("WQTK_API_SetConfFile", {handle, path});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    if (!path || !*path) return Fail(WQTK_ERR_ARGUMENT);
    return ApplySettings(ctx, path);
  });
}

// Returns the code without Fail. The text is cut to size - 1 bytes on a CP949 character boundary,
// so a two-byte character is never split; with size 1 the buffer gets only the terminator.
BUNDLE_EXPORT int WQTK_API_GetErrInfo(int code, unsigned size, char* buffer) {
  return Guard([&] {
    Trace("WQTK_API_GetErrInfo", {code, size, buffer});
    // Asking for a text is no failure of its own: the last one stays.
    if (!buffer || size == 0) return static_cast<int>(WQTK_ERR_ARGUMENT);
    const std::string text = ErrorText(code);
    const size_t n = cp949::CutOnCharBoundary(text, size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
  });
}

// Only sets the fields and frees nothing, so it is meant for a BINSTR that holds no data yet.
BUNDLE_EXPORT int WQTK_BINSTR_Create(BINSTR* str) {
  return Guard([&] {
    Trace("WQTK_BINSTR_Create", {str});
    if (!str) return Fail(WQTK_ERR_ARGUMENT);
    str->pData = nullptr;
    str->nLen = 0;
    return 0;
  });
}

BUNDLE_EXPORT int WQTK_BINSTR_Delete(BINSTR* str) {
  return Guard([&] {
    Trace("WQTK_BINSTR_Delete", {str});
    if (!str) return Fail(WQTK_ERR_ARGUMENT);
    Release(str);
    return 0;
  });
}

// A null data pointer is accepted only together with length 0.
BUNDLE_EXPORT int WQTK_BINSTR_SetData(BINSTR* str, const unsigned char* data, int length) {
  return Guard([&] {
    Trace("WQTK_BINSTR_SetData", {str, data, length});
    if (!str || length < 0 || (!data && length > 0)) return Fail(WQTK_ERR_ARGUMENT);
    return Put(str, data, static_cast<size_t>(length));
  });
}

BUNDLE_EXPORT int WQTK_MEDIA_DISK_ReadFile(const char* path, BINSTR* out) {
  return Guard([&] {
    Trace("WQTK_MEDIA_DISK_ReadFile", {path, out});
    if (!path || !*path || !out) return Fail(WQTK_ERR_ARGUMENT);
    pki::Bytes data;
    if (pki::ReadWholeFile(path, data, kFileLimit) != pki::FileStatus::kOk) return Fail(WQTK_ERR_FILE_READ, path);
    return Put(out, data.data(), data.size());
  });
}

// Failures are checked in order: the transfer result first, then the HTTP status. A 301 is not
// followed, so it ends as "HTTP 301". A 404 ends as "HTTP 404".
BUNDLE_EXPORT int WQTK_WQAP_GetDataByURL(WQTK_HANDLE handle, const char* url, BINSTR* out) {
  return Guard([&] {
    Trace("WQTK_WQAP_GetDataByURL", {handle, url, out});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    if (!url || !*url || !out) return Fail(WQTK_ERR_ARGUMENT);
    if (!http::GlobalInit()) return Fail(WQTK_ERR_URL, "libcurl");
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Fail(WQTK_ERR_MEMORY);
    pki::Bytes body;
    // Only web addresses: a URL from a page must not reach files or other
    // protocols, and redirects are not followed.
    curl_easy_setopt(curl.get(), CURLOPT_URL, url);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which matters when several threads call
    // in.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, ctx->url_timeout);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK) return Fail(WQTK_ERR_URL, curl_easy_strerror(rc));
    if (status < 200 || status > 299) return Fail(WQTK_ERR_URL, "HTTP " + std::to_string(status));
    return Put(out, body.data(), body.size());
  });
}

// length counts characters, so text need not be terminated. Null text with length 0 decodes an
// empty view.
BUNDLE_EXPORT int WQTK_BASE64_Decode(const char* text, int length, BINSTR* out) {
  return Guard([&] {
    Trace("WQTK_BASE64_Decode", {text, length, out});
    if (!out || length < 0 || (!text && length > 0)) return Fail(WQTK_ERR_ARGUMENT);
    const size_t n = static_cast<size_t>(length);
    pki::Bytes bytes;
    if (!base64::Decode(std::string_view(text, n), kBase64Rules, bytes)) return Fail(WQTK_ERR_BASE64);
    return Put(out, bytes.data(), bytes.size());
  });
}

}  // extern "C"
