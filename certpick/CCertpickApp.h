// The picker's one application object: the last confirmed selection (five
// texts and, for media without files, the certificate and key bytes) and
// the verify option, for the life of the library. The exports of
// libCertpick.so call into it.
#pragma once

#include <cstdint>
#include <string>

#include "CByteBlob.h"
#include "SecretText.h"

namespace certpick {

class CCertpickApp {
 public:
  static CCertpickApp& Instance();

  // Releases the byte buffers and wipes the items (the library's unload).
  void ExitInstance();

  int ExecSelectCert(const char* config_path, const char* dn_filter, const char* ca_filter,
                     const char* policy_filter, const char* banner_path, const char* phone_parameters);
  const char* GetSelectCertInfo(unsigned item);
  int GetCertBinData(uint8_t** cert, uint32_t* cert_length, uint8_t** key, uint32_t* key_length);
  void SetVerifyOption(int32_t option) { verify_option_ = option; }
  int32_t verify_option() const { return verify_option_; }

 private:
  CCertpickApp() = default;
  ~CCertpickApp();
  void ClearItems();

  int32_t verify_option_ = 0;
  std::string cert_path_;    // item 1
  std::string key_path_;     // item 2
  SecretText password_;      // item 3
  std::string issuer_dn_;    // item 4
  std::string serial_;       // item 5
  CByteBlob cert_bytes_;
  CByteBlob key_bytes_;
};

// Releases a buffer GetCertBinData handed out; its bytes are wiped first.
void FreeHandedOut(void* block);

}  // namespace certpick
