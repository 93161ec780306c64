// Signed and enveloped data with the certificate and key an operation
// record names, and the password change of key files.
#include "internal/Core.h"
#include "internal/Credentials.h"
#include "internal/Profile.h"

#include "Cms.h"
#include "Files.h"
#include "IniText.h"
#include "PrivateKey.h"

#include <climits>
#include <cstring>

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

// Maps a CMS status to an error code: an unsupported algorithm and missing content get their own
// codes, and every other failure becomes general, which is QX_ERR_SIGN when signing and
// QX_ERR_ENVELOP when enveloping.
int CmsFailure(pki::CmsStatus st, int general) {
  switch (st) {
    case pki::CmsStatus::kUnsupported: return Fail(QX_ERR_ALGORITHM);
    case pki::CmsStatus::kNoContent: return Fail(QX_ERR_NO_CONTENT);
    default: return Fail(general);
  }
}

// CMS SignedData of the data by the record's certificate and key.
int SignDer(const QXContext& ctx, const char* password, int in_data, const unsigned char* data, int length,
            pki::Bytes& der, pki::X509Ptr* signer = nullptr) {
  if (int rc = RequireInit()) return rc;
  // A null data pointer is allowed only with length 0, which signs empty content; a negative
  // length is refused before any credential is loaded.
  if ((!data && length != 0) || length < 0) return Fail(QX_ERR_ARGUMENT);
  // Only the SignedData format is produced, and any other signFormat fails before the password is
  // used.
  if (ctx.signFormat != QX_SIGNFORMAT_SIGNEDDATA) return Fail(QX_ERR_ARGUMENT, "signFormat");
  pki::X509Ptr cert;
  pki::PkeyPtr key;
  if (int rc = LoadCredentials(ctx, password, cert, key)) return rc;
  // The signer certificate is checked against the record's rules before signing, so a certificate
  // the check rejects yields no signature.
  if (int rc = CheckCertificate(cert.get(), CheckFromContext(ctx))) return rc;
  const Settings settings = CurrentSettings();
  pki::SignRequest req;
  req.cert = cert.get();
  req.key = key.get();
  // The digest comes from the current settings, not from the record.
  req.digest = DigestName(settings.digest);
  // A nonzero in_data puts the content inside the SignedData; zero makes a detached signature,
  // which Verify can check only when given the content.
  req.attached = in_data != 0;
  // Any option other than QX_SIGNER_CERT_NONE includes the signer certificate;
  // QX_SIGNER_CERT_CHAIN also adds its issuers below.
  req.include_cert = ctx.signerCertOption != QX_SIGNER_CERT_NONE;
  req.time_attribute = ctx.signedAttrOption != QX_SIGNED_ATTRS_NO_TIME;
  req.signing_time = ctx.signingTime;
  // chain owns the issuer certificates while req.extra_certs holds only raw pointers, so it is
  // declared here to outlive the SignData call.
  std::vector<pki::X509Ptr> chain;
  if (ctx.signerCertOption == QX_SIGNER_CERT_CHAIN) {
    chain = IssuerChain(cert.get());
    for (auto& c : chain) req.extra_certs.push_back(c.get());
  }
  if (pki::CmsStatus st = pki::SignData(req, data, static_cast<size_t>(length), der); st != pki::CmsStatus::kOk)
    return CmsFailure(st, QX_ERR_SIGN);
  // The certificate is moved to the caller only on success; on any failure *signer is left as it
  // was.
  if (signer) *signer = std::move(cert);
  return 0;
}

int Sign(const QXContext& ctx, int form, const char* password, int in_data, const unsigned char* data, int length,
         unsigned char** out, int* out_length) {
  // The output pointers are checked before the key is opened, so a bad call spends no password
  // attempt.
  if (!out || !out_length) return Fail(QX_ERR_ARGUMENT);
  pki::Bytes der;
  if (int rc = SignDer(ctx, password, in_data, data, length, der)) return rc;
  return HandOutForm(form, der.data(), der.size(), out, out_length);
}

// CMS EnvelopedData of the data for the certificate of the record.
int EnvelopDer(const QXContext& ctx, const uint8_t* data, size_t size, pki::Bytes& der) {
  pki::X509Ptr cert;
  // Enveloping needs only the recipient certificate: no key is loaded and no password is used.
  if (int rc = LoadCertificate(ctx, cert)) return rc;
  if (int rc = CheckCertificate(cert.get(), CheckFromContext(ctx))) return rc;
  // The cipher name is copied into a string so its c_str stays valid through the whole EnvelopData
  // call.
  const std::string cipher = CurrentSettings().envelop_cipher;
  if (pki::CmsStatus st = pki::EnvelopData(cert.get(), cipher.c_str(), data, size, der); st != pki::CmsStatus::kOk)
    return CmsFailure(st, QX_ERR_ENVELOP);
  return 0;
}

int Verify(const QXContext& ctx, int form, int in_data, const unsigned char* signed_data, int length,
           const unsigned char* content, int content_length, unsigned char** out, int* out_length) {
  if (int rc = RequireInit()) return rc;
  // Content may be null only with contentLength 0, and null content means no detached content was
  // supplied.
  if (!out || !out_length || content_length < 0 || (!content && content_length != 0)) return Fail(QX_ERR_ARGUMENT);
  pki::Bytes input;
  if (int rc = TakeInput(form, signed_data, length, input)) return rc;
  pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_signed);
  if (!cms) return Fail(QX_ERR_SIGNED_DATA);
  pki::Bytes detached;
  const pki::Bytes* detached_ptr = nullptr;
  // Supplied content is passed as detached content even when in_data is nonzero.
  if (content) {
    detached.assign(content, content + content_length);
    detached_ptr = &detached;
  }
  // A signature without attached content (in_data 0) and with none supplied cannot be checked, so
  // this fails before the signature is looked at.
  if (in_data == 0 && !detached_ptr) return Fail(QX_ERR_NO_CONTENT);
  pki::Bytes result;
  pki::X509Ptr signer;
  // Only a valid signature fills result with the signed content and signer with the signing
  // certificate; any status not listed becomes QX_ERR_SIGNATURE.
  switch (pki::VerifySignature(cms.get(), detached_ptr, result, signer)) {
    case pki::CmsStatus::kOk: break;
    case pki::CmsStatus::kNoContent: return Fail(QX_ERR_NO_CONTENT);
    case pki::CmsStatus::kBadFormat: return Fail(QX_ERR_SIGNED_DATA);
    default: return Fail(QX_ERR_SIGNATURE);
  }
  // The signer certificate is checked only after the signature holds, with the certificates the
  // message carries offered as intermediates.
  CheckRequest check = CheckFromContext(ctx);
  // CMS_get1_certs returns null when the message carries no certificates, and the error queue is
  // cleared so that case leaves no stale OpenSSL error.
  pki::X509StackPtr carried(CMS_get1_certs(cms.get()));
  pki::ClearErrors();
  if (carried)
    for (int i = 0; i < sk_X509_num(carried.get()); ++i) check.intermediates.push_back(sk_X509_value(carried.get(), i));
  if (int rc = CheckCertificate(signer.get(), check)) return rc;
  // The caller receives the signed content, attached or detached, not the SignedData itself.
  return HandOut(result.data(), result.size(), out, out_length);
}

int Develop(const QXContext& ctx, int form, const char* password, const unsigned char* data, int length,
            unsigned char** out, int* out_length) {
  if (int rc = RequireInit()) return rc;
  if (!out || !out_length) return Fail(QX_ERR_ARGUMENT);
  pki::Bytes input;
  if (int rc = TakeInput(form, data, length, input)) return rc;
  // Input that is not EnvelopedData fails before the password is used to open the key.
  pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_enveloped);
  if (!cms) return Fail(QX_ERR_ENVELOPED_DATA);
  pki::X509Ptr cert;
  pki::PkeyPtr key;
  if (int rc = LoadCredentials(ctx, password, cert, key)) return rc;
  pki::SecretBytes content;
  // Both the record's certificate and its key go to OpenEnvelopedData; a message not addressed to
  // that certificate gives QX_ERR_NOT_RECIPIENT.
  switch (pki::OpenEnvelopedData(cms.get(), cert.get(), key.get(), content)) {
    case pki::CmsStatus::kOk: break;
    case pki::CmsStatus::kNotRecipient: return Fail(QX_ERR_NOT_RECIPIENT);
    case pki::CmsStatus::kBadFormat: return Fail(QX_ERR_ENVELOPED_DATA);
    case pki::CmsStatus::kUnsupported: return Fail(QX_ERR_ALGORITHM);
    default: return Fail(QX_ERR_DEVELOP);
  }
  return HandOut(content.data(), content.size(), out, out_length);
}

// A record for an operation of `kind` from the profile at `path`.
int ContextFromFile(const char* path, int kind, QXContext& ctx) {
  Profile profile;
  // Sign and verify records are read from an .spf profile and every other kind from .epf; for
  // example QX_CONTEXT_DEVELOP reads an .epf profile.
  if (int rc = ReadProfile(path, kind == QX_CONTEXT_SIGN || kind == QX_CONTEXT_VERIFY ? ".spf" : ".epf", profile))
    return rc;
  // The defaults for the kind are set first and the profile is then applied on top of them.
  QXSetDefaultContext(&ctx, kind);
  return ContextFromProfile(profile, kind, ctx);
}

// A whole input file, and an output file in the form asked for.
int ReadInput(const char* path, pki::Bytes& data) {
  if (!path || !*path) return Fail(QX_ERR_ARGUMENT);
  if (pki::ReadWholeFile(path, data) != pki::FileStatus::kOk) return Fail(QX_ERR_FILE_READ, path);
  // Files over INT_MAX bytes are refused because callers pass data.size() on as an int.
  if (data.size() > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_FILE_READ, path);
  return 0;
}

int WriteOutput(const char* path, int form, const pki::Bytes& der) {
  if (!path || !*path) return Fail(QX_ERR_ARGUMENT);
  pki::FileStatus written;
  // Form 1 writes the DER as base64 text; any other form value writes the raw DER bytes.
  if (form == 1) {
    const std::string text = base64::Encode(der.data(), der.size());
    written = pki::WriteWholeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  } else {
    written = pki::WriteWholeFile(path, der.data(), der.size());
  }
  return written == pki::FileStatus::kOk ? 0 : Fail(QX_ERR_FILE_WRITE, path);
}

// Signed data, enveloped for the profile's recipient (or, without one, for
// the signer's own certificate).
int SignAndEnvelopDer(const char* profile_path, const char* password, int in_data, const unsigned char* data,
                      int length, pki::Bytes& der) {
  if (int rc = RequireInit()) return rc;
  Profile profile;
  // One .spf profile supplies both records, the signer's and the recipient's.
  if (int rc = ReadProfile(profile_path, ".spf", profile)) return rc;
  QXContext sign;
  QXSetDefaultContext(&sign, QX_CONTEXT_SIGN);
  if (int rc = ContextFromProfile(profile, QX_CONTEXT_SIGN, sign)) return rc;
  QXContext envelop;
  QXSetDefaultContext(&envelop, QX_CONTEXT_ENVELOP);
  // Without a recipient certificate in the profile, the signer's own certificate becomes the
  // recipient.
  if (profile.recipient_cert.empty()) profile.recipient_cert = profile.sign_cert;
  if (int rc = ContextFromProfile(profile, QX_CONTEXT_ENVELOP, envelop)) return rc;
  pki::Bytes signed_der;
  // Signing comes first and the whole SignedData DER becomes the enveloped content, so Develop on
  // the result yields a SignedData for Verify.
  if (int rc = SignDer(sign, password, in_data, data, length, signed_der)) return rc;
  return EnvelopDer(envelop, signed_der.data(), signed_der.size(), der);
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXSignContext(QXContext* context, int form, int reserved, const char* password, int inData,
                                const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    // reserved must be 0; the init check happens inside SignDer, after Sign has checked the output
    // pointers.
    if (!context || reserved != 0) return Fail(QX_ERR_ARGUMENT);
    return Sign(*context, form, password, inData, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXSign(const char* profilePath, int form, int reserved, const char* password, int inData,
                         const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (reserved != 0) return Fail(QX_ERR_ARGUMENT);
    QXContext ctx;
    // The record is built from the profile at profilePath rather than passed in by the caller.
    if (int rc = ContextFromFile(profilePath, QX_CONTEXT_SIGN, ctx)) return rc;
    return Sign(ctx, form, password, inData, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXVerifyContext(QXContext* context, int form, int inData, const unsigned char* signedData,
                                  int length, const unsigned char* content, int contentLength, unsigned char** out,
                                  int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!context) return Fail(QX_ERR_ARGUMENT);
    return Verify(*context, form, inData, signedData, length, content, contentLength, out, outLength);
  });
}

BUNDLE_EXPORT int QXEnvelopContextFile(QXContext* context, int form, const char* inPath, const char* outPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // Both paths must be non-empty; the whole input file is read into memory, enveloped, and
    // written to outPath in the chosen form.
    if (!context || !inPath || !*inPath || !outPath || !*outPath) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes data, der;
    if (int rc = ReadInput(inPath, data)) return rc;
    if (int rc = EnvelopDer(*context, data.data(), data.size(), der)) return rc;
    return WriteOutput(outPath, form, der);
  });
}

BUNDLE_EXPORT int QXDevelopContext(QXContext* context, int form, const char* password, const unsigned char* data,
                                   int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!context) return Fail(QX_ERR_ARGUMENT);
    return Develop(*context, form, password, data, length, out, outLength);
  });
}

// ---- the same operations with a profile ----

BUNDLE_EXPORT int QXVerify(const char* profilePath, int form, int inData, const unsigned char* content,
                           int contentLength, const unsigned char* signedData, int signedLength, unsigned char** out,
                           int* outLength) {
  // Unlike QXVerifyContext, this takes content before signedData; Verify receives them in its own
  // order.
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    QXContext ctx;
    if (int rc = ContextFromFile(profilePath, QX_CONTEXT_VERIFY, ctx)) return rc;
    return Verify(ctx, form, inData, signedData, signedLength, content, contentLength, out, outLength);
  });
}

BUNDLE_EXPORT int QXEnvelop(const char* profilePath, int form, const unsigned char* data, int length,
                            unsigned char** out, int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // Arguments are checked before the profile is read, so a bad call opens no file.
    if ((!data && length != 0) || length < 0 || !out || !outLength) return Fail(QX_ERR_ARGUMENT);
    QXContext ctx;
    if (int rc = ContextFromFile(profilePath, QX_CONTEXT_ENVELOP, ctx)) return rc;
    pki::Bytes der;
    if (int rc = EnvelopDer(ctx, data, static_cast<size_t>(length), der)) return rc;
    return HandOutForm(form, der.data(), der.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXEnvelopSession(const char* profilePath, int form, const unsigned char* data, int length,
                                   unsigned char** out, int* outLength, int reserved) {
  return Guard([&] {
    // reserved must be 0; the rest is QXEnvelop, which runs under its own Guard inside this one.
    if (reserved != 0) return Fail(QX_ERR_ARGUMENT);
    return QXEnvelop(profilePath, form, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXDevelop(const char* profilePath, int form, const char* password, const unsigned char* data,
                            int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    QXContext ctx;
    if (int rc = ContextFromFile(profilePath, QX_CONTEXT_DEVELOP, ctx)) return rc;
    return Develop(ctx, form, password, data, length, out, outLength);
  });
}

BUNDLE_EXPORT int QXEnvelopFile(const char* profilePath, int form, const char* inPath, const char* outPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    QXContext ctx;
    if (int rc = ContextFromFile(profilePath, QX_CONTEXT_ENVELOP, ctx)) return rc;
    // The record lives in this frame and QXEnvelopContextFile uses it only during the call.
    return QXEnvelopContextFile(&ctx, form, inPath, outPath);
  });
}

BUNDLE_EXPORT int QXSignFile(const char* profilePath, int form, int reserved, const char* password, int inData,
                             const char* inPath, const char* outPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (reserved != 0) return Fail(QX_ERR_ARGUMENT);
    QXContext ctx;
    if (int rc = ContextFromFile(profilePath, QX_CONTEXT_SIGN, ctx)) return rc;
    pki::Bytes data, der;
    if (int rc = ReadInput(inPath, data)) return rc;
    // ReadInput has already refused files over INT_MAX bytes, so this cast keeps the full size.
    if (int rc = SignDer(ctx, password, inData, data.data(), static_cast<int>(data.size()), der)) return rc;
    return WriteOutput(outPath, form, der);
  });
}

BUNDLE_EXPORT int QXSignAndEnvelop(const char* profilePath, int form, const char* password, int inData,
                                   const unsigned char* data, int length, unsigned char** out, int* outLength) {
  return Guard([&] {
    // The init check is left to SignAndEnvelopDer; only the output pointers are checked here.
    if (!out || !outLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes der;
    if (int rc = SignAndEnvelopDer(profilePath, password, inData, data, length, der)) return rc;
    return HandOutForm(form, der.data(), der.size(), out, outLength);
  });
}

BUNDLE_EXPORT int QXSignAndEnvelopFile(const char* profilePath, int form, const char* password, int inData,
                                       const char* inPath, const char* outPath) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    pki::Bytes data, der;
    if (int rc = ReadInput(inPath, data)) return rc;
    if (int rc = SignAndEnvelopDer(profilePath, password, inData, data.data(), static_cast<int>(data.size()), der))
      return rc;
    return WriteOutput(outPath, form, der);
  });
}

BUNDLE_EXPORT int QXGetDNFromEnvelopedData(int dataType, const unsigned char* data, int length, char** text) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!text) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes input;
    if (int rc = TakeData(dataType, data, length, input)) return rc;
    // Only the first recipient's issuer name is returned; data that does not parse as
    // EnvelopedData, or lists no recipient, fails.
    pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_enveloped);
    std::vector<pki::RecipientId> recipients;
    if (!cms || !pki::ListRecipients(cms.get(), recipients) || recipients.empty())
      return Fail(QX_ERR_ENVELOPED_DATA);
    const std::string& issuer = recipients.front().issuer;
    unsigned char* block = nullptr;
    int size = 0;
    // The name goes into a local block so *text is written only after HandOut succeeds.
    if (int rc = HandOut(reinterpret_cast<const uint8_t*>(issuer.data()), issuer.size(), &block, &size)) return rc;
    *text = reinterpret_cast<char*>(block);
    return 0;
  });
}

BUNDLE_EXPORT int QXGetDNsFromEnvelopedData(int form, const unsigned char* data, int length, char* text,
                                            int* textLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    // With text null the call only reports the needed length; with text set, *textLength is the
    // buffer's capacity in bytes.
    if (!textLength || (text && *textLength < 0)) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes input;
    if (int rc = TakeData(form, data, length, input)) return rc;
    pki::CmsPtr cms = pki::ParseCms(input.data(), input.size(), NID_pkcs7_enveloped);
    std::vector<pki::RecipientId> recipients;
    if (!cms || !pki::ListRecipients(cms.get(), recipients)) return Fail(QX_ERR_ENVELOPED_DATA);
    std::string all;
    // Each recipient adds its issuer, a dollar sign, its serial and a bar, so two recipients give
    // I1$S1|I2$S2|; no recipients give an empty string and success.
    for (const auto& r : recipients) all += r.issuer + "$" + r.serial + "|";
    if (all.size() > static_cast<size_t>(INT_MAX)) return Fail(QX_ERR_BUFFER_TOO_SMALL);
    // Exactly all.size() bytes are copied with no terminating zero; a buffer too small fails and
    // leaves *textLength unchanged.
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
    // With newPassword null the call only tests that oldPassword opens the key; newKey and
    // newLength are not touched.
    if (!newPassword) {
      pki::PkeyPtr opened;
      return KeyResult(pki::OpenPrivateKey(key, static_cast<size_t>(length), oldPassword, opened));
    }
    if (!newKey || !newLength) return Fail(QX_ERR_ARGUMENT);
    pki::Bytes sealed;
    // The key is opened with oldPassword and sealed again under newPassword; on failure nothing is
    // handed out.
    if (int rc = KeyResult(pki::ChangeKeyPassword(key, static_cast<size_t>(length), oldPassword, newPassword, sealed)))
      return rc;
    return HandOut(sealed.data(), sealed.size(), newKey, newLength);
  });
}

}  // extern "C"
