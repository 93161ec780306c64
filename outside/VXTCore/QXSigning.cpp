// Signed and enveloped data with the certificate and key an operation
// record names, and the password change of key files.
#include "internal/Core.h"
#include "internal/Credentials.h"

#include "Cms.h"
#include "Files.h"
#include "IniText.h"
#include "PrivateKey.h"

#include <climits>
#include <cstring>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

int CmsFailure(pki::CmsStatus st, int general) {
  switch (st) {
    case pki::CmsStatus::kUnsupported: return Fail(QX_ERR_ALGORITHM);
    case pki::CmsStatus::kNoContent: return Fail(QX_ERR_NO_CONTENT);
    default: return Fail(general);
  }
}

int Sign(const QXContext& ctx, int form, const char* password, int in_data, const unsigned char* data, int length,
         unsigned char** out, int* out_length) {
  if (int rc = RequireInit()) return rc;
  if ((!data && length != 0) || length < 0 || !out || !out_length) return Fail(QX_ERR_ARGUMENT);
  if (ctx.signFormat != QX_SIGNFORMAT_SIGNEDDATA) return Fail(QX_ERR_ARGUMENT, "signFormat");
  pki::X509Ptr cert;
  pki::PkeyPtr key;
  if (int rc = LoadCredentials(ctx, password, cert, key)) return rc;
  if (int rc = CheckCertificate(cert.get(), CheckFromContext(ctx))) return rc;
  const Settings settings = CurrentSettings();
  pki::SignRequest req;
  req.cert = cert.get();
  req.key = key.get();
  req.digest = DigestName(settings.digest);
  req.attached = in_data != 0;
  req.include_cert = ctx.signerCertOption != QX_SIGNER_CERT_NONE;
  req.time_attribute = ctx.signedAttrOption != QX_SIGNED_ATTRS_NO_TIME;
  req.signing_time = ctx.signingTime;
  std::vector<pki::X509Ptr> chain;
  if (ctx.signerCertOption == QX_SIGNER_CERT_CHAIN) {
    chain = IssuerChain(cert.get());
    for (auto& c : chain) req.extra_certs.push_back(c.get());
  }
  pki::Bytes der;
  if (pki::CmsStatus st = pki::SignData(req, data, static_cast<size_t>(length), der); st != pki::CmsStatus::kOk)
    return CmsFailure(st, QX_ERR_SIGN);
  return HandOutForm(form, der.data(), der.size(), out, out_length);
}

// A path given by the caller into a record field; refused when it does not fit.
int CopyPath(const std::string& path, char (&field)[QX_PATH_MAX]) {
  if (path.size() >= QX_PATH_MAX) return Fail(QX_ERR_PATH_TOO_LONG);
  std::memset(field, 0, QX_PATH_MAX);
  std::memcpy(field, path.data(), path.size());
  return 0;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXSignContext(QXContext* context, int form, int reserved, const char* password, int inData,
                                const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    if (!context || reserved != 0) return Fail(QX_ERR_ARGUMENT);
    return Sign(*context, form, password, inData, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXSign(const char* profilePath, int form, int reserved, const char* password, int inData,
                         const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!profilePath || !*profilePath || reserved != 0) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes text;
    std::string path = profilePath;
    if (pki::ReadWholeFile(path, text, size_t{1} << 20) != pki::FileStatus::kOk) {
      path += ".spf";
      if (pki::ReadWholeFile(path, text, size_t{1} << 20) != pki::FileStatus::kOk)
        return Fail(QX_ERR_FILE_READ, profilePath);
    }
    pki::IniText ini;
    if (!ini.Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())))
      return Fail(QX_ERR_CONFIG, path);
    QXContext ctx;
    QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN);
    const std::string* cert = ini.Find("Context", "SignCertFilePath");
    const std::string* key = ini.Find("Context", "SignPrivKeyPath");
    if (!cert || !key) return Fail(QX_ERR_CONFIG, path);
    if (int rc = CopyPath(*cert, ctx.certPath)) return rc;
    if (int rc = CopyPath(*key, ctx.keyPath)) return rc;
    if (const std::string* v = ini.Find("Context", "PathValidationOp"))
      ctx.pathValidation = *v == "VALIDATION_ON" ? QX_PATH_VALIDATION_ON : QX_PATH_VALIDATION_OFF;
    if (const std::string* v = ini.Find("Context", "CrlCheckOption"))
      ctx.crlCheck = *v == "CRL_CHECK" ? QX_CRL_CHECK_ON : QX_CRL_CHECK_OFF;
    if (const std::string* v = ini.Find("Context", "CertValidTimeChkFlag"))
      ctx.validityCheck = *v == "TIME_CHECK" ? QX_TIME_CHECK_ON : QX_TIME_CHECK_OFF;
    return Sign(ctx, form, password, inData, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXVerifyContext(QXContext* context, int form, int inData, const unsigned char* signedData,
                                  int length, const unsigned char* content, int contentLength, unsigned char** out,
                                  int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!context || !out || !outLength || contentLength < 0 || (!content && contentLength != 0))
      return Fail(QX_ERR_ARGUMENT);
    pki::Bytes input;
    if (int rc = TakeInput(form, signedData, length, input)) return rc;
    pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_signed);
    if (!cms) return Fail(QX_ERR_SIGNED_DATA);
    pki::Bytes detached;
    const pki::Bytes* detached_ptr = nullptr;
    if (content) {
      detached.assign(content, content + contentLength);
      detached_ptr = &detached;
    }
    if (inData == 0 && !detached_ptr) return Fail(QX_ERR_NO_CONTENT);
    pki::Bytes result;
    pki::X509Ptr signer;
    switch (pki::VerifySignature(cms.get(), detached_ptr, result, signer)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kNoContent: return Fail(QX_ERR_NO_CONTENT);
      case pki::CmsStatus::kBadFormat: return Fail(QX_ERR_SIGNED_DATA);
      default: return Fail(QX_ERR_SIGNATURE);
    }
    CheckRequest check = CheckFromContext(*context);
    pki::X509StackPtr carried(CMS_get1_certs(cms.get()));
    pki::ClearErrors();
    if (carried)
      for (int i = 0; i < sk_X509_num(carried.get()); ++i) check.intermediates.push_back(sk_X509_value(carried.get(), i));
    if (int rc = CheckCertificate(signer.get(), check)) return rc;
    return HandOut(result.data(), result.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXEnvelopContextFile(QXContext* context, int form, const char* inPath, const char* outPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!context || !inPath || !*inPath || !outPath || !*outPath) return Fail(QX_ERR_ARGUMENT);
    pki::X509Ptr cert;
    if (int rc = LoadCertificate(*context, cert)) return rc;
    if (int rc = CheckCertificate(cert.get(), CheckFromContext(*context))) return rc;
    pki::Bytes data;
    if (pki::ReadWholeFile(inPath, data) != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_READ, inPath);
    pki::Bytes der;
    const std::string cipher = CurrentSettings().envelop_cipher;
    if (pki::CmsStatus st = pki::EnvelopData(cert.get(), cipher.c_str(), data.data(), data.size(), der);
        st != pki::CmsStatus::kOk)
      return CmsFailure(st, QX_ERR_ENVELOP);
    pki::FileStatus written;
    if (form == 1) {
      const std::string text = Base64Encode(der.data(), der.size());
      written = pki::WriteWholeFile(outPath, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    } else {
      written = pki::WriteWholeFile(outPath, der.data(), der.size());
    }
    if (written != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_WRITE, outPath);
    return 0;
  });
}

BUNDLE_EXPORT int QXDevelopContext(QXContext* context, int form, const char* password, const unsigned char* data,
                                   int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!context || !out || !outLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes input;
    if (int rc = TakeInput(form, data, length, input)) return rc;
    pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_enveloped);
    if (!cms) return Fail(QX_ERR_ENVELOPED_DATA);
    pki::X509Ptr cert;
    pki::PkeyPtr key;
    if (int rc = LoadCredentials(*context, password, cert, key)) return rc;
    pki::SecretBytes content;
    switch (pki::OpenEnvelopedData(cms.get(), cert.get(), key.get(), content)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kNotRecipient: return Fail(QX_ERR_NOT_RECIPIENT);
      case pki::CmsStatus::kBadFormat: return Fail(QX_ERR_ENVELOPED_DATA);
      case pki::CmsStatus::kUnsupported: return Fail(QX_ERR_ALGORITHM);
      default: return Fail(QX_ERR_DEVELOP);
    }
    return HandOut(content.data(), content.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXGetDNsFromEnvelopedData(int form, const unsigned char* data, int length, char* text,
                                            int* textLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!textLength || (text && *textLength < 0)) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes input;
    if (int rc = TakeData(form, data, length, input)) return rc;
    pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_enveloped);
    std::vector<pki::RecipientId> recipients;
    if (!cms || !pki::ListRecipients(cms.get(), recipients)) return Fail(QX_ERR_ENVELOPED_DATA);
    std::string all;
    for (const auto& r : recipients) all += r.issuer + "$" + r.serial + "|";
    if (all.size() > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_BUFFER_TOO_SMALL);
    if (text) {
      if (static_cast<size_t>(*textLength) < all.size()) return Fail(QX_ERR_BUFFER_TOO_SMALL);
      std::memcpy(text, all.data(), all.size());
    }
    *textLength = static_cast<int>(all.size());
    return 0;
  });
}

BUNDLE_EXPORT int QXChangePrivateKeyPassword(const char* oldPassword, const char* newPassword,
                                             const unsigned char* key, int length, unsigned char** newKey,
                                             int* newLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!oldPassword || !key || length <= 0) return Fail(QX_ERR_ARGUMENT);
    if (!newPassword) {
      pki::PkeyPtr opened;
      return KeyResult(pki::OpenPrivateKey(key, static_cast<size_t>(length), oldPassword, opened));
    }
    if (!newKey || !newLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes sealed;
    if (int rc = KeyResult(pki::ChangeKeyPassword(key, static_cast<size_t>(length), oldPassword, newPassword, sealed)))
      return rc;
    return HandOut(sealed.data(), sealed.size(), newKey, newLength);
  });
}

}  // extern "C"
