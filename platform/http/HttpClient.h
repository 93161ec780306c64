// A small HTTP(S) client on libcurl for downloads whose content the caller
// will install: one GET, the whole body in memory, and anything short of a
// complete 200 answer is a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace http {

enum class Status {
  kOk,          // status 200, the whole body received
  kBadUrl,      // not an http or https address
  kTransport,   // connection, name lookup, timeout or a body cut short
  kTls,         // the server's certificate or host name did not verify
  kHttpStatus,  // the server answered, but not with 200
  kTooLarge,    // the body is larger than the cap
  kNoMemory,
};

struct Options {
  // Sent as the User-Agent header; empty leaves libcurl's own out.
  std::string user_agent;
  // A PEM file of certificate authorities to trust in place of the system's
  // store; empty uses the system's.
  std::string ca_file;
  long timeout_seconds = 60;
  size_t max_body = size_t{16} << 20;
};

struct Response {
  Status status = Status::kTransport;
  long http_code = 0;          // the status line's code, 0 when none arrived
  std::vector<uint8_t> body;   // only for kOk
  std::string error;           // what went wrong, for traces
};

// Starts libcurl for the process once; false when it cannot start. Get calls
// it itself; other users of libcurl in the bundle call it before theirs.
bool GlobalInit();

// Fetches `url`. An address without "scheme://" is taken as http. Only http
// and https are reached, redirects are not followed, and TLS certificates and
// host names are always verified.
Response Get(const std::string& url, const Options& options = {});

}  // namespace http
