/*
 * Calls two crypto-core functions through the service's function table, checking each entry first
 * so that a function the core lacks becomes a return value instead of a call.
 */
#include "CoreWrappers.h"

#include "CByteBlob.h"
#include "CVXTCryptSvc.h"

namespace certpick {

std::string GetCoreErrorText(int number, const CVXTCryptSvc* service) {
  if (number == -1) {
    const auto last = CORE_ENTRY(service, QXGetErrorNum);
    // When the core cannot report its last number, the result is empty text rather than a message
    // for -1.
    if (!last || last(&number) != 0) return {};
  }
  const auto message = CORE_ENTRY(service, QXGetErrorMsg);
  if (!message) return {};
  const char* text = message(number);
  return text ? text : "";
}

int ReencryptPrivateKey(const CVXTCryptSvc* service, const char* oldPassword, const char* newPassword,
                        const CByteBlob* key, CByteBlob* out) {
  if (!key || !out || !service) return kBadArgument;
  const auto change = CORE_ENTRY(service, QXChangePrivateKeyPassword);
  // The -1 result here is distinct from the core's own error numbers only if the core never uses
  // -1.
  if (!change) return -1;
  unsigned char* fresh = nullptr;
  int length = 0;
  if (change(oldPassword, newPassword, key->data, key->length, &fresh, &length) == 0) {
    out->Attach(fresh, length);
    return 0;
  }
  // On failure the core may still have allocated a buffer; it is attached to a short-lived blob,
  // and `out` is left as it was.
  if (fresh) {
    CByteBlob release;
    release.Attach(fresh, length);
  }
  int number = 0;
  const auto last = CORE_ENTRY(service, QXGetErrorNum);
  // Without QXGetErrorNum, or when it writes nothing, the failure comes back as 0.
  if (last) last(&number);
  return number;
}

}  // namespace certpick
