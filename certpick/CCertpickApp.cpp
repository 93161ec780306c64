/*
 * Runs the certificate-selection dialog for the library's callers and keeps what the user
 * confirmed: five texts read back by item number and, when the chosen certificate has no file
 * path, its certificate and key bytes. GetCertBinData hands those bytes out once as heap copies. A
 * cancelled dialog or a missing crypto service wipes the items. Buffers handed out go back through
 * FreeHandedOut, which wipes them before freeing.
 */
#include "CCertpickApp.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "CSelectCertDlg.h"
#include "CVXTCryptSvc.h"
#include "SecureWipe.h"
#include "SelectionRules.h"
#include "WinPath.h"

namespace certpick {
namespace {

// A zero-filled copy of the blob's bytes one byte longer than they are, from
// the C run time's heap; null when there is no memory.
uint8_t* HandOut(const CByteBlob& blob) {
  const size_t n = static_cast<size_t>(blob.length);
  // Allocated with calloc because FreeHandedOut releases it with std::free and sizes the wipe with
  // malloc_usable_size; the extra byte stays zero after the copy.
  auto* copy = static_cast<uint8_t*>(std::calloc(n + 1, 1));
  if (copy) std::memcpy(copy, blob.data, n);
  return copy;
}

}  // namespace

// A function-local static, built on first call and destroyed at exit, when its destructor runs
// ExitInstance.
CCertpickApp& CCertpickApp::Instance() {
  static CCertpickApp app;
  return app;
}

CCertpickApp::~CCertpickApp() { ExitInstance(); }

void CCertpickApp::ExitInstance() {
  cert_bytes_.Free();
  key_bytes_.Free();
  ClearItems();
}

void CCertpickApp::ClearItems() {
  cert_path_.clear();
  key_path_.clear();
  password_.Wipe();
  issuer_dn_.clear();
  serial_.clear();
}

int CCertpickApp::ExecSelectCert(const char* config_path, const char* dn_filter, const char* ca_filter,
                                 const char* policy_filter, const char* banner_path, const char* phone_parameters) {
  // A null path becomes empty, which skips the core's initialisation below.
  const std::string config = config_path ? config_path : "";
  CVXTCryptSvc* service = CreateCryptSvc();
  if (!service) {
    ClearItems();
    return -1;
  }
  // The core reports its own errors later; whether the configuration took
  // is not asked here.
  if (!config.empty() && winpath::GetAttributes(config).exists)
    if (const auto init = CORE_ENTRY(service, QXInit)) init(config.c_str());

  // Stays -2 when the dialog ends with anything but OK; -1 comes only from a missing crypto
  // service.
  int result = -2;
  {
    // Scoped so the dialog, built on the service, is destroyed before ReleaseCryptService.
    CSelectCertDlg dlg(service);
    // A filter the caller left null counts as none.
    const std::string ca = ca_filter ? ca_filter : "";
    const std::string dn = dn_filter ? dn_filter : "";
    const std::string policy = policy_filter ? policy_filter : "";
    const std::string phone = phone_parameters ? phone_parameters : "";
    // Only non-empty filters replace the dialog's defaults.
    if (!ca.empty()) dlg.ca_mask = CaMaskFromFilter(ca);
    if (!dn.empty()) dlg.dn_filter = dn;
    if (!policy.empty()) dlg.policy_filter = CleanPolicyFilter(policy);
    dlg.banner_path = banner_path ? banner_path : "";
    dlg.verify_option = verify_option_;
    if (!phone.empty()) dlg.phone_parameters = phone;

    if (dlg.DoModal() == dialog::kIdOk) {
      cert_path_ = dlg.cert_path();
      key_path_ = dlg.key_path();
      password_ = dlg.password();
      issuer_dn_ = dlg.issuer_dn();
      serial_ = dlg.serial_number();
      if (cert_path_.empty()) {
        // A medium without files: keep the bytes for GetCertBinData.
        cert_bytes_.Free();
        key_bytes_.Free();
        CByteBlob::CopyTo(dlg.chosen().cert.get(), &cert_bytes_);
        dlg.chosen().GetPrivateKey(&key_bytes_);
      }
      result = 0;
    } else {
      ClearItems();
    }
  }
  ReleaseCryptService(service);
  return result;
}

const char* CCertpickApp::GetSelectCertInfo(unsigned item) {
  switch (item) {
    // Item 0 wipes all five items; any number above 5 also gives an empty text.
    case 0: ClearItems(); return "";
    case 1: return cert_path_.c_str();
    case 2: return key_path_.c_str();
    case 3: return password_.c_str();
    case 4: return issuer_dn_.c_str();
    case 5: return serial_.c_str();
  }
  return "";
}

int CCertpickApp::GetCertBinData(uint8_t** cert, uint32_t* cert_length, uint8_t** key, uint32_t* key_length) {
  if (!cert || !cert_length || !key || !key_length) return -1;
  // Returns -1 when either blob is empty, which includes a second call after a successful one.
  if (cert_bytes_.empty() || key_bytes_.empty()) return -1;
  uint8_t* cert_copy = HandOut(cert_bytes_);
  uint8_t* key_copy = HandOut(key_bytes_);
  // Either copy may be null here, which FreeHandedOut ignores; the kept bytes remain for another
  // call.
  if (!cert_copy || !key_copy) {
    FreeHandedOut(cert_copy);
    FreeHandedOut(key_copy);
    return -1;
  }
  *cert_length = static_cast<uint32_t>(cert_bytes_.length);
  *key_length = static_cast<uint32_t>(key_bytes_.length);
  *cert = cert_copy;
  *key = key_copy;
  // Once handed out, the caller holds the only copies.
  cert_bytes_.Free();
  key_bytes_.Free();
  return 0;
}

void FreeHandedOut(void* block) {
  if (!block) return;
  // The block may hold a private key.
  SecureWipe(block, malloc_usable_size(block));
  std::free(block);
}

}  // namespace certpick
