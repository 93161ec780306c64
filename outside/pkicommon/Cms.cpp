/*
 * Wraps OpenSSL's CMS to sign data, encrypt it for one recipient certificate, parse DER messages
 * of an expected content type, verify signatures and open enveloped data by key transport or
 * password. Messages go out and come in as DER: SignData and EnvelopData write DER bytes, and
 * ParseCms reads them into an owning pointer that the reading functions take. Results go into
 * caller-owned out-parameters, with a CmsStatus telling why a call failed, and most failure paths
 * clear OpenSSL's error queue. Decrypted content is copied into SecretBytes, and the memory buffer
 * it came through is wiped.
 */
#include "Cms.h"

#include "Certificate.h"

#include <openssl/err.h>

#include <climits>

namespace pki {
namespace {

// 1 GiB, the largest message ParseCms accepts.
constexpr size_t kMaxMessage = size_t{1} << 30;

// Copies the bytes out, since the BIO keeps its own buffer; a negative length means failure.
bool BioBytes(BIO* bio, Bytes& out) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  if (n < 0) return false;
  out.assign(data, data + n);
  return true;
}

BioPtr MemBio(const uint8_t* data, size_t size) {
  // BIO_new_mem_buf takes an int length, so larger inputs are refused. Null data is replaced by a
  // one-byte dummy, so empty input still gives a BIO with zero readable bytes.
  static const uint8_t kEmpty = 0;
  if (size > static_cast<size_t>(INT_MAX)) return nullptr;
  return BioPtr(BIO_new_mem_buf(data ? data : &kEmpty, static_cast<int>(size)));
}

CmsStatus ToDer(CMS_ContentInfo* cms, Bytes& der) {
  unsigned char* out = nullptr;
  // With a null output pointer, i2d allocates the DER, which is copied and then freed.
  const int n = i2d_CMS_ContentInfo(cms, &out);
  if (n <= 0) {
    ERR_clear_error();
    return CmsStatus::kFailed;
  }
  der.assign(out, out + n);
  OPENSSL_free(out);
  return CmsStatus::kOk;
}

}  // namespace

CmsStatus SignData(const SignRequest& req, const uint8_t* data, size_t size, Bytes& der) {
  if (!req.cert || !req.key || !LibCtx()) return CmsStatus::kFailed;
  MdPtr md = FetchDigest(req.digest);
  if (!md) return CmsStatus::kUnsupported;
  // CMS_BINARY signs the bytes as they are, with no line-ending translation. CMS_PARTIAL leaves
  // the structure open for the signer and attributes added below. CMS_NOSMIMECAP leaves out the
  // S/MIME capabilities attribute.
  unsigned int flags = CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
  if (!req.attached) flags |= CMS_DETACHED;
  if (!req.include_cert) flags |= CMS_NOCERTS;
  // Without signed attributes there is no signing time either.
  if (!req.time_attribute) flags |= CMS_NOATTR;
  // With no certificate or key, this makes an empty SignedData; CMS_final below does the signing.
  CmsPtr cms(CMS_sign_ex(nullptr, nullptr, nullptr, nullptr, flags, LibCtx(), nullptr));
  if (!cms) return CmsStatus::kFailed;
  // add1 means the message takes its own references to the certificate and key; the caller keeps
  // theirs.
  CMS_SignerInfo* si = CMS_add1_signer(cms.get(), req.cert, req.key, md.get(), flags);
  if (!si) {
    ERR_clear_error();
    return CmsStatus::kFailed;
  }
  for (X509* extra : req.extra_certs) {
    if (!CMS_add1_cert(cms.get(), extra)) {
      ERR_clear_error();
      return CmsStatus::kFailed;
    }
  }
  // A signing time is added here only when attributes are wanted and a nonzero time is given.
  if (req.time_attribute && req.signing_time != 0) {
    OsslPtr<ASN1_TIME, ASN1_TIME_free> t(ASN1_TIME_set(nullptr, static_cast<time_t>(req.signing_time)));
    // t->type is the UTCTime or GeneralizedTime type that ASN1_TIME_set chose for the year.
    if (!t || !CMS_signed_add1_attr_by_NID(si, NID_pkcs9_signingTime, t->type, t.get(), -1)) {
      ERR_clear_error();
      return CmsStatus::kFailed;
    }
  }
  BioPtr in = MemBio(data, size);
  // CMS_final reads the data, digests and signs it. With CMS_DETACHED the data is not kept in the
  // message.
  if (!in || !CMS_final(cms.get(), in.get(), nullptr, flags)) {
    ERR_clear_error();
    return CmsStatus::kFailed;
  }
  return ToDer(cms.get(), der);
}

CmsPtr ParseCms(const uint8_t* data, size_t size, int expected_type_nid) {
  if (!data || size == 0 || size > kMaxMessage || !LibCtx()) return nullptr;
  // A failed d2i frees the object itself and leaves null behind.
  CMS_ContentInfo* raw = CMS_ContentInfo_new_ex(LibCtx(), nullptr);
  if (!raw) return nullptr;
  const unsigned char* p = data;
  if (!d2i_CMS_ContentInfo(&raw, &p, static_cast<long>(size))) {
    CMS_ContentInfo_free(raw);
    ERR_clear_error();
    return nullptr;
  }
  CmsPtr cms(raw);
  // Bytes after the DER encoding reject the message; cms frees it on return.
  if (p != data + size) return nullptr;
  // The message must have exactly the content type the caller names, e.g. NID_pkcs7_signed.
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != expected_type_nid) return nullptr;
  return cms;
}

CmsStatus VerifySignature(CMS_ContentInfo* cms, const Bytes* detached, Bytes& content, X509Ptr& signer) {
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  if (!infos || sk_CMS_SignerInfo_num(infos) == 0) return CmsStatus::kBadFormat;
  // The content pointer exists and is non-null only when the content is embedded. Detached bytes
  // are used only in that case.
  const bool has_content = CMS_get0_content(cms) && *CMS_get0_content(cms);
  if (!has_content && !detached) return CmsStatus::kNoContent;
  BioPtr dcont;
  if (!has_content) {
    dcont = MemBio(detached->data(), detached->size());
    if (!dcont) return CmsStatus::kFailed;
  }
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out) return CmsStatus::kFailed;
  // CMS_NO_SIGNER_CERT_VERIFY checks the signature against the signer certificate in the message
  // without building a chain. Trust is left to CheckCertificate.
  const unsigned int flags = CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY;
  if (CMS_verify(cms, nullptr, nullptr, dcont.get(), out.get(), flags) != 1) {
    // The reason of the last queued error decides between a malformed message and a bad signature.
    const unsigned long err = ERR_peek_last_error();
    ERR_clear_error();
    if (ERR_GET_REASON(err) == CMS_R_SIGNER_CERTIFICATE_NOT_FOUND) return CmsStatus::kBadFormat;
    return CmsStatus::kBadSignature;
  }
  Bytes result;
  if (!BioBytes(out.get(), result)) return CmsStatus::kFailed;
  // content and signer are changed only when every step has succeeded.
  X509Ptr cert = FirstSignerCertificate(cms);
  if (!cert) return CmsStatus::kBadFormat;
  content.swap(result);
  signer = std::move(cert);
  return CmsStatus::kOk;
}

X509Ptr FirstSignerCertificate(CMS_ContentInfo* cms) {
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  if (!infos) return nullptr;
  // CMS_get1_certs returns a new stack holding its own references, which certs drops on return.
  X509StackPtr certs(CMS_get1_certs(cms));
  ERR_clear_error();
  if (!certs) return nullptr;
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, i);
    for (int j = 0; j < sk_X509_num(certs.get()); ++j) {
      X509* c = sk_X509_value(certs.get(), j);
      // Signer infos are tried in order, and each against every certificate. The match gets an
      // extra reference because the stack's references go when certs is freed.
      if (CMS_SignerInfo_cert_cmp(si, c) == 0 && X509_up_ref(c)) return X509Ptr(c);
    }
  }
  ERR_clear_error();
  return nullptr;
}

std::vector<SignerFields> ListSigners(CMS_ContentInfo* cms) {
  std::vector<SignerFields> list;
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  if (!infos) return list;
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, i);
    SignerFields f;
    ASN1_OCTET_STRING* keyid = nullptr;
    X509_NAME* issuer = nullptr;
    ASN1_INTEGER* serial = nullptr;
    if (!CMS_SignerInfo_get0_signer_id(si, &keyid, &issuer, &serial)) {
      ERR_clear_error();
      continue;
    }
    // A null key identifier means the signer is named by issuer and serial, which CMS gives
    // version 1; a subject key identifier gives version 3.
    f.by_issuer_serial = keyid == nullptr;
    f.version = f.by_issuer_serial ? 1 : 3;
    if (f.by_issuer_serial) {
      f.issuer = NameText(issuer);
      f.serial = SerialBytes(serial);
    } else {
      const unsigned char* k = ASN1_STRING_get0_data(keyid);
      f.key_id.assign(k, k + ASN1_STRING_length(keyid));
    }
    X509_ALGOR* dig = nullptr;
    X509_ALGOR* sig = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &dig, &sig);
    const ASN1_OBJECT* oid = nullptr;
    if (dig) {
      X509_ALGOR_get0(&oid, nullptr, nullptr, dig);
      if (const char* sn = OBJ_nid2sn(OBJ_obj2nid(oid))) f.digest = sn;
    }
    if (sig) {
      X509_ALGOR_get0(&oid, nullptr, nullptr, sig);
      if (const char* sn = OBJ_nid2sn(OBJ_obj2nid(oid))) f.signature = sn;
    }
    const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
    if (at >= 0) {
      X509_ATTRIBUTE* attr = CMS_signed_get_attr(si, at);
      ASN1_TYPE* v = X509_ATTRIBUTE_get0_type(attr, 0);
      // value.utctime is read for either time type, since both are the same ASN1 string type in
      // the union.
      if (v && (v->type == V_ASN1_UTCTIME || v->type == V_ASN1_GENERALIZEDTIME)) {
        int64_t s = 0;
        if (TimeSeconds(v->value.utctime, s)) f.signing_time = s;
      }
    }
    if (ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si)) {
      const unsigned char* p = ASN1_STRING_get0_data(value);
      f.signature_value.assign(p, p + ASN1_STRING_length(value));
    }
    // Signer infos whose identifier cannot be read were skipped above, so list may hold fewer
    // entries than the message has signers.
    list.push_back(std::move(f));
  }
  ERR_clear_error();
  return list;
}

CmsStatus EnvelopData(X509* recipient, const char* cipher_name, const uint8_t* data, size_t size, Bytes& der) {
  if (!recipient || !LibCtx()) return CmsStatus::kFailed;
  CipherPtr cipher = FetchCipher(cipher_name);
  if (!cipher) return CmsStatus::kUnsupported;
  X509StackPtr certs(sk_X509_new_null());
  // The stack takes its own reference to recipient and drops it when certs is freed.
  if (!certs || !X509_up_ref(recipient)) return CmsStatus::kFailed;
  if (!sk_X509_push(certs.get(), recipient)) {
    X509_free(recipient);
    return CmsStatus::kFailed;
  }
  BioPtr in = MemBio(data, size);
  if (!in) return CmsStatus::kFailed;
  // Each certificate in the stack becomes a key-transport recipient. The content key is made by
  // OpenSSL for the fetched cipher.
  CmsPtr cms(CMS_encrypt_ex(certs.get(), in.get(), cipher.get(), CMS_BINARY, LibCtx(), nullptr));
  if (!cms) {
    ERR_clear_error();
    return CmsStatus::kFailed;
  }
  return ToDer(cms.get(), der);
}

namespace {

// CMS_decrypt's result into content (the memory BIO's bytes wiped after).
CmsStatus DecryptInto(CMS_ContentInfo* cms, EVP_PKEY* key, X509* cert, SecretBytes& content) {
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out) return CmsStatus::kFailed;
  if (CMS_decrypt(cms, key, cert, nullptr, out.get(), CMS_BINARY) != 1) {
    const unsigned long err = ERR_peek_last_error();
    ERR_clear_error();
    // These two reasons mean the content cipher itself is not supported; any other failure counts
    // as a decryption failure.
    if (ERR_GET_REASON(err) == CMS_R_UNKNOWN_CIPHER || ERR_GET_REASON(err) == CMS_R_UNSUPPORTED_CONTENT_ENCRYPTION_ALGORITHM)
      return CmsStatus::kUnsupported;
    return CmsStatus::kDecryptFailed;
  }
  char* data = nullptr;
  const long n = BIO_get_mem_data(out.get(), &data);
  if (n < 0) return CmsStatus::kFailed;
  content.Assign(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(n));
  // The BIO's copy of the plaintext is wiped before the BIO is freed.
  OPENSSL_cleanse(data, static_cast<size_t>(n));
  return CmsStatus::kOk;
}

}  // namespace

CmsStatus OpenEnvelopedData(CMS_ContentInfo* cms, X509* cert, EVP_PKEY* key, SecretBytes& content) {
  std::vector<RecipientId> recips;
  if (!ListRecipients(cms, recips)) return CmsStatus::kBadFormat;
  bool listed = false;
  const std::string issuer = NameText(X509_get_issuer_name(cert));
  const std::string serial = SerialText(X509_get0_serialNumber(cert));
  // Recipients are matched by their issuer and serial texts. A recipient named by key identifier
  // is never listed, so it cannot match.
  for (const RecipientId& r : recips) listed |= r.issuer == issuer && r.serial == serial;
  if (!listed) return CmsStatus::kNotRecipient;
  return DecryptInto(cms, key, cert, content);
}

CmsStatus OpenPasswordEnvelopedData(CMS_ContentInfo* cms, std::string_view password, SecretBytes& content) {
  if (!cms || password.empty()) return CmsStatus::kFailed;
  STACK_OF(CMS_RecipientInfo)* ris = CMS_get0_RecipientInfos(cms);
  bool by_password = false;
  // At least one password recipient must be present before the password is tried.
  for (int i = 0; ris && i < sk_CMS_RecipientInfo_num(ris); ++i)
    by_password |= CMS_RecipientInfo_type(sk_CMS_RecipientInfo_value(ris, i)) == CMS_RECIPINFO_PASS;
  ERR_clear_error();
  if (!by_password) return CmsStatus::kNotRecipient;
  // OpenSSL borrows the password for the recipient's key only and lets go of
  // it before returning; the content key then stays in the message.
  SecretBytes copy(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  if (CMS_decrypt_set1_password(cms, copy.data(), static_cast<ossl_ssize_t>(copy.size())) != 1) {
    ERR_clear_error();
    return CmsStatus::kDecryptFailed;
  }
  // With no key and no certificate, CMS_decrypt uses the password set above.
  return DecryptInto(cms, nullptr, nullptr, content);
}

// Returns false only when the message has no recipient infos, e.g. when it is not enveloped data.
bool ListRecipients(CMS_ContentInfo* cms, std::vector<RecipientId>& out) {
  STACK_OF(CMS_RecipientInfo)* ris = CMS_get0_RecipientInfos(cms);
  if (!ris) {
    ERR_clear_error();
    return false;
  }
  std::vector<RecipientId> list;
  for (int i = 0; i < sk_CMS_RecipientInfo_num(ris); ++i) {
    CMS_RecipientInfo* ri = sk_CMS_RecipientInfo_value(ris, i);
    // Only key-transport recipients named by issuer and serial are listed; the rest are passed
    // over.
    if (CMS_RecipientInfo_type(ri) != CMS_RECIPINFO_TRANS) continue;
    ASN1_OCTET_STRING* keyid = nullptr;
    X509_NAME* issuer = nullptr;
    ASN1_INTEGER* serial = nullptr;
    if (!CMS_RecipientInfo_ktri_get0_signer_id(ri, &keyid, &issuer, &serial) || !issuer || !serial) {
      ERR_clear_error();
      continue;
    }
    list.push_back({NameText(issuer), SerialText(serial)});
  }
  // out is replaced as a whole, and only on success.
  out.swap(list);
  return true;
}

}  // namespace pki
