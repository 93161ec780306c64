// The library's exports: contexts, byte strings, certificate and key files,
// CMS messages, certificate checks, digests and the file cipher.
#include "internal/GpkiContext.h"

#include "Certificate.h"
#include "Cms.h"
#include "Cp949.h"
#include "Files.h"
#include "IniText.h"
#include "PrivateKey.h"
#include "SealedFile.h"
#include "Symmetric.h"

#include <cstring>
#include <ctime>
#include <string_view>

using namespace gpki;

namespace {

// Returns 0 or the code from Fail, which lets callers write `if (int rc = ParseCert(...)) return
// rc;`. An empty or null BINSTR is refused as an argument error before any parsing.
int ParseCert(Context* ctx, const BINSTR* str, pki::X509Ptr& cert) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!View(str, data, size)) return Fail(ctx, GPKI_ERR_ARGUMENT);
  cert = pki::ParseCertificate(data, size);
  return cert ? 0 : Fail(ctx, GPKI_ERR_CERT_DECODE);
}

// Expects an unencrypted key, the form GPKI_STORAGE_ReadPriKey writes out after opening the key
// file with its password.
int ParseKey(Context* ctx, const BINSTR* str, pki::PkeyPtr& key) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!View(str, data, size)) return Fail(ctx, GPKI_ERR_ARGUMENT);
  key = pki::ParsePlainPrivateKey(data, size);
  return key ? 0 : Fail(ctx, GPKI_ERR_KEY_DECODE);
}

// Turns a chain-check result into an export error code. kNoCrl becomes GPKI_ERR_CRL, and any
// status not listed becomes GPKI_ERR_CERT_VERIFY.
int CertFailure(Context* ctx, pki::CertStatus st) {
  switch (st) {
    case pki::CertStatus::kOk: return 0;
    case pki::CertStatus::kExpired: return Fail(ctx, GPKI_ERR_CERT_EXPIRED);
    case pki::CertStatus::kNotYetValid: return Fail(ctx, GPKI_ERR_CERT_NOT_YET_VALID);
    case pki::CertStatus::kUntrusted: return Fail(ctx, GPKI_ERR_CERT_UNTRUSTED);
    case pki::CertStatus::kRevoked: return Fail(ctx, GPKI_ERR_CERT_REVOKED);
    case pki::CertStatus::kNoCrl: return Fail(ctx, GPKI_ERR_CRL);
    default: return Fail(ctx, GPKI_ERR_CERT_VERIFY);
  }
}

// A single table serves both HashName and HashNumber, so the two lookups always agree on each
// pair.
struct HashRow {
  int number;
  const char* name;
};
constexpr HashRow kHashes[] = {{GPKI_HASH_SHA1, "SHA1"},     {GPKI_HASH_SHA224, "SHA224"}, {GPKI_HASH_SHA256, "SHA256"},
                               {GPKI_HASH_SHA384, "SHA384"}, {GPKI_HASH_SHA512, "SHA512"}};

// Returns null for a number not in kHashes; callers report that as GPKI_ERR_ALGORITHM.
const char* HashName(int number) {
  for (const HashRow& r : kHashes)
    if (r.number == number) return r.name;
  return nullptr;
}

// Needs an exact, case-sensitive name match, and returns 0 when there is none.
// GPKI_CMS_ProcessSignedData then stores 0 in nHashAlg.
int HashNumber(const std::string& name) {
  for (const HashRow& r : kHashes)
    if (name == r.name) return r.number;
  return 0;
}

// GPKI_SYM_SEED_CBC is the only algorithm with a cipher name; every other value gives null.
const char* CipherName(int sym_alg) { return sym_alg == GPKI_SYM_SEED_CBC ? "SEED-CBC" : nullptr; }

// Enciphered files are sealed (SealedFile.h) under this magic, so that a
// wrong key fails instead of handing out other bytes.
constexpr std::string_view kSealedFileMagic = "GPKISealFile";

// Shared body of the two file cipher exports. It uses the key, IV and sym_alg that
// GPKI_CRYPT_SetKeyAndIV stores in the context. If sym_alg names no cipher, it fails with
// GPKI_ERR_NO_KEY before the input file is read.
int CryptFile(void* pContext, bool encrypt, const char* in_path, const char* out_path) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    // With no valid context there is nowhere to record the error, so Fail is given null.
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (!in_path || !*in_path || !out_path || !*out_path) return Fail(ctx, GPKI_ERR_ARGUMENT);
    const char* cipher = CipherName(ctx->sym_alg);
    if (!cipher) return Fail(ctx, GPKI_ERR_NO_KEY);
    pki::Bytes input;
    // Unlike the certificate and key reads, no size limit is passed here.
    if (pki::ReadWholeFile(in_path, input) != pki::FileStatus::kOk) return Fail(ctx, GPKI_ERR_FILE_READ, in_path);
    pki::FileStatus written;
    if (encrypt) {
      pki::Bytes sealed;
      if (!pki::SealCbc(cipher, kSealedFileMagic, ctx->key.data(), ctx->key.size(), ctx->iv.data(), ctx->iv.size(),
                        input.data(), input.size(), sealed))
        return Fail(ctx, GPKI_ERR_CIPHER);
      written = pki::WriteWholeFile(out_path, sealed.data(), sealed.size());
    } else {
      pki::SecretBytes plain;
      // A wrong key and a changed file are the same failure to the caller.
      if (!pki::OpenSealedCbc(cipher, kSealedFileMagic, ctx->key.data(), ctx->key.size(), ctx->iv.data(),
                              ctx->iv.size(), input.data(), input.size(), plain))
        return Fail(ctx, GPKI_ERR_CIPHER);
      written = pki::WriteWholeFile(out_path, plain.data(), plain.size());
    }
    // One check covers the write in both branches and names the output path in the error.
    if (written != pki::FileStatus::kOk) return Fail(ctx, GPKI_ERR_FILE_WRITE, out_path);
    return 0;
  });
}

}  // namespace

extern "C" {

// Clears *ppContext before any check, so the caller holds null after every failure. A context is
// created only when LibCtx succeeds.
BUNDLE_EXPORT int GPKI_API_Init(void** ppContext, const char* workDir) {
  return Guard(nullptr, [&] {
    if (!ppContext) return Fail(nullptr, GPKI_ERR_ARGUMENT);
    *ppContext = nullptr;
    if (!pki::LibCtx()) return Fail(nullptr, GPKI_ERR_ALGORITHM);
    *ppContext = new Context();
    return 0;
  });
}

// Runs outside Guard. It clears the magic field before deleting and nulls the caller's handle, so
// the caller no longer holds the freed pointer.
BUNDLE_EXPORT int GPKI_API_Finish(void** ppContext) {
  if (!ppContext) return Fail(nullptr, GPKI_ERR_ARGUMENT);
  Context* ctx = FromHandle(*ppContext);
  if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
  ctx->magic = 0;
  delete ctx;
  *ppContext = nullptr;
  return 0;
}

// Copies at most size - 1 bytes, cut on a CP949 character boundary so no two-byte character is
// split, and always adds a terminator. For example, size 1 yields just "\0". Argument errors
// return a code without calling Fail.
BUNDLE_EXPORT int GPKI_API_GetErrInfo(void* pContext, int size, char* text) {
  if (!text || size <= 0) return GPKI_ERR_ARGUMENT;
  const std::string& t = LastText(FromHandle(pContext));
  const size_t n = cp949::CutOnCharBoundary(t, static_cast<size_t>(size) - 1);
  std::memcpy(text, t.data(), n);
  text[n] = '\0';
  return 0;
}

// Only sets the fields and frees nothing, so it is meant for a BINSTR that holds no data yet.
BUNDLE_EXPORT int GPKI_BINSTR_Create(BINSTR* str) {
  if (!str) return Fail(nullptr, GPKI_ERR_ARGUMENT);
  str->pData = nullptr;
  str->nLen = 0;
  return 0;
}

BUNDLE_EXPORT int GPKI_BINSTR_Delete(BINSTR* str) {
  if (!str) return Fail(nullptr, GPKI_ERR_ARGUMENT);
  Release(str);
  return 0;
}

// Refuses a negative length, and a null pointer unless the length is 0.
BUNDLE_EXPORT int GPKI_BINSTR_SetData(const unsigned char* data, int length, BINSTR* str) {
  if (!str || length < 0 || (!data && length > 0)) return Fail(nullptr, GPKI_ERR_ARGUMENT);
  return Put(nullptr, str, data, static_cast<size_t>(length));
}

// Only media type 1 and kinds from GPKI_CERT_ROOT to GPKI_CERT_KM are accepted. Files are read up
// to 1 << 20 (1,048,576) bytes. The output is the parsed certificate re-encoded by CertificateDer,
// not the file's own bytes.
BUNDLE_EXPORT int GPKI_STORAGE_ReadCert(void* pContext, int mediaType, const char* path, int kind, BINSTR* cert) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (mediaType != 1 || !path || !*path || !cert || kind < GPKI_CERT_ROOT || kind > GPKI_CERT_KM)
      return Fail(ctx, GPKI_ERR_ARGUMENT);
    pki::Bytes data;
    if (pki::ReadWholeFile(path, data, size_t{1} << 20) != pki::FileStatus::kOk)
      return Fail(ctx, GPKI_ERR_FILE_READ, path);
    pki::X509Ptr c = pki::ParseCertificate(data.data(), data.size());
    if (!c) return Fail(ctx, GPKI_ERR_CERT_DECODE, path);
    const pki::Bytes der = pki::CertificateDer(c.get());
    return Put(ctx, cert, der.data(), der.size());
  });
}

// The password may be empty but not null, and `kind` is not checked. A wrong password and an
// unsupported format get their own codes, and every other key failure becomes GPKI_ERR_KEY_DECODE
// with the path.
BUNDLE_EXPORT int GPKI_STORAGE_ReadPriKey(void* pContext, int mediaType, const char* path, const char* password,
                                          int kind, BINSTR* key) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (mediaType != 1 || !path || !*path || !password || !key) return Fail(ctx, GPKI_ERR_ARGUMENT);
    pki::Bytes data;
    if (pki::ReadWholeFile(path, data, size_t{1} << 20) != pki::FileStatus::kOk)
      return Fail(ctx, GPKI_ERR_FILE_READ, path);
    pki::PkeyPtr opened;
    pki::SecretBytes plain;
    switch (pki::OpenPrivateKey(data.data(), data.size(), password, opened, &plain)) {
      case pki::KeyStatus::kOk: break;
      case pki::KeyStatus::kWrongPassword: return Fail(ctx, GPKI_ERR_WRONG_PASSWORD);
      case pki::KeyStatus::kUnsupported: return Fail(ctx, GPKI_ERR_ALGORITHM);
      default: return Fail(ctx, GPKI_ERR_KEY_DECODE, path);
    }
    return Put(ctx, key, plain.data(), plain.size());
  });
}

// The key must match the certificate before signing. If data has a null pData, it is signed as
// empty content whatever nLen says.
BUNDLE_EXPORT int GPKI_CMS_MakeSignedData(void* pContext, BINSTR* cert, BINSTR* key, BINSTR* data,
                                          int64_t signingTime, BINSTR* signedData) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (!data || !signedData || signingTime < 0) return Fail(ctx, GPKI_ERR_ARGUMENT);
    pki::X509Ptr c;
    pki::PkeyPtr k;
    if (int rc = ParseCert(ctx, cert, c)) return rc;
    if (int rc = ParseKey(ctx, key, k)) return rc;
    if (!pki::KeyMatchesCertificate(k.get(), c.get())) return Fail(ctx, GPKI_ERR_KEY_MISMATCH);
    pki::SignRequest req;
    req.cert = c.get();
    req.key = k.get();
    req.signing_time = signingTime;
    pki::Bytes der;
    if (pki::SignData(req, data->pData, data->pData ? data->nLen : 0, der) != pki::CmsStatus::kOk)
      return Fail(ctx, GPKI_ERR_SIGN);
    return Put(ctx, signedData, der.data(), der.size());
  });
}

// `info` is optional and zeroed before use. Only the first signer's digest and signing time are
// reported, and a signing time of 0 leaves the text empty. The time is formatted in UTC, so 86400
// becomes "19700102000000Z". The content is stored before the signer certificate, so if the second
// Put fails, the content has already been written.
BUNDLE_EXPORT int GPKI_CMS_ProcessSignedData(void* pContext, BINSTR* signedData, BINSTR* content, BINSTR* signerCert,
                                             GPKI_SIGNED_INFO* info) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    const uint8_t* in = nullptr;
    size_t size = 0;
    if (!View(signedData, in, size) || !content || !signerCert) return Fail(ctx, GPKI_ERR_ARGUMENT);
    pki::CmsPtr cms = pki::ParseCms(in, size, NID_pkcs7_signed);
    if (!cms) return Fail(ctx, GPKI_ERR_SIGNED_DATA);
    pki::Bytes result;
    pki::X509Ptr signer;
    switch (pki::VerifySignature(cms.get(), nullptr, result, signer)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kBadSignature: return Fail(ctx, GPKI_ERR_SIGNATURE);
      default: return Fail(ctx, GPKI_ERR_SIGNED_DATA);
    }
    const pki::Bytes der = pki::CertificateDer(signer.get());
    if (info) {
      std::memset(info, 0, sizeof *info);
      const std::vector<pki::SignerFields> signers = pki::ListSigners(cms.get());
      if (!signers.empty()) {
        info->nHashAlg = HashNumber(signers[0].digest);
        if (signers[0].signing_time) {
          const time_t t = static_cast<time_t>(signers[0].signing_time);
          struct tm tm {};
          if (gmtime_r(&t, &tm)) std::strftime(info->szSigningTime, sizeof info->szSigningTime, "%Y%m%d%H%M%SZ", &tm);
        }
      }
    }
    if (int rc = Put(ctx, content, result.data(), result.size())) return rc;
    return Put(ctx, signerCert, der.data(), der.size());
  });
}

// Only SEED-CBC is accepted. Any other symAlg fails with GPKI_ERR_ALGORITHM before the certificate
// or the input file is touched.
BUNDLE_EXPORT int GPKI_CMS_MakeEnvelopedData_File(void* pContext, BINSTR* recipientCert, const char* inPath,
                                                  int symAlg, const char* outPath) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (!inPath || !*inPath || !outPath || !*outPath) return Fail(ctx, GPKI_ERR_ARGUMENT);
    const char* cipher = CipherName(symAlg);
    if (!cipher) return Fail(ctx, GPKI_ERR_ALGORITHM);
    pki::X509Ptr c;
    if (int rc = ParseCert(ctx, recipientCert, c)) return rc;
    pki::Bytes data;
    if (pki::ReadWholeFile(inPath, data) != pki::FileStatus::kOk) return Fail(ctx, GPKI_ERR_FILE_READ, inPath);
    pki::Bytes der;
    switch (pki::EnvelopData(c.get(), cipher, data.data(), data.size(), der)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kUnsupported: return Fail(ctx, GPKI_ERR_ALGORITHM, cipher);
      default: return Fail(ctx, GPKI_ERR_ENVELOP);
    }
    if (pki::WriteWholeFile(outPath, der.data(), der.size()) != pki::FileStatus::kOk)
      return Fail(ctx, GPKI_ERR_FILE_WRITE, outPath);
    return 0;
  });
}

// The certificate and key are parsed before the message. Failures other than the listed statuses
// become GPKI_ERR_DEVELOP.
BUNDLE_EXPORT int GPKI_CMS_ProcessEnvelopedData(void* pContext, BINSTR* cert, BINSTR* key, BINSTR* envelopedData,
                                                BINSTR* content) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    const uint8_t* in = nullptr;
    size_t size = 0;
    if (!View(envelopedData, in, size) || !content) return Fail(ctx, GPKI_ERR_ARGUMENT);
    pki::X509Ptr c;
    pki::PkeyPtr k;
    if (int rc = ParseCert(ctx, cert, c)) return rc;
    if (int rc = ParseKey(ctx, key, k)) return rc;
    pki::CmsPtr cms = pki::ParseCms(in, size, NID_pkcs7_enveloped);
    if (!cms) return Fail(ctx, GPKI_ERR_ENVELOPED_DATA);
    pki::SecretBytes plain;
    switch (pki::OpenEnvelopedData(cms.get(), c.get(), k.get(), plain)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kNotRecipient: return Fail(ctx, GPKI_ERR_NOT_RECIPIENT);
      case pki::CmsStatus::kBadFormat: return Fail(ctx, GPKI_ERR_ENVELOPED_DATA);
      case pki::CmsStatus::kUnsupported: return Fail(ctx, GPKI_ERR_ALGORITHM);
      default: return Fail(ctx, GPKI_ERR_DEVELOP);
    }
    return Put(ctx, content, plain.data(), plain.size());
  });
}

// Each call appends a root to the context, duplicates included. All of them become anchors for
// GPKI_CERT_Verify.
BUNDLE_EXPORT int GPKI_CERT_AddTrustedCert(void* pContext, BINSTR* root) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    pki::X509Ptr c;
    if (int rc = ParseCert(ctx, root, c)) return rc;
    ctx->trusted.push_back(std::move(c));
    return 0;
  });
}

// Runs without Guard. `checks` must be in 0..7, matching the three flags GPKI_CERT_Verify tests,
// and any non-zero keyUsage turns the key-usage check on.
BUNDLE_EXPORT int GPKI_CERT_SetVerifyEnv(void* pContext, int64_t when, int checks, int keyUsage, int reserved1,
                                         int reserved2) {
  Context* ctx = FromHandle(pContext);
  if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
  if (when < 0 || checks < 0 || checks > 7) return Fail(ctx, GPKI_ERR_ARGUMENT);
  ctx->verify_time = when;
  ctx->checks = checks;
  ctx->key_usage = keyUsage != 0;
  return 0;
}

// Checks, in order: the certificate, an optional intermediate, key usage, then the chain under the
// flags and time from GPKI_CERT_SetVerifyEnv, with the roots added by GPKI_CERT_AddTrustedCert.
BUNDLE_EXPORT int GPKI_CERT_Verify(void* pContext, BINSTR* cert, int kind, BINSTR* intermediate,
                                   const char* configPath, int reserved1, void* reserved2, void* reserved3) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (kind < GPKI_CERT_ROOT || kind > GPKI_CERT_KM) return Fail(ctx, GPKI_ERR_ARGUMENT);
    pki::X509Ptr c;
    if (int rc = ParseCert(ctx, cert, c)) return rc;
    pki::X509Ptr extra;
    // A null intermediate, or one with no data, is skipped rather than refused.
    if (intermediate && intermediate->pData)
      if (int rc = ParseCert(ctx, intermediate, extra)) return rc;
    if (ctx->key_usage) {
      if (kind == GPKI_CERT_SIGN && !pki::AllowsSigning(c.get())) return Fail(ctx, GPKI_ERR_KEY_USAGE);
      if (kind == GPKI_CERT_KM && !pki::AllowsKeyTransport(c.get())) return Fail(ctx, GPKI_ERR_KEY_USAGE);
    }
    pki::ChainCheck check;
    check.crl = (ctx->checks & GPKI_CHECK_CRL) != 0;
    // Checking CRLs needs the path, so the CRL flag turns on path checking too.
    check.path = (ctx->checks & GPKI_CHECK_PATH) != 0 || check.crl;
    check.time = (ctx->checks & GPKI_CHECK_VALIDITY) != 0;
    check.at = ctx->verify_time;
    for (auto& t : ctx->trusted) check.anchors.push_back(t.get());
    if (extra) check.intermediates.push_back(extra.get());
    std::vector<pki::CrlPtr> crls;
    // CRLs come from the folder named by CrlFolder in section GPKI of the config file. A config
    // file that cannot be read is passed over with no CRLs, but one that fails to parse is an
    // error.
    if (check.crl && configPath && *configPath) {
      pki::Bytes text;
      if (pki::ReadWholeFile(configPath, text, size_t{1} << 20) == pki::FileStatus::kOk) {
        pki::IniText ini;
        if (!ini.Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())))
          return Fail(ctx, GPKI_ERR_CONFIG, configPath);
        if (const std::string* folder = ini.Find("GPKI", "CrlFolder")) crls = pki::CrlsInFolder(*folder);
      }
    }
    for (auto& crl : crls) check.crls.push_back(crl.get());
    return CertFailure(ctx, pki::CheckCertificate(c.get(), check));
  });
}

BUNDLE_EXPORT int GPKI_CRYPT_Hash(void* pContext, int hashAlg, BINSTR* data, BINSTR* digest) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    if (!data || !digest) return Fail(ctx, GPKI_ERR_ARGUMENT);
    const char* name = HashName(hashAlg);
    if (!name) return Fail(ctx, GPKI_ERR_ALGORITHM);
    pki::Bytes out;
    if (!pki::Digest(name, data->pData, data->pData ? data->nLen : 0, out)) return Fail(ctx, GPKI_ERR_ALGORITHM, name);
    return Put(ctx, digest, out.data(), out.size());
  });
}

// The key and IV lengths must equal the cipher's sizes exactly. Every failure returns before the
// context is changed, so an earlier key stays in use.
BUNDLE_EXPORT int GPKI_CRYPT_SetKeyAndIV(void* pContext, int symAlg, BINSTR* key, BINSTR* iv) {
  Context* ctx = FromHandle(pContext);
  return Guard(ctx, [&] {
    if (!ctx) return Fail(nullptr, GPKI_ERR_CONTEXT);
    const char* cipher = CipherName(symAlg);
    if (!cipher) return Fail(ctx, GPKI_ERR_ALGORITHM);
    size_t key_size = 0, iv_size = 0;
    if (!pki::CipherSizes(cipher, key_size, iv_size)) return Fail(ctx, GPKI_ERR_ALGORITHM, cipher);
    if (!key || !iv || key->nLen != key_size || iv->nLen != iv_size || !key->pData || !iv->pData)
      return Fail(ctx, GPKI_ERR_KEY_LENGTH);
    ctx->key.Assign(key->pData, key->nLen);
    ctx->iv.assign(iv->pData, iv->pData + iv->nLen);
    ctx->sym_alg = symAlg;
    return 0;
  });
}

// Seals the whole file with the context's key and IV, using kSealedFileMagic.
BUNDLE_EXPORT int GPKI_CRYPT_Encrypt_File(void* pContext, const char* inPath, const char* outPath) {
  return CryptFile(pContext, true, inPath, outPath);
}

// Fails with GPKI_ERR_CIPHER when the seal does not open, and writes no output in that case.
BUNDLE_EXPORT int GPKI_CRYPT_Decrypt_File(void* pContext, const char* inPath, const char* outPath) {
  return CryptFile(pContext, false, inPath, outPath);
}

}  // extern "C"
