/*
 * Opens, re-encrypts and checks password-protected PKCS#8 private keys in two forms: a SEED-CBC
 * form under its own OID with a PBKDF1-SHA1 derivation done here, and every other scheme handed to
 * OpenSSL's PKCS#8 decryption. OpenSealed is the shared path: parse DER or PEM, choose the form by
 * the algorithm OID, decrypt to plain PrivateKeyInfo DER, then build the key. Resealing keeps the
 * form found in the input: a SEED key stays SEED, any other becomes PBES2 with AES-256-CBC.
 */
#include "PrivateKey.h"

#include "Symmetric.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <cstring>

namespace pki {
namespace {

constexpr char kSeedPbeOid[] = "1.2.410.200004.1.15";
constexpr int kSeedIterations = 2048;
// Iteration counts above this are refused rather than spun on: no key file
// in use needs more, and a hostile file must not stall the caller.
constexpr long kMaxIterations = 1L << 20;

bool IsOid(const ASN1_OBJECT* obj, const char* dotted) {
  char buf[64];
  // With the last argument 1 the text is dotted digits; n is the full length, so a value of sizeof
  // buf or more means the text was cut short and never matches.
  const int n = OBJ_obj2txt(buf, sizeof buf, obj, 1);
  return n > 0 && static_cast<size_t>(n) < sizeof buf && std::strcmp(buf, dotted) == 0;
}

// DER, or PEM armour "ENCRYPTED PRIVATE KEY"; exactly one structure.
SigPtr ParseEncryptedKey(const uint8_t* data, size_t size) {
  // Inputs over 1 MiB are refused, which also keeps size within the int that BIO_new_mem_buf
  // takes.
  if (!data || size == 0 || size > (size_t{1} << 20)) return nullptr;
  const unsigned char* p = data;
  SigPtr sig(d2i_X509_SIG(nullptr, &p, static_cast<long>(size)));
  // DER counts only when it consumes every byte; otherwise the bytes are tried as PEM.
  if (sig && p == data + size) return sig;
  ERR_clear_error();
  BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(size)));
  if (!bio) return nullptr;
  sig.reset(PEM_read_bio_PKCS8(bio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  return sig;
}

// PBKDF1 with SHA-1 (20 bytes), then the key is the first 16 bytes and the IV
// the first 16 bytes of SHA-1 over the last 4.
bool SeedKeyAndIv(std::string_view password, const uint8_t* salt, size_t salt_size, long iterations,
                  SecretBytes& key, SecretBytes& iv) {
  MdPtr sha1 = FetchDigest("SHA1");
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!sha1 || !ctx) return false;
  unsigned char dk[20];
  unsigned int n = 0;
  // First round is SHA-1 of password then salt; each further round hashes the previous 20 bytes,
  // so 2048 iterations means 1 + 2047 digests.
  if (!EVP_DigestInit_ex2(ctx.get(), sha1.get(), nullptr) ||
      !EVP_DigestUpdate(ctx.get(), password.data(), password.size()) ||
      !EVP_DigestUpdate(ctx.get(), salt, salt_size) || !EVP_DigestFinal_ex(ctx.get(), dk, &n))
    return false;
  for (long i = 1; i < iterations; ++i) {
    // EVP_Digest reads all of dk before writing the result over it, so hashing in place is sound.
    if (!EVP_Digest(dk, sizeof dk, dk, &n, sha1.get(), nullptr)) {
      OPENSSL_cleanse(dk, sizeof dk);
      return false;
    }
  }
  unsigned char ivfull[20];
  const bool ok = EVP_Digest(dk + 16, 4, ivfull, &n, sha1.get(), nullptr) == 1;
  key.Assign(dk, 16);
  iv.Assign(ivfull, 16);
  OPENSSL_cleanse(dk, sizeof dk);
  OPENSSL_cleanse(ivfull, sizeof ivfull);
  return ok;
}

struct SeedParams {
  Bytes salt;
  long iterations = 0;
};

KeyStatus ReadSeedParams(const X509_ALGOR* alg, SeedParams& params) {
  int ptype = 0;
  const void* pval = nullptr;
  X509_ALGOR_get0(nullptr, &ptype, &pval, alg);
  // The parameters must be an encoded SEQUENCE; absent or other parameters are a format error.
  if (ptype != V_ASN1_SEQUENCE || !pval) return KeyStatus::kBadFormat;
  const auto* seq = static_cast<const ASN1_STRING*>(pval);
  const unsigned char* p = ASN1_STRING_get0_data(seq);
  const long len = ASN1_STRING_length(seq);
  PBEPARAM* pbe = d2i_PBEPARAM(nullptr, &p, len);
  if (!pbe) {
    ERR_clear_error();
    return KeyStatus::kBadFormat;
  }
  const unsigned char* s = ASN1_STRING_get0_data(pbe->salt);
  params.salt.assign(s, s + ASN1_STRING_length(pbe->salt));
  // ASN1_INTEGER_get gives -1 for a value that does not fit a long, so the range check turns that,
  // 0, and counts above 2^20 into kUnsupported.
  params.iterations = ASN1_INTEGER_get(pbe->iter);
  PBEPARAM_free(pbe);
  ERR_clear_error();
  if (params.iterations < 1 || params.iterations > kMaxIterations) return KeyStatus::kUnsupported;
  return KeyStatus::kOk;
}

// The PBES2 iteration count, so that an absurd one is refused up front.
bool Pbes2IterationsAcceptable(const X509_ALGOR* alg) {
  int ptype = 0;
  const void* pval = nullptr;
  X509_ALGOR_get0(nullptr, &ptype, &pval, alg);
  if (ptype != V_ASN1_SEQUENCE || !pval) return false;
  const auto* seq = static_cast<const ASN1_STRING*>(pval);
  const unsigned char* p = ASN1_STRING_get0_data(seq);
  PBE2PARAM* pbe2 = d2i_PBE2PARAM(nullptr, &p, ASN1_STRING_length(seq));
  if (!pbe2) {
    ERR_clear_error();
    return false;
  }
  bool ok = false;
  // Only PBKDF2 with SEQUENCE parameters can pass; any other key derivation makes OpenStandardForm
  // refuse the key as unsupported.
  if (OBJ_obj2nid(pbe2->keyfunc->algorithm) == NID_id_pbkdf2 && pbe2->keyfunc->parameter &&
      pbe2->keyfunc->parameter->type == V_ASN1_SEQUENCE) {
    const ASN1_STRING* kdf = pbe2->keyfunc->parameter->value.sequence;
    const unsigned char* q = ASN1_STRING_get0_data(kdf);
    PBKDF2PARAM* k = d2i_PBKDF2PARAM(nullptr, &q, ASN1_STRING_length(kdf));
    if (k) {
      const long iter = ASN1_INTEGER_get(k->iter);
      ok = iter >= 1 && iter <= kMaxIterations;
      PBKDF2PARAM_free(k);
    }
  }
  PBE2PARAM_free(pbe2);
  ERR_clear_error();
  return ok;
}

KeyStatus PlainToKey(const uint8_t* der, size_t size, PkeyPtr& key) {
  const unsigned char* p = der;
  P8InfoPtr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(size)));
  // All bytes must be consumed; bytes that do not parse after decryption are taken as a wrong
  // password.
  if (!info || p != der + size) {
    ERR_clear_error();
    return KeyStatus::kWrongPassword;
  }
  PkeyPtr k(EVP_PKCS82PKEY_ex(info.get(), LibCtx(), nullptr));
  ERR_clear_error();
  if (!k) return KeyStatus::kWrongPassword;
  key = std::move(k);
  return KeyStatus::kOk;
}

KeyStatus OpenSeedForm(const X509_SIG* sig, std::string_view password, SecretBytes& plain) {
  const X509_ALGOR* alg = nullptr;
  const ASN1_OCTET_STRING* enc = nullptr;
  X509_SIG_get0(sig, &alg, &enc);
  SeedParams params;
  if (KeyStatus st = ReadSeedParams(alg, params); st != KeyStatus::kOk) return st;
  SecretBytes key, iv;
  if (!SeedKeyAndIv(password, params.salt.data(), params.salt.size(), params.iterations, key, iv))
    return KeyStatus::kFailed;
  // Checked before decrypting, so a missing SEED cipher reads as kUnsupported and a later
  // CbcCipher failure as kWrongPassword.
  if (!FetchCipher("SEED-CBC")) return KeyStatus::kUnsupported;
  if (!CbcCipher("SEED-CBC", false, key.data(), key.size(), iv.data(), iv.size(),
                 ASN1_STRING_get0_data(enc), static_cast<size_t>(ASN1_STRING_length(enc)), plain))
    return KeyStatus::kWrongPassword;
  return KeyStatus::kOk;
}

KeyStatus OpenStandardForm(const X509_SIG* sig, std::string_view password, SecretBytes& plain) {
  const X509_ALGOR* alg = nullptr;
  X509_SIG_get0(sig, &alg, nullptr);
  const ASN1_OBJECT* oid = nullptr;
  X509_ALGOR_get0(&oid, nullptr, nullptr, alg);
  // PBES2 with an iteration count outside 1 to 2^20, or a derivation other than PBKDF2, is refused
  // before OpenSSL runs the derivation.
  if (OBJ_obj2nid(oid) == NID_pbes2 && !Pbes2IterationsAcceptable(alg)) return KeyStatus::kUnsupported;
  // An OID OpenSSL does not know is refused here rather than reported as a wrong password.
  if (OBJ_obj2nid(oid) == NID_undef) return KeyStatus::kUnsupported;
  P8InfoPtr info(PKCS8_decrypt_ex(sig, password.data(), static_cast<int>(password.size()), LibCtx(), nullptr));
  ERR_clear_error();
  if (!info) return KeyStatus::kWrongPassword;
  unsigned char* der = nullptr;
  const int n = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
  if (n <= 0) return KeyStatus::kFailed;
  // Re-encoded so both forms give OpenSealed the same plain PrivateKeyInfo DER; OpenSSL's copy is
  // wiped as it is freed.
  plain.Assign(der, static_cast<size_t>(n));
  OPENSSL_clear_free(der, static_cast<size_t>(n));
  return KeyStatus::kOk;
}

KeyStatus OpenAny(const X509_SIG* sig, std::string_view password, SecretBytes& plain, bool& seed) {
  const X509_ALGOR* alg = nullptr;
  X509_SIG_get0(sig, &alg, nullptr);
  const ASN1_OBJECT* oid = nullptr;
  X509_ALGOR_get0(&oid, nullptr, nullptr, alg);
  // seed is set before opening, so it reflects the form even when opening fails; only this exact
  // dotted OID selects the SEED path.
  seed = IsOid(oid, kSeedPbeOid);
  return seed ? OpenSeedForm(sig, password, plain) : OpenStandardForm(sig, password, plain);
}

bool ToDer(const X509_SIG* sig, Bytes& out) {
  unsigned char* der = nullptr;
  const int n = i2d_X509_SIG(sig, &der);
  if (n <= 0) return false;
  out.assign(der, der + n);
  OPENSSL_free(der);
  return true;
}

KeyStatus SealSeedForm(const SecretBytes& plain, std::string_view password, Bytes& out) {
  uint8_t salt[8];
  // A fresh 8-byte salt on each call, so sealing with the same password still gives different
  // output.
  if (!RandomBytes(salt, sizeof salt)) return KeyStatus::kFailed;
  SecretBytes key, iv;
  if (!SeedKeyAndIv(password, salt, sizeof salt, kSeedIterations, key, iv)) return KeyStatus::kFailed;
  Bytes enc;
  if (!CbcCipher("SEED-CBC", true, key.data(), key.size(), iv.data(), iv.size(), plain.data(),
                 plain.size(), enc))
    return KeyStatus::kUnsupported;

  PBEPARAM* pbe = PBEPARAM_new();
  if (!pbe) return KeyStatus::kFailed;
  // The parameters are a PBEPARAM of salt and iteration count, the layout ReadSeedParams reads
  // back.
  bool ok = ASN1_OCTET_STRING_set(pbe->salt, salt, sizeof salt) && ASN1_INTEGER_set(pbe->iter, kSeedIterations);
  unsigned char* pder = nullptr;
  const int plen = ok ? i2d_PBEPARAM(pbe, &pder) : 0;
  PBEPARAM_free(pbe);
  if (plen <= 0) return KeyStatus::kFailed;
  ASN1_STRING* seq = ASN1_STRING_new();
  ok = seq && ASN1_STRING_set(seq, pder, plen);
  OPENSSL_free(pder);
  SigPtr sig(X509_SIG_new());
  ASN1_OBJECT* oid = OBJ_txt2obj(kSeedPbeOid, 1);
  X509_ALGOR* alg = nullptr;
  ASN1_OCTET_STRING* data = nullptr;
  if (sig) X509_SIG_getm(sig.get(), &alg, &data);
  // X509_SIG_getm hands out pointers inside sig, which sig frees; seq and oid are still owned
  // here, so they are freed on this failure.
  if (!ok || !sig || !oid || !alg || !data) {
    ASN1_STRING_free(seq);
    ASN1_OBJECT_free(oid);
    ERR_clear_error();
    return KeyStatus::kFailed;
  }
  // From here alg owns oid and seq and sig owns alg, so later failures need only sig's release.
  X509_ALGOR_set0(alg, oid, V_ASN1_SEQUENCE, seq);
  if (!ASN1_OCTET_STRING_set(data, enc.data(), static_cast<int>(enc.size())) || !ToDer(sig.get(), out)) {
    ERR_clear_error();
    return KeyStatus::kFailed;
  }
  return KeyStatus::kOk;
}

KeyStatus SealStandardForm(const SecretBytes& plain, std::string_view password, Bytes& out) {
  const unsigned char* p = plain.data();
  P8InfoPtr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(plain.size())));
  CipherPtr aes = FetchCipher("AES-256-CBC");
  if (!info || !aes) return KeyStatus::kFailed;
  // -1 selects PBES2 with the given AES-256-CBC cipher, a null salt of length 0 lets OpenSSL make
  // a random one, and the count is kSeedIterations, 2048.
  SigPtr sig(PKCS8_encrypt_ex(-1, aes.get(), password.data(), static_cast<int>(password.size()), nullptr, 0,
                              kSeedIterations, info.get(), LibCtx(), nullptr));
  ERR_clear_error();
  if (!sig || !ToDer(sig.get(), out)) return KeyStatus::kFailed;
  return KeyStatus::kOk;
}

// Opens a protected key: its plain PKCS#8 encoding, whether it is in the
// SEED form, and the key.
KeyStatus OpenSealed(const uint8_t* data, size_t size, std::string_view password, SecretBytes& plain, bool& seed,
                     PkeyPtr& key) {
  // Without a library context nothing can be opened; this is kFailed, not a format or password
  // error.
  if (!LibCtx()) return KeyStatus::kFailed;
  // Passwords over 1024 bytes are refused as wrong without parsing anything.
  if (password.size() > 1024) return KeyStatus::kWrongPassword;
  SigPtr sig = ParseEncryptedKey(data, size);
  if (!sig) return KeyStatus::kBadFormat;
  if (KeyStatus st = OpenAny(sig.get(), password, plain, seed); st != KeyStatus::kOk) return st;
  return PlainToKey(plain.data(), plain.size(), key);
}

}  // namespace

KeyStatus OpenPrivateKey(const uint8_t* data, size_t size, std::string_view password, PkeyPtr& key,
                         SecretBytes* plain_der) {
  // Results go into locals first, so key and *plain_der are left untouched on any failure.
  SecretBytes plain;
  bool seed = false;
  PkeyPtr k;
  if (KeyStatus st = OpenSealed(data, size, password, plain, seed, k); st != KeyStatus::kOk) return st;
  key = std::move(k);
  if (plain_der) *plain_der = std::move(plain);
  return KeyStatus::kOk;
}

KeyStatus ChangeKeyPassword(const uint8_t* data, size_t size, std::string_view old_password,
                            std::string_view new_password, Bytes& out) {
  // The new password gets the same 1024-byte limit OpenSealed applies, so the result stays
  // openable.
  if (new_password.size() > 1024) return KeyStatus::kWrongPassword;
  SecretBytes plain;
  bool seed = false;
  PkeyPtr k;
  if (KeyStatus st = OpenSealed(data, size, old_password, plain, seed, k); st != KeyStatus::kOk) return st;
  // A SEED key is resealed in SEED form with a new salt; any other becomes PBES2 AES-256-CBC
  // whatever its earlier scheme.
  return seed ? SealSeedForm(plain, new_password, out) : SealStandardForm(plain, new_password, out);
}

KeyStatus ResealPrivateKey(const uint8_t* data, size_t size, std::string_view password,
                           const SecretBytes& plain_der, Bytes& out) {
  SecretBytes plain;
  bool seed = false;
  PkeyPtr k;
  // Opening the existing file checks its password and tells its form; the decrypted key itself is
  // discarded.
  if (KeyStatus st = OpenSealed(data, size, password, plain, seed, k); st != KeyStatus::kOk) return st;
  // plain_der must itself parse into a key, or the call fails with kBadFormat whatever PlainToKey
  // reported.
  if (KeyStatus st = PlainToKey(plain_der.data(), plain_der.size(), k); st != KeyStatus::kOk)
    return KeyStatus::kBadFormat;
  return seed ? SealSeedForm(plain_der, password, out) : SealStandardForm(plain_der, password, out);
}

PkeyPtr ParsePlainPrivateKey(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > (size_t{1} << 20) || !LibCtx()) return nullptr;
  PkeyPtr key;
  if (PlainToKey(data, size, key) != KeyStatus::kOk) return nullptr;
  return key;
}

bool KeyMatchesCertificate(EVP_PKEY* key, X509* cert) {
  EVP_PKEY* pub = X509_get0_pubkey(cert);
  // X509_get0_pubkey lends the certificate's key without a new reference; only a result of 1 from
  // EVP_PKEY_eq counts, so errors and differing key types both give false.
  const bool match = pub && key && EVP_PKEY_eq(key, pub) == 1;
  ERR_clear_error();
  return match;
}

}  // namespace pki
