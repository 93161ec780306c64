/*
 * Performs one HTTP or HTTPS GET through libcurl and gathers the whole body in memory. A write
 * callback enforces the size cap and records in a Sink why it stopped the transfer. Get starts
 * libcurl once, makes a fresh easy handle for each call, and sets the protocol, redirect, TLS and
 * timeout options. After the transfer it checks the Sink's flags, then address errors, TLS errors,
 * the HTTP status and any other libcurl error, in that order. The body is moved into the Response
 * only when the status is kOk.
 */
#include "HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <new>

namespace http {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Shared between Get and Collect through CURLOPT_WRITEDATA. libcurl reports a callback's refusal
// only as a write error, so these flags are the only record of which reason applied.
struct Sink {
  std::vector<uint8_t>* body;
  size_t limit;
  bool too_large = false;
  bool no_memory = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Written as a subtraction so that size plus n cannot overflow; the body never exceeds the
  // limit, so limit minus size never wraps. For example, with limit 2999, 2990 bytes held and a
  // 16-byte chunk, 16 > 9 and the transfer ends.
  if (n > sink->limit - sink->body->size()) {
    sink->too_large = true;
    return 0;  // ends the transfer with a write error
  }
  try {
    // bad_alloc is caught here because an exception must not unwind through libcurl's C code;
    // returning 0 ends the transfer instead.
    sink->body->insert(sink->body->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    sink->no_memory = true;
    return 0;
  }
  return n;
}

// The TLS codes that Get reports as kTls; any other failing code falls through to kTransport.
bool IsTlsFailure(CURLcode rc) {
  switch (rc) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// Builds a failed Response; its body stays empty, as the tests expect for every failure.
Response Failure(Status status, std::string error, long code = 0) {
  Response r;
  r.status = status;
  r.http_code = code;
  r.error = std::move(error);
  return r;
}

}  // namespace

bool GlobalInit() {
  static std::once_flag once;
  static bool ready = false;
  // call_once keeps concurrent first callers from initialising twice. The result is cached, so a
  // failed start is reported to every later call and never retried.
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

Response Get(const std::string& url, const Options& options) {
  // A NUL inside the address would cut it short at c_str(), so libcurl would fetch a different
  // address than the caller gave.
  if (url.empty() || url.find('\0') != std::string::npos) return Failure(Status::kBadUrl, "empty address");
  // A list server named without a scheme is reached over plain HTTP, as the
  // pages have always written it.
  const std::string target = url.find("://") == std::string::npos ? "http://" + url : url;
  if (!GlobalInit()) return Failure(Status::kTransport, "libcurl did not start");
  // A new handle for each call; CurlDeleter cleans it up on every return below.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Failure(Status::kNoMemory, "libcurl handle");

  std::vector<uint8_t> body;
  Sink sink{&body, options.max_body};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, target.c_str());
  // An address from a page must reach nothing but web servers.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without following, a 302 comes back as kHttpStatus with code 302.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which matters in a process with other
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes libcurl check that the certificate's name matches the host in the address.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  if (!options.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, options.timeout_seconds);
  // No cached copy stands in for the server's current file.
  struct curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  // Frees the header list on every return path, including the early failures.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, curl_slist_free_all);
  // If the append failed, the request goes out without the header rather than failing.
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

  const CURLcode rc = curl_easy_perform(c);
  long code = 0;
  // Read even after a failed transfer; it stays 0 when no status line arrived, as on a refused
  // connection.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  // Checked before rc, because Collect's refusal also surfaces as a libcurl write error and would
  // otherwise be reported as kTransport.
  if (sink.too_large) return Failure(Status::kTooLarge, "body larger than the cap", code);
  if (sink.no_memory) return Failure(Status::kNoMemory, "body", code);
  // No code is passed for a bad address: nothing was reached.
  if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT)
    return Failure(Status::kBadUrl, curl_easy_strerror(rc));
  if (IsTlsFailure(rc)) return Failure(Status::kTls, curl_easy_strerror(rc), code);
  // A status other than 200 is reported as such even when its body was cut.
  if (code != 0 && code != 200) return Failure(Status::kHttpStatus, "HTTP " + std::to_string(code), code);
  if (rc != CURLE_OK) return Failure(Status::kTransport, curl_easy_strerror(rc), code);
  if (code != 200) return Failure(Status::kHttpStatus, "HTTP " + std::to_string(code), code);
  Response r;
  r.status = Status::kOk;
  r.http_code = code;
  r.body = std::move(body);
  return r;
}

}  // namespace http
