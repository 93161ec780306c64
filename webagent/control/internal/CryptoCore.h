// The control's calls into the outside crypto core, in one place: what the
// setters and flows need, with the core's error taken over on failure.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "VXTCore.h"

namespace crypto_core {

// Writes a path into a path field of the core's operation record, cut to
// the field less its terminator.
inline void CopyContextPath(char (&field)[QX_PATH_MAX], const std::string& path) {
  const size_t n = path.size() < QX_PATH_MAX - 1 ? path.size() : QX_PATH_MAX - 1;
  std::memcpy(field, path.data(), n);
  field[n] = '\0';
}

// Decodes Base64 text with the core. False on failure; the core's last error
// is then what LastError reports.
bool Base64Decode(std::string_view text, std::vector<uint8_t>* bytes);

// Reads the configuration (InitConfig of "") into the core (QXInit). False
// on failure, with the core's error left for LastError.
bool Init();

// Encodes bytes as Base64 text with the core, into a buffer of
// 4 * ceil(n / 3) + 1 bytes. False on failure, as above.
bool Base64Encode(const uint8_t* data, int length, std::string* text);

// The length of the Base64 text of `length` bytes, and whether the core
// encodes that many at once (Base64Encode's bound).
inline size_t Base64Length(size_t length) { return (length + 2) / 3 * 4; }
bool CanEncodeBase64(size_t length);

// Appends the Base64 text of the bytes to `text`: a text made of slices of a
// multiple of 3 bytes each (the last one any length) is the text of them all.
// False on failure, as above, with `text` as it was.
bool AppendBase64(const uint8_t* data, size_t length, std::vector<uint8_t>* text);

// Runs a call of the core; when it fails because the core has no settings
// (0x3001), sets the core up with its defaults and, when that works, runs the
// call once more. The call's result (0 success); on failure the core's error
// is left for LastError.
int RetryUninitialised(const std::function<int()>& call);

// The certificate record of the signer of signed data (DER). A core that
// lost its settings (0x3001) is set up with its defaults and asked once
// more. False on failure, with the core's error left for LastError.
bool SignerCertificateInfo(const uint8_t* data, int length, CertFullInfo* info);

// The recipients of enveloped data (DER) as the core lists them, each
// "issuer$serial|", taken whole as exactly the bytes the core reports. A core
// that lost its settings (0x3001) is set up with its defaults and asked once
// more. False on failure, with the core's error left for LastError.
bool EnvelopedRecipients(const uint8_t* data, int length, std::string* text);

// The settings file a named profile stands for: a bare name lies in the
// core's configuration folder (where InitConfig points); a name with a
// folder is a path of the machine as it is; no name is no file (the core's
// defaults).
std::string NamedConfigPath(const std::string& name);

// The core's last error: its number and its text (at most 1023 bytes).
void LastError(int32_t* code, std::string* text);

}  // namespace crypto_core
