// The certificate picker's exports (libCertpick.so), with C linkage, as its
// callers declare them.
//
// ExecSelectCert runs the selection dialog: 0 a certificate was chosen, -1 no
// crypto service could be had, -2 the user cancelled. GetSelectCertInfo
// (1 to 5): the chosen certificate's file path, key file path, password,
// issuer DN and serial number, valid until the next selection (0 clears
// them). GetCertBinData hands out copies of the certificate and key bytes of
// a certificate without files (token, smart card, phone), -1 when the picker
// holds none; release each copy with MemoryFree, which wipes it.
#pragma once

#include <stdint.h>

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

BUNDLE_EXPORT int ExecSelectCert(const char* config_path, const char* dn_filter, const char* ca_filter,
                                 const char* policy_filter, const char* banner_path, const char* phone_parameters);
BUNDLE_EXPORT const char* GetSelectCertInfo(unsigned item);
BUNDLE_EXPORT int GetCertBinData(uint8_t** cert, uint32_t* cert_length, uint8_t** key, uint32_t* key_length);
BUNDLE_EXPORT void MemoryFree(void* block);
BUNDLE_EXPORT void CertVerifyOption(int32_t option);

#ifdef __cplusplus
}
#endif
