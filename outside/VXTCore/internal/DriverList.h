// The token driver list: an INI text naming the PKCS#11 drivers, signed by
// the HSM certificate. It names code the picker loads, so nothing of it is
// used unless its signature verifies and the certificate chains to the root.
#pragma once

#include "internal/Core.h"

#include <openssl/x509.h>

#include <string>
#include <string_view>
#include <vector>

namespace vxtcore {

struct DriverEntry {
  std::string name;          // each text cut to its record field, except:
  std::string version;
  std::string description;
  std::string installer;
  std::string library;       // never cut: a list with a longer one is refused
  std::vector<std::string> extras;
};

struct DriverList {
  std::string_view signed_part;  // the bytes before the "[Signature]" line
  pki::Bytes signature;
  std::vector<DriverEntry> drivers;
};

// Splits and reads the list (which must outlive `out`): 0, or
// QX_ERR_DRIVER_LIST (recorded) for a list without a signature, with a
// malformed line, a missing driver section or library, or over the limits.
int ParseDriverList(std::string_view file, DriverList& out);

// 0 when `hsm` chains to `root` (a CA certificate, valid now) and its key
// signed the list with SHA-256; otherwise QX_ERR_DRIVER_LIST_TRUST.
int VerifyDriverList(const DriverList& list, X509* hsm, X509* root);

}  // namespace vxtcore
