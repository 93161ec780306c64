// Signing and verifying: CMS signed data over the page's input, made with a
// certificate the user picks (or the one the signing cache holds), with
// certificate and key files the page names, or checked and opened again.
// Government certificates go through the government PKI library, all others
// through the crypto core.
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Cfgstage.h"
#include "ControlErrors.h"
#include "FileUtil.h"
#include "GovernmentCert.h"
#include "GpkiUse.h"
#include "PrinterList.h"
#include "SecretBytes.h"
#include "SecretText.h"
#include "SecureWipe.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"
#include "WinPath.h"
#include "gpkiapi.h"
#include "internal/ArgText.h"
#include "internal/CryptoCore.h"
#include "internal/Picker.h"
#include "internal/SelectionCache.h"

namespace {

// Paths longer than this are refused for every output type, not only for file output.
constexpr size_t kResultPathMax = 260;
// Other picker results count as a choice made.
constexpr int kSelectCancelled = -2;
constexpr int kSelectNoService = -1;

// The certificate a signing uses: files, or (a token, smart card or phone)
// the bytes the picker handed over.
struct Signer : CertChoice {
  std::vector<uint8_t> cert_bytes;
  SecretBytes key_bytes;
  // An empty certificate path marks a choice handed over as bytes.
  bool as_bytes() const { return cert_path.empty(); }
};

}  // namespace

// Results ----------------------------------------------------------------

int32_t CWebAgentCtrl::FailWith(int32_t code, std::string_view text) {
  // Returns the same -1 that the other failure paths return, with the library's own code and text
  // in place of a control error.
  SetErrCode(code);
  SetErrText(text);
  return -1;
}

bool CWebAgentCtrl::ResultPathRefused(int32_t out_type) const {
  // Example: kOutFile with no path is refused, and a 261-character path is refused even when the
  // result goes to memory.
  return (out_type == kOutFile && result_path_.empty()) || result_path_.size() > kResultPathMax;
}

int32_t CWebAgentCtrl::StoreOutput(const uint8_t* data, size_t length, int32_t out_type, Output kind) {
  const auto type = static_cast<int16_t>(out_type);
  if (out_type == kOutFile) {
    // Written whole beside the name and then renamed into place: a failed
    // write leaves no part of a result behind.
    if (length > INT_MAX ||
        WriteWholeFile(result_path_.c_str(), data, static_cast<int>(length),
                       kFileModeCreate | kFileModeWrite | kFileTypeBinary) != 0)
      return Fail(ctl_err::kCreateFile);
    // For file output, the result the page reads back is the path, not the data.
    StoreResult(ControlBuffer(result_path_.begin(), result_path_.end()), type);
    return 0;
  }
  // Base64 is made here only for data not already in final form: the core encodes signed data
  // itself when asked, and kAsIs is stored unchanged.
  if (out_type == kOutBase64 && kind != Output::kCoreSigned && kind != Output::kAsIs) {
    std::string text;
    if (length > INT_MAX || !crypto_core::Base64Encode(data, static_cast<int>(length), &text)) return FailFromCore();
    StoreResult(ControlBuffer(text.begin(), text.end()), type);
    return 0;
  }
  // Signed data is kept whatever type the page named (GetData refuses the
  // unknown ones); content only for the types it can be handed out as.
  if (kind == Output::kContent && out_type != kOutBytes) return 0;
  StoreResult(ControlBuffer(data, data + length), type);
  return 0;
}

// Signing ----------------------------------------------------------------

int32_t CWebAgentCtrl::ExecSign(int32_t out_type, int32_t in_data, BSTR dn_filter, BSTR ca_filter,
                                BSTR policy_filter) {
  // Input and path are checked before `result_type_` is set, so a refused call leaves the previous
  // result type in place.
  if (in_data_.empty()) return Fail(ctl_err::kNoInput);
  if (ResultPathRefused(out_type)) return Fail(ctl_err::kNoResultPath);
  result_type_ = static_cast<int16_t>(out_type);

  Signer signer;
  const bool cache_on = (select_option_ & kCacheSign) != 0;
  // The certificate chosen earlier is used without the picker.
  if (!cache_on || !ReadCachedChoice(kSignKeyPath, &signer)) {
    // Read at each call, so a ScopedExports in force can stand in another picker.
    const picker::Exports& pick = picker::Current();
    const char* config = InitConfig("");
    const std::string dn = CText(dn_filter).value_or(""), ca = CText(ca_filter).value_or(""),
                      policy = CText(policy_filter).value_or("");
    // A null configuration is passed as an empty string, never as null.
    const int chosen = pick.ExecSelectCert(config ? config : "", dn.c_str(), ca.c_str(), policy.c_str(), "", "");
    if (chosen == kSelectCancelled) return Fail(ctl_err::kCertCancelled);
    if (chosen == kSelectNoService) return Fail(ctl_err::kNoCoreService);
    // The picker holds the choice, password included, until it is told to
    // drop it; it is told on every way out of here, once the items and
    // bytes are copied.
    struct DropChoice {
      const picker::Exports& pick;
      ~DropChoice() { pick.GetSelectCertInfo(0); }
    } drop_choice{pick};
    // A null item reads as an empty string; items 1 to 5 are certificate path, key path, password,
    // issuer and serial.
    auto item = [&](unsigned n) {
      const char* text = pick.GetSelectCertInfo(n);
      return std::string(text ? text : "");
    };
    signer.cert_path = item(1);
    signer.key_path = item(2);
    std::string password = item(3);
    signer.password.Assign(password);
    SecureWipe(password.data(), password.size());
    signer.issuer = item(4);
    signer.serial = item(5);
    // Only file-based choices are put in the cache; a choice handed over as bytes is picked again
    // at the next signing.
    if (signer.as_bytes()) {
      // A certificate without files: its bytes, copied at once; the
      // picker's copies go back to it (wiped) right away.
      uint8_t* cert = nullptr;
      uint8_t* key = nullptr;
      uint32_t cert_length = 0, key_length = 0;
      // A result of -1 fails at once; a call that succeeds yet yields no certificate bytes fails
      // at the check below.
      if (pick.GetCertBinData(&cert, &cert_length, &key, &key_length) == -1) return Fail(ctl_err::kNoCertData);
      if (cert) signer.cert_bytes.assign(cert, cert + cert_length);
      if (key) signer.key_bytes.Assign(key, key_length);
      pick.MemoryFree(cert);
      pick.MemoryFree(key);
      if (signer.cert_bytes.empty()) return Fail(ctl_err::kNoCertData);
    } else if (cache_on) {
      // Kept before the signing runs.
      PutCachedChoice(kSignKeyPath, signer);
    }
  }

  if (!crypto_core::Init()) return FailFromCore();
  // Government certificates are recognised from the bytes or from the file, whichever form the
  // choice has.
  const bool government =
      signer.as_bytes() ? IsGovernmentCertBytes(signer.cert_bytes) : IsGovernmentCert(signer.cert_path.c_str());
  if (government) return SignWithGovernment(out_type, signer.cert_path, signer.key_path, signer.password.c_str());

  QXContext context;
  if (QXSetDefaultContext(&context, QX_CONTEXT_SIGN) != 0) return FailFromCore();
  if (signer.as_bytes()) {
    // Both lengths must fit the record's 32-bit fields.
    if (signer.cert_bytes.size() > INT_MAX || signer.key_bytes.size() > INT_MAX) return Fail(ctl_err::kNoCertData);
    // The record points into `signer`'s own buffers; SignWithCore clears those pointers before
    // `signer` goes out of scope.
    context.keyStorage = QX_KEY_STORAGE_MEMORY;
    context.certLength = static_cast<uint32_t>(signer.cert_bytes.size());
    context.certBytes = signer.cert_bytes.data();
    context.keyLength = static_cast<uint32_t>(signer.key_bytes.size());
    context.keyBytes = signer.key_bytes.data();
  } else {
    crypto_core::CopyContextPath(context.keyPath, signer.key_path);
    crypto_core::CopyContextPath(context.certPath, signer.cert_path);
  }
  // The page signs what it shows; the signer's own checks are the
  // picker's.
  context.pathValidation = QX_PATH_VALIDATION_OFF;
  context.validityCheck = QX_TIME_CHECK_OFF;
  context.crlCheck = QX_CRL_CHECK_OFF;
  return SignWithCore(&context, out_type, in_data, signer.password.c_str());
}

int32_t CWebAgentCtrl::ExecSignHidden(int32_t out_type, int32_t in_data, BSTR cert_path, BSTR key_path,
                                      BSTR key_password, BSTR key_text) {
  if (in_data_.empty()) return Fail(ctl_err::kNoInput);
  const std::optional<std::string> cert = CText(cert_path), key = CText(key_path);
  std::optional<std::string> given_password = CText(key_password);
  // The password moves into a SecretText at once and the temporary copy is wiped; the checks below
  // run on the SecretText.
  SecretText password(given_password.value_or(""));
  if (given_password) SecureWipe(given_password->data(), given_password->size());
  // An empty password is refused like a missing path.
  if (!cert || cert->empty() || !key || key->empty() || password.empty()) return Fail(ctl_err::kBadArgument);
  if (!FileExists(cert->c_str())) return Fail(ctl_err::kNoCertFile);
  if (!FileExists(key->c_str())) return Fail(ctl_err::kNoKeyFile);
  if (ResultPathRefused(out_type)) return Fail(ctl_err::kNoResultPath);
  result_type_ = static_cast<int16_t>(out_type);

  const std::string config = crypto_core::NamedConfigPath(ini_name_);
  // Without a named configuration the core starts with a null path.
  if (QXInit(config.empty() ? nullptr : config.c_str()) != 0) return FailFromCore();

  const std::string prog_id = CText(key_text).value_or("");
  if (!prog_id.empty()) {
    // When key text is given it is deciphered with the given password and the result replaces that
    // password; an empty or failed result fails with kDecrypt.
    std::optional<std::string> plain = DecryptString(prog_id, password.view());
    if (!plain || plain->empty()) {
      if (plain) SecureWipe(plain->data(), plain->size());
      return Fail(ctl_err::kDecrypt);
    }
    password.Assign(*plain);
    SecureWipe(plain->data(), plain->size());
  }

  if (IsGovernmentCert(cert->c_str())) return SignWithGovernment(out_type, *cert, *key, password.c_str());
  QXContext context;
  if (QXSetDefaultContext(&context, QX_CONTEXT_SIGN) != 0) return FailFromCore();
  crypto_core::CopyContextPath(context.keyPath, *key);
  crypto_core::CopyContextPath(context.certPath, *cert);
  // Only this entry point stamps the signing time; ExecSign leaves the record's default.
  context.signingTime = static_cast<int64_t>(std::time(nullptr));
  return SignWithCore(&context, out_type, in_data, password.c_str());
}

int32_t CWebAgentCtrl::SignWithCore(QXContext* context, int32_t out_type, int32_t in_data, const char* password) {
  if (in_data_.size() > INT_MAX) return Fail(ctl_err::kNoInput);
  unsigned char* out = nullptr;
  int out_length = 0;
  // Passing 1 asks the core for Base64 output, which StoreOutput then keeps unchanged.
  const int rc = QXSignContext(context, out_type == kOutBase64 ? 1 : 0, 0, password, in_data, in_data_.data(),
                               static_cast<int>(in_data_.size()), &out, &out_length);
  // The record pointed at the signer's blocks; they stay ours.
  context->certBytes = nullptr;
  context->keyBytes = nullptr;
  // The key path is wiped from the record whether the signing succeeded or not.
  SecureWipe(context->keyPath, sizeof context->keyPath);
  if (rc != 0) {
    // The output buffer goes back to the core on failure too.
    QXFree(out);
    return FailFromCore();
  }
  // The core made Base64 text itself when asked for it.
  const int32_t stored = StoreOutput(out, out_length < 0 ? 0 : static_cast<size_t>(out_length), out_type,
                                     Output::kCoreSigned);
  QXFree(out);
  return stored;
}

int32_t CWebAgentCtrl::SignWithGovernment(int32_t out_type, const std::string& cert_path,
                                          const std::string& key_path, const char* password) {
  // Indexes of the GPKI strings this call uses; kCount tells Start how many to set up.
  enum { kData, kCert, kKey, kSigned, kCount };
  GpkiUse gpki;
  if (int rc = gpki.Start(kCount)) return FailWith(rc, gpki.ErrorText());
  if (in_data_.size() > INT_MAX) return Fail(ctl_err::kNoInput);
  // Each step runs only while the previous one returned 0, so the first failing code and its
  // library text are what the page sees.
  int rc = GPKI_BINSTR_SetData(in_data_.data(), static_cast<int>(in_data_.size()), gpki.string(kData));
  if (rc == 0) rc = GPKI_STORAGE_ReadCert(gpki.context(), 1, cert_path.c_str(), GPKI_CERT_SIGN, gpki.string(kCert));
  if (rc == 0)
    rc = GPKI_STORAGE_ReadPriKey(gpki.context(), 1, key_path.c_str(), password, GPKI_CERT_SIGN, gpki.string(kKey));
  if (rc == 0)
    rc = GPKI_CMS_MakeSignedData(gpki.context(), gpki.string(kCert), gpki.string(kKey), gpki.string(kData), 0,
                                 gpki.string(kSigned));
  if (rc != 0) return FailWith(rc, gpki.ErrorText());
  const BINSTR* signed_data = gpki.string(kSigned);
  // The government library returns raw signed data, so StoreOutput makes Base64 here when the page
  // asked for it.
  return StoreOutput(signed_data->pData, signed_data->nLen, out_type, Output::kSigned);
}

// Verifying --------------------------------------------------------------

int32_t CWebAgentCtrl::ExecVerify(int32_t out_type, int32_t in_data) {
  if (in_data_.empty()) return Fail(ctl_err::kNoInput);
  if (ResultPathRefused(out_type)) return Fail(ctl_err::kNoResultPath);
  result_type_ = static_cast<int16_t>(out_type);
  if (!crypto_core::Init()) return FailFromCore();
  if (in_data_.size() > INT_MAX) return Fail(ctl_err::kNoInput);
  const int length = static_cast<int>(in_data_.size());
  // The signer's details come from the signed data before any verifying, and they alone choose
  // which library verifies.
  auto info = std::make_unique<CertFullInfo>();
  if (!crypto_core::SignerCertificateInfo(in_data_.data(), length, info.get())) return FailFromCore();
  // The issuer field may lack a NUL, so its length is bounded by the field size.
  const std::string issuer(info->issuerDN, strnlen(info->issuerDN, sizeof info->issuerDN));
  if (IsGovernmentIssuer(issuer)) return VerifyWithGovernment(out_type);

  QXContext context;
  if (QXSetDefaultContext(&context, QX_CONTEXT_VERIFY) != 0) return FailFromCore();
  // Only a property value of 1 switches a check on; any other value leaves it off.
  context.pathValidation = path_validation_ == 1 ? QX_PATH_VALIDATION_ON : QX_PATH_VALIDATION_OFF;
  context.validityCheck = valid_time_check_ == 1 ? QX_TIME_CHECK_ON : QX_TIME_CHECK_OFF;
  context.crlCheck = crl_check_ == 1 ? QX_CRL_CHECK_ON : QX_CRL_CHECK_OFF;
  // Example: use_old_crl_ 0 refuses old CRLs, 1 accepts them, and any other value such as 2 leaves
  // the core's default.
  context.oldCrl = use_old_crl_ == 0 ? QX_OLD_CRL_REFUSE : use_old_crl_ == 1 ? QX_OLD_CRL_ACCEPT : QX_OLD_CRL_DEFAULT;
  unsigned char* out = nullptr;
  int out_length = 0;
  int rc;
  // An in_data of 0 marks a detached signature; any other value is passed on to the core as given.
  if (in_data == 0) {
    // A detached signature: the content comes from the page.
    if (org_data_.empty()) return Fail(ctl_err::kNoOrgData);
    if (org_data_.size() > INT_MAX) return Fail(ctl_err::kNoOrgData);
    rc = QXVerifyContext(&context, 0, 0, in_data_.data(), length, org_data_.data(),
                         static_cast<int>(org_data_.size()), &out, &out_length);
  } else {
    rc = QXVerifyContext(&context, 0, in_data, in_data_.data(), length, nullptr, 0, &out, &out_length);
  }
  if (rc != 0) {
    QXFree(out);
    return FailFromCore();
  }
  // Content is kept only for the output types StoreOutput hands content out as; for others the
  // call still succeeds with no result stored.
  const int32_t stored = StoreOutput(out, out_length < 0 ? 0 : static_cast<size_t>(out_length), out_type,
                                     Output::kContent);
  QXFree(out);
  return stored;
}

int32_t CWebAgentCtrl::VerifyWithGovernment(int32_t out_type) {
  enum { kSigned, kContent, kSignerCert, kCount };
  GpkiUse gpki;
  if (int rc = gpki.Start(kCount)) return FailWith(rc, gpki.ErrorText());
  GPKI_SIGNED_INFO signed_info{};
  // The INT_MAX bound on the input was already checked by ExecVerify before it called here.
  int rc = GPKI_BINSTR_SetData(in_data_.data(), static_cast<int>(in_data_.size()), gpki.string(kSigned));
  if (rc == 0)
    rc = GPKI_CMS_ProcessSignedData(gpki.context(), gpki.string(kSigned), gpki.string(kContent),
                                    gpki.string(kSignerCert), &signed_info);
  // Government roots are added before the environment is set and the signer's certificate is
  // checked.
  if (rc == 0) rc = gpki.AddGovernmentRoots();
  if (rc == 0) rc = GPKI_CERT_SetVerifyEnv(gpki.context(), 0, 6, 1, 0, 0);
  if (rc == 0) {
    const std::string config = GovernmentConfigPath();
    // The certificate check reads the government configuration path; a failure in any step returns
    // the library's code and text.
    rc = GPKI_CERT_Verify(gpki.context(), gpki.string(kSignerCert), GPKI_CERT_SIGN, nullptr, config.c_str(), 0,
                          nullptr, nullptr);
  }
  if (rc != 0) return FailWith(rc, gpki.ErrorText());
  const BINSTR* content = gpki.string(kContent);
  // The opened content follows the same output rules as content from the core.
  return StoreOutput(content->pData, content->nLen, out_type, Output::kContent);
}
