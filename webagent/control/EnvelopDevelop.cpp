// Enveloping a file for one recipient and opening enveloped data the page
// hands in, with certificate files the page names or the user chooses in
// the control's dialogs (or the caches hold). Government certificates go
// through the government PKI library, all others through the crypto core;
// both read and write the files themselves.
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "CDevelopCertDlg.h"
#include "CEnvelopCertDlg.h"
#include "Cfgstage.h"
#include "ControlErrors.h"
#include "FileUtil.h"
#include "GovernmentCert.h"
#include "GpkiUse.h"
#include "SecretText.h"
#include "SecureWipe.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"
#include "gpkiapi.h"
#include "internal/ArgText.h"
#include "internal/CryptoCore.h"
#include "internal/SelectionCache.h"

namespace {

// The crypto core's record keeps 259 characters of a path; a longer one
// would have the core read another file than the government library, so it
// is refused as a bad argument.
bool PathTooLong(const std::string& path) { return path.size() >= QX_PATH_MAX; }

// The entry a certificate has in the recipient text of enveloped data.
std::string RecipientEntry(const std::string& issuer, const std::string& serial) {
  return issuer + "$" + serial + "|";
}

// A text argument that must be given.
bool Given(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// Enveloping ---------------------------------------------------------------

int32_t CWebAgentCtrl::ExecEnvelop(BSTR cert_path, int32_t cert_verify, BSTR org_path, BSTR enveloped_path) {
  const std::optional<std::string> cert = CText(cert_path), org = CText(org_path);
  if (!Given(cert) || !Given(org) || PathTooLong(*cert)) return Fail(ctl_err::kBadArgument);
  if (!FileExists(cert->c_str())) return Fail(ctl_err::kNoCertFile);
  if (!FileExists(org->c_str())) return Fail(ctl_err::kNoFile);
  if (!crypto_core::Init()) return FailFromCore();
  return EnvelopFor(*cert, cert_verify, *org, CText(enveloped_path).value_or(""));
}

int32_t CWebAgentCtrl::EnvelopFor(const std::string& cert_path, int32_t cert_verify, const std::string& org_path,
                                  const std::string& enveloped_path) {
  const bool verify = cert_verify == 1;
  if (IsGovernmentCert(cert_path.c_str())) {
    enum { kRecipient, kCount };
    GpkiUse gpki;
    int rc = gpki.Start(kCount);
    if (rc == 0)
      rc = GPKI_STORAGE_ReadCert(gpki.context(), 1, cert_path.c_str(), GPKI_CERT_KM, gpki.string(kRecipient));
    if (rc == 0 && verify) {
      rc = gpki.AddGovernmentRoots();
      if (rc == 0) {
        const std::string config = GovernmentConfigPath();
        rc = GPKI_CERT_Verify(gpki.context(), gpki.string(kRecipient), GPKI_CERT_KM, nullptr, config.c_str(), 0,
                              nullptr, nullptr);
      }
    }
    if (rc == 0)
      rc = GPKI_CMS_MakeEnvelopedData_File(gpki.context(), gpki.string(kRecipient), org_path.c_str(),
                                           GPKI_SYM_SEED_CBC, enveloped_path.c_str());
    return rc == 0 ? 0 : FailWith(rc, gpki.ErrorText());
  }

  QXContext context;
  if (QXSetDefaultContext(&context, QX_CONTEXT_ENVELOP) != 0) return FailFromCore();
  context.pathValidation = verify ? QX_PATH_VALIDATION_ON : QX_PATH_VALIDATION_OFF;
  context.validityCheck = verify ? QX_TIME_CHECK_ON : QX_TIME_CHECK_OFF;
  context.crlCheck = verify ? QX_CRL_CHECK_ON : QX_CRL_CHECK_OFF;
  if (verify) context.oldCrl = QX_OLD_CRL_ACCEPT;
  crypto_core::CopyContextPath(context.certPath, cert_path);
  if (QXEnvelopContextFile(&context, 0, org_path.c_str(), enveloped_path.c_str()) != 0) return FailFromCore();
  return 0;
}

// Enveloping for a recipient the user chooses (or the recipient cache
// holds).
int32_t CWebAgentCtrl::ExecEnvelopSelectCert(int32_t cert_verify, BSTR org_path, BSTR enveloped_path) {
  const std::optional<std::string> org = CText(org_path);
  if (!Given(org)) return Fail(ctl_err::kBadArgument);
  if (!FileExists(org->c_str())) return Fail(ctl_err::kNoFile);
  if (!crypto_core::Init()) return FailFromCore();

  std::string cert;
  const bool cache_on = (select_option_ & kCacheRecipient) != 0;
  if (cache_on && !cache_[kRecipientCertPath].empty()) {
    // The recipient chosen earlier, without the dialog; an entry that does
    // not open gives no path.
    cert = GetCacheEntry(kRecipientCertPath).value_or("");
  } else {
    CEnvelopCertDlg dlg;
    dlg.checkValidity = cert_verify;
    if (dlg.DoModal() != dialog::kIdOk) return Fail(ctl_err::kCertCancelled);
    cert = dlg.certPath;
    // Kept before the enveloping runs; a failed put only means the dialog
    // shows again next time.
    if (cache_on) PutCacheEntry(kRecipientCertPath, cert);
  }
  if (PathTooLong(cert)) return Fail(ctl_err::kBadArgument);
  return EnvelopFor(cert, cert_verify, *org, CText(enveloped_path).value_or(""));
}

// Opening ------------------------------------------------------------------

int32_t CWebAgentCtrl::ExecDevelop(int32_t out_type, BSTR cert_path, BSTR key_path, BSTR key_password,
                                   BSTR key_text) {
  if (in_data_.empty()) return Fail(ctl_err::kNoInput);
  const std::optional<std::string> cert = CText(cert_path), key = CText(key_path);
  std::optional<std::string> given_password = CText(key_password);
  SecretText password(given_password.value_or(""));
  if (given_password) SecureWipe(given_password->data(), given_password->size());
  if (!Given(cert) || !Given(key) || password.empty() || PathTooLong(*cert) || PathTooLong(*key))
    return Fail(ctl_err::kBadArgument);
  if (!FileExists(cert->c_str())) return Fail(ctl_err::kNoCertFile);
  if (!FileExists(key->c_str())) return Fail(ctl_err::kNoKeyFile);
  if (ResultPathRefused(out_type)) return Fail(ctl_err::kNoResultPath);

  const std::string prog_id = CText(key_text).value_or("");
  if (!prog_id.empty()) {
    std::optional<std::string> plain = DecryptString(prog_id, password.view());
    const bool opened = plain && !plain->empty();
    if (opened) password.Assign(*plain);
    if (plain) SecureWipe(plain->data(), plain->size());
    if (!opened) return Fail(ctl_err::kDecrypt);
  }
  result_type_ = static_cast<int16_t>(out_type);

  // The core reads the certificate for the government test, so it is set up
  // (with the page's profile) before that test, whichever branch follows.
  const std::string config = crypto_core::NamedConfigPath(ini_name_);
  if (QXInit(config.empty() ? nullptr : config.c_str()) != 0) return FailFromCore();
  return DevelopWith(out_type, *cert, *key, password, CoreInit::kDone);
}

// Opening with a certificate of the user's that the data was made for,
// chosen in the dialog (or the one the opening cache holds).
int32_t CWebAgentCtrl::ExecDevelopSelectCert(int32_t out_type) {
  if (in_data_.empty()) return Fail(ctl_err::kNoInput);
  if (ResultPathRefused(out_type)) return Fail(ctl_err::kNoResultPath);
  result_type_ = static_cast<int16_t>(out_type);
  if (!crypto_core::Init()) return FailFromCore();
  if (in_data_.size() > INT_MAX) return Fail(ctl_err::kNoInput);
  std::string recipients;
  if (!crypto_core::EnvelopedRecipients(in_data_.data(), static_cast<int>(in_data_.size()), &recipients)) return FailFromCore();

  CertChoice chosen;
  const bool cache_on = (select_option_ & kCacheOpen) != 0;
  const bool from_cache = cache_on && ReadCachedChoice(kOpenKeyPath, &chosen) &&
                          RecipientEntry(chosen.issuer, chosen.serial) == recipients;
  if (!from_cache) {
    CDevelopCertDlg dlg;
    dlg.recipientText = recipients;
    if (dlg.DoModal() != dialog::kIdOk) return Fail(ctl_err::kCertCancelled);
    chosen.cert_path = dlg.certPath;
    chosen.key_path = dlg.keyPath;
    chosen.password.Assign(dlg.password().view());
    chosen.issuer = dlg.issuerDN;
    chosen.serial = dlg.serialNumber;
    // Kept before the opening runs: a selection whose opening fails stays.
    if (cache_on) PutCachedChoice(kOpenKeyPath, chosen);
  }
  return DevelopWith(out_type, chosen.cert_path, chosen.key_path, chosen.password, CoreInit::kAgain);
}

int32_t CWebAgentCtrl::DevelopWith(int32_t out_type, const std::string& cert_path, const std::string& key_path,
                                   const SecretText& password, CoreInit core_init) {
  if (PathTooLong(cert_path) || PathTooLong(key_path)) return Fail(ctl_err::kBadArgument);
  if (in_data_.size() > INT_MAX) return Fail(ctl_err::kNoInput);
  const int length = static_cast<int>(in_data_.size());

  if (IsGovernmentCert(cert_path.c_str())) {
    enum { kInput, kCert, kKey, kContent, kCount };
    GpkiUse gpki;
    int rc = gpki.Start(kCount);
    if (rc == 0) rc = GPKI_BINSTR_SetData(in_data_.data(), length, gpki.string(kInput));
    if (rc == 0) rc = GPKI_STORAGE_ReadCert(gpki.context(), 1, cert_path.c_str(), GPKI_CERT_KM, gpki.string(kCert));
    if (rc == 0)
      rc = GPKI_STORAGE_ReadPriKey(gpki.context(), 1, key_path.c_str(), password.c_str(), GPKI_CERT_KM,
                                   gpki.string(kKey));
    if (rc == 0)
      rc = GPKI_CMS_ProcessEnvelopedData(gpki.context(), gpki.string(kCert), gpki.string(kKey),
                                         gpki.string(kInput), gpki.string(kContent));
    if (rc != 0) return FailWith(rc, gpki.ErrorText());
    const BINSTR* content = gpki.string(kContent);
    return StoreOutput(content->pData, content->nLen, out_type, Output::kAsIs);
  }

  if (core_init == CoreInit::kAgain && !crypto_core::Init()) return FailFromCore();
  QXContext context;
  if (QXSetDefaultContext(&context, QX_CONTEXT_DEVELOP) != 0) return FailFromCore();
  crypto_core::CopyContextPath(context.keyPath, key_path);
  crypto_core::CopyContextPath(context.certPath, cert_path);
  unsigned char* out = nullptr;
  int out_length = 0;
  const int rc = QXDevelopContext(&context, 0, password.c_str(), in_data_.data(), length, &out, &out_length);
  const size_t opened = out && out_length > 0 ? static_cast<size_t>(out_length) : 0;
  const int32_t stored = rc != 0 ? FailFromCore() : StoreOutput(out, opened, out_type, Output::kContent);
  // The opened content may be as secret as the key that opened it.
  SecureWipe(out, opened);
  QXFree(out);
  return stored;
}
