// Two thin wrappers over the crypto core that the dialog and the stores
// share.
#pragma once

#include <string>

class CVXTCryptSvc;
struct CByteBlob;

namespace certpick {

// The code for a missing blob or service.
constexpr int kBadArgument = 0x7003;
// The code for memory that cannot be had.
constexpr int kNoMemory = 0x7000;

// The core's message for an error number; -1 asks the core for its last
// error number first. Empty when the core has none.
std::string GetCoreErrorText(int number, const CVXTCryptSvc* service);

// Opens `key` with the old password and protects it with the new one: 0 with
// the new key in `out` (core-owned), the core's last error number otherwise
// (`out` untouched); kBadArgument when a blob or the service is missing, -1
// when the core lacks the function.
int ReencryptPrivateKey(const CVXTCryptSvc* service, const char* oldPassword, const char* newPassword,
                        const CByteBlob* key, CByteBlob* out);

}  // namespace certpick
