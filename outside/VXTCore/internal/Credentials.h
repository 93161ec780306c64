// Certificates and keys for an operation record, and the certificate checks
// its option fields ask for.
#pragma once

#include "Certificate.h"
#include "PrivateKey.h"
#include "internal/Core.h"

#include <string>
#include <vector>

namespace vxtcore {

// A NUL-terminated path field; QX_ERR_PATH_TOO_LONG when no terminator lies
// within QX_PATH_MAX bytes, QX_ERR_ARGUMENT when it is empty.
int PathField(const char (&field)[QX_PATH_MAX], std::string& out);

// The certificate of the record: certBytes in memory, or the file at certPath.
int LoadCertificate(const QXContext& ctx, pki::X509Ptr& cert);
// A certificate file (DER or PEM), or bytes.
int ReadCertificateFile(const std::string& path, pki::X509Ptr& cert);
int ParseCertificateBytes(const unsigned char* data, size_t size, pki::X509Ptr& cert);

// 0 for a key that opened, else the core's code for why not (recorded).
int KeyResult(pki::KeyStatus status);

// The record's certificate and the private key opened with the password;
// the key must belong to the certificate.
int LoadCredentials(const QXContext& ctx, const char* password, pki::X509Ptr& cert, pki::PkeyPtr& key);

// Switches in option arguments: on for 1 or the on-code, off for 0 or the
// off-code (and anything else non-zero counts as on).
bool SwitchOn(int value, int off_code);

struct CheckRequest {
  bool path = false;
  bool time = false;
  bool crl = false;
  bool accept_expired_crl = false;
  int64_t at = 0;
  std::string extra_folder;            // more trusted certificates and CRLs
  std::vector<X509*> intermediates;    // e.g. the certificates a message carries
};
CheckRequest CheckFromContext(const QXContext& ctx);
// 0 or the certificate error code.
int CheckCertificate(X509* cert, const CheckRequest& req);

// The CA certificates of the trust folder above the certificate, nearest
// first (for signed data that carries the chain).
std::vector<pki::X509Ptr> IssuerChain(X509* cert);

}  // namespace vxtcore
