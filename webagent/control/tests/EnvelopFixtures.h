// Test code only: the files of make_envelop_fixtures.sh and the oracle that
// opens enveloped data without our code (`openssl cms -decrypt`).
#pragma once

#include <string>

#include "SignFixtures.h"
#include "TestSupport.h"

namespace envelop_fixtures {

inline std::string Fx(const std::string& rel) { return sign_fixtures::Required("ENVELOP_FIXTURES") + "/" + rel; }

// What openssl opens of enveloped data (DER file) with the unencrypted pair
// plain/<who>.pem, plain/<who>.key.pem of the test PKI, or a failure text.
inline std::string OpensslDecrypt(const std::string& der, const std::string& who) {
  using testing_support::ShellQuote;
  const std::string plain = sign_fixtures::Pki("plain/") + who;
  const auto out = testing_support::RunCommand(
      "openssl cms -decrypt -provider legacy -provider default -inform DER -binary -in " + ShellQuote(der) +
      " -recip " + ShellQuote(plain + ".pem") + " -inkey " + ShellQuote(plain + ".key.pem") + " 2>/dev/null");
  return out.exit_code == 0 ? out.output : "<openssl cms -decrypt failed for " + der + ">";
}

}  // namespace envelop_fixtures
