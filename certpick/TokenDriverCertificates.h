// The two certificates the security token's driver list is checked with,
// and the loading of the token provider with them.
//
// The root certificate is the file "bfb627d8...cc_4.der" in the KISA folder
// under the NPKI folder, else it is fetched from the root CA's web server;
// either is used only when its SHA-1 equals the pinned digest. The HSM
// certificate is fetched every time; when the driver list does not load
// with it, the copy "hsm.cer" kept in the user's RUX folder (else the one
// installed beside the picker) is tried. A fetched HSM certificate that
// loaded the list replaces the user's copy; an empty fetch never does.
//
// Settings, under HKEY_LOCAL_MACHINE "Software\NVL\Certpick":
//   "RootCAServer"  the root CA's web server, host[:port]
//                   (default "www.rootca.or.kr")
//   "RootCAScheme"  "http" (default) or "https" (the server's certificate
//                   is then verified)
//   "RootCertSHA1"  the pinned SHA-1 of the root certificate, in hex
//                   (default: the digest the file name carries)
#pragma once

#include <string>

class CSecurityTokenProvider;
class CVXTCryptSvc;
struct CByteBlob;

namespace certpick {

constexpr const char* kRootCertFileName = "bfb627d8035a76654c6101415631e58b7b3ad9cc_4.der";
constexpr const char* kHsmCertFileName = "hsm.cer";

// The root certificate file (a Windows path).
std::string RootCertificatePath();
// "<scheme>://<server><path>", or empty when the settings name no usable
// server or scheme.
std::string RootCaAddress(const char* path);
// Whether the certificate's SHA-1 (by the crypto core) is the pinned one.
bool MatchesRootPin(const CVXTCryptSvc* service, const CByteBlob& cert);

// Loads the provider with the HSM and root certificates: 0, or -1 when the
// driver list cannot be had this way.
int LoadTokenDrivers(CVXTCryptSvc* service, CSecurityTokenProvider* provider);

}  // namespace certpick
