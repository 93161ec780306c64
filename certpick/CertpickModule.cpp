// The exports of libCertpick.so, with C linkage.
#include <cstdint>

#include "CCertpickApp.h"
#include "Certpick.h"

extern "C" {

// Every export except MemoryFree goes through the one CCertpickApp instance, so what a selection
// stores is what the later calls read.
BUNDLE_EXPORT int ExecSelectCert(const char* config_path, const char* dn_filter, const char* ca_filter,
                                 const char* policy_filter, const char* banner_path, const char* phone_parameters) {
  return certpick::CCertpickApp::Instance().ExecSelectCert(config_path, dn_filter, ca_filter, policy_filter,
                                                           banner_path, phone_parameters);
}

BUNDLE_EXPORT const char* GetSelectCertInfo(unsigned item) {
  return certpick::CCertpickApp::Instance().GetSelectCertInfo(item);
}

BUNDLE_EXPORT int GetCertBinData(uint8_t** cert, uint32_t* cert_length, uint8_t** key, uint32_t* key_length) {
  return certpick::CCertpickApp::Instance().GetCertBinData(cert, cert_length, key, key_length);
}

// Release goes straight to FreeHandedOut, without the app instance.
BUNDLE_EXPORT void MemoryFree(void* block) { certpick::FreeHandedOut(block); }

// The option is passed on unchanged; no range check happens here.
BUNDLE_EXPORT void CertVerifyOption(int32_t option) { certpick::CCertpickApp::Instance().SetVerifyOption(option); }

}  // extern "C"
