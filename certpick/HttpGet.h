// One document fetched over HTTP or HTTPS into a blob, for the security
// token's root and HSM certificates.
#pragma once

struct CByteBlob;

namespace certpick {

// The setting (HKEY_LOCAL_MACHINE "Software\NVL\Certpick") that names a PEM
// file of certificate authorities (a Windows path) trusted for HTTPS in
// place of the system's; without it the system's are trusted.
constexpr const char* kTrustedCaFileSetting = "TrustedCAFile";

// Fetches `address` (without a scheme it is taken as http): 0 with exactly
// the bytes received in `out` (left as it was for an empty body); -1 for a
// status other than 200, a body shorter than announced, a failed or
// unverified connection, or an address that is not http or https, with
// `out` untouched.
int HttpGet(const char* address, CByteBlob* out);

}  // namespace certpick
