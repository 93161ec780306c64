// CMS SignedData and EnvelopedData (RFC 5652) as the openssl command line
// reads and writes them.
#pragma once

#include "Ossl.h"

#include <string>
#include <string_view>
#include <vector>

namespace pki {

enum class CmsStatus {
  kOk,
  kBadFormat,       // not a CMS message of the expected type
  kBadSignature,    // the signature does not verify
  kNoContent,       // detached signature without content, or no content at all
  kNotRecipient,    // the certificate is not among the recipients
  kDecryptFailed,   // the key does not open the message
  kUnsupported,     // unknown digest or cipher
  kFailed,
};

struct SignRequest {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  const char* digest = "SHA256";
  bool attached = true;        // content inside the message, else detached
  bool include_cert = true;    // the signer's certificate in the certificate set
  int64_t signing_time = 0;    // seconds since 1970; 0 = now
  bool time_attribute = true;  // signed attributes with the signing time; false: none at all
  std::vector<X509*> extra_certs;  // more certificates for the certificate set
};
CmsStatus SignData(const SignRequest& req, const uint8_t* data, size_t size, Bytes& der);

// Parses DER (exactly one structure) and checks the content type.
CmsPtr ParseCms(const uint8_t* data, size_t size, int expected_type_nid);

// Checks every signer's signature with the certificate carried in the
// message (chain and validity are the caller's separate check). `detached`
// is used when the message has no content of its own.
CmsStatus VerifySignature(CMS_ContentInfo* cms, const Bytes* detached, Bytes& content, X509Ptr& signer);

// Fields of one SignerInfo.
struct SignerFields {
  int version = 0;
  std::string digest;           // OpenSSL short name, "SHA256"
  std::string signature;        // OpenSSL short name of the signature algorithm
  bool by_issuer_serial = true;
  std::string issuer;           // NameText, when by issuer and serial
  Bytes serial;                 // magnitude bytes, when by issuer and serial
  Bytes key_id;                 // subject key identifier, otherwise
  int64_t signing_time = 0;     // 0 when the attribute is absent
  Bytes signature_value;
};
std::vector<SignerFields> ListSigners(CMS_ContentInfo* cms);
// The certificate of the first signer found in the message's certificates.
X509Ptr FirstSignerCertificate(CMS_ContentInfo* cms);

CmsStatus EnvelopData(X509* recipient, const char* cipher, const uint8_t* data, size_t size, Bytes& der);
CmsStatus OpenEnvelopedData(CMS_ContentInfo* cms, X509* cert, EVP_PKEY* key, SecretBytes& content);
// Enveloped data for a password recipient (PasswordRecipientInfo, the KEK
// from PBKDF2 of the password): kDecryptFailed for a wrong password.
CmsStatus OpenPasswordEnvelopedData(CMS_ContentInfo* cms, std::string_view password, SecretBytes& content);

// The issuer and serial number of every key-transport recipient.
struct RecipientId {
  std::string issuer;   // NameText
  std::string serial;   // SerialText
};
bool ListRecipients(CMS_ContentInfo* cms, std::vector<RecipientId>& out);

}  // namespace pki
