// Test code only: the files of make_sign_fixtures.sh and the test PKI, and
// the outside programs signed data is checked with (openssl, coreutils).
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "TestSupport.h"

namespace sign_fixtures {

inline std::string Required(const char* variable) {
  const char* v = std::getenv(variable);
  if (!v) throw std::runtime_error(std::string(variable) + " is not set");
  return v;
}
// A file of the test PKI, of the sign fixtures.
inline std::string Pki(const std::string& rel) { return Required("PKI_FIXTURES") + "/" + rel; }
inline std::string Fx(const std::string& rel) { return Required("SIGN_FIXTURES") + "/" + rel; }

inline std::string Slurp(const std::string& path) {
  const auto b = testing_support::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// What openssl finds in signed data (DER file): the content when the
// signature and the signer's chain to `ca` verify, else a failure text.
// `detached_content` names the content file of a detached signature.
inline std::string OpensslVerify(const std::string& der, const std::string& ca,
                                 const std::string& detached_content = "") {
  using testing_support::ShellQuote;
  std::string cmd = "openssl cms -verify -inform DER -binary -purpose any -CAfile " + ShellQuote(ca) + " -in " +
                    ShellQuote(der);
  if (!detached_content.empty()) cmd += " -content " + ShellQuote(detached_content);
  const auto r = testing_support::RunCommand(cmd + " 2>/dev/null");
  return r.exit_code == 0 ? r.output : "<openssl cms -verify failed for " + der + ">";
}

inline std::string Base64Decode(const std::string& text) {
  const auto r = testing_support::RunCommand("base64 -d", text);
  return r.exit_code == 0 ? r.output : "<not Base64>";
}

}  // namespace sign_fixtures
