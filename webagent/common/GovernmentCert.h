// Whether a certificate was issued by the government CA: such certificates
// are signed and opened through the government PKI library, all others
// through the crypto core. Shared by the control's flows and the
// certificate dialogs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// True when the DN text holds `attribute` ("o=yessign", written in lower
// case) as one of its attributes, whatever the DN's letter case: at the very
// start or right after a separator (",", ";", "/", "+", optionally followed
// by blanks), and ending at the end of the text or at a separator. The same
// words inside another attribute's value ("ou=not o=yessign") do not count.
bool HasDnAttribute(std::string_view dn, std::string_view attribute);

// True when the issuer text names "o=government of korea" as one of its
// attributes (HasDnAttribute).
bool IsGovernmentIssuer(std::string_view issuer);

// The issuer test on certificate bytes (DER), through the crypto core, which
// the caller has initialised. False when the core cannot read the
// certificate.
bool IsGovernmentCertBytes(const std::vector<uint8_t>& cert);

// The issuer test on the certificate file at `path` (a machine path). An
// empty path is never read (no file dialog is shown for it): false.
bool IsGovernmentCert(const char* path);
