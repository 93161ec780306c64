// A web server on loopback for tests that download: python's http.server
// over a folder (platform/http/tests/serve.py), plain or behind TLS. Test
// code only.
#pragma once

#include <string>
#include <sys/types.h>

namespace testing_support {

class LoopbackServer {
 public:
  // Serves `folder`; with a certificate and key, over HTTPS. Throws
  // std::runtime_error when the server does not start.
  explicit LoopbackServer(const std::string& folder, const std::string& cert = {}, const std::string& key = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  std::string base() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
};

// The HTTPS tests' certificates, made afresh by the openssl command line
// (platform/http/tests/make_tls_fixtures.sh) in a new scratch folder named
// `name`, which is returned: ca.pem, server.pem/.key (127.0.0.1 and
// localhost, from ca.pem), wronghost.pem/.key, selfsigned.pem/.key.
std::string MakeTlsFixtures(const std::string& name);

}  // namespace testing_support
