// The C face of the validation client. No exception leaves here: running out
// of memory becomes the out-of-memory code of the function.
#include <cstdlib>
#include <cstring>
#include <new>

#include "CCVAClientAPI.h"
#include "CVAClient.h"

namespace {

constexpr int kBadArgument = 2000;
constexpr int kInitOutOfMemory = 1;
constexpr int kRequestOutOfMemory = 2;

// Operators may bound how long one connect, send or receive waits.
constexpr char kIoTimeoutVariable[] = "TRUSTLINE_CVA_IO_TIMEOUT";
constexpr int kMaxIoTimeoutSeconds = 3600;

int IoTimeoutSetting() {
  const char* text = std::getenv(kIoTimeoutVariable);
  if (!text || !*text) return CSocketClient::kDefaultIoTimeoutSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (*end != '\0' || seconds < 1 || seconds > kMaxIoTimeoutSeconds) return CSocketClient::kDefaultIoTimeoutSeconds;
  return static_cast<int>(seconds);
}

int CopyMessage(ByteString& message, char* buffer, int* length) {
  if (!length) return kBadArgument;
  const int size = message.getLength();
  if (*length < size) return kBadArgument;
  if (size > 0) {
    if (!buffer) return kBadArgument;
    std::memcpy(buffer, message.getData(), static_cast<size_t>(size));
  }
  *length = size;
  return 0;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int CVA_Initialize(CVA_HANDLE* handle, const char* host, int port, const char* serviceId) {
  if (!handle) return kBadArgument;
  // A port is 16 bits; a larger number would silently reach another one.
  if (port < 1 || port > 65535) return kBadArgument;
  try {
    CCVAClientAPI* client = new CCVAClientAPI();
    client->SetInfo(host, port, serviceId);
    client->SetIoTimeout(IoTimeoutSetting());
    *handle = client;
    return 0;
  } catch (const std::bad_alloc&) {
    return kInitOutOfMemory;
  }
}

BUNDLE_EXPORT int CVA_Release(CVA_HANDLE handle) {
  if (!handle) return kBadArgument;
  delete static_cast<CCVAClientAPI*>(handle);
  return 0;
}

BUNDLE_EXPORT int CVA_Verify(CVA_HANDLE handle, const char* data, const unsigned char* certificate,
                             int certificateLength) {
  if (!handle || !certificate) return kBadArgument;
  try {
    return static_cast<CCVAClientAPI*>(handle)->API_Verify(data, certificate, certificateLength);
  } catch (const std::bad_alloc&) {
    return kRequestOutOfMemory;
  }
}

BUNDLE_EXPORT int CVA_RegisterCert(CVA_HANDLE handle, const unsigned char* certificate, int certificateLength) {
  if (!handle || !certificate) return kBadArgument;
  try {
    return static_cast<CCVAClientAPI*>(handle)->API_RegisterCert(certificate, certificateLength);
  } catch (const std::bad_alloc&) {
    return kRequestOutOfMemory;
  }
}

BUNDLE_EXPORT int CVA_GetGeneralErrorMsg(CVA_HANDLE handle, char* buffer, int* length) {
  if (!handle) return kBadArgument;
  return CopyMessage(static_cast<CCVAClientAPI*>(handle)->GetGeneralMessage(), buffer, length);
}

BUNDLE_EXPORT int CVA_GetDetailErrorMsg(CVA_HANDLE handle, char* buffer, int* length) {
  if (!handle) return kBadArgument;
  return CopyMessage(static_cast<CCVAClientAPI*>(handle)->GetDetailMessage(), buffer, length);
}

BUNDLE_EXPORT int CVA_FreeItem(void** item) {
  if (item && *item) {
    std::free(*item);
    *item = nullptr;
  }
  return 0;
}

}  // extern "C"
