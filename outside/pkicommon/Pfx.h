// PFX (PKCS#12) files of one certificate and its private key, as the
// openssl pkcs12 command reads and writes them.
#pragma once

#include "Ossl.h"

#include <string_view>

namespace pki {

enum class PfxStatus { kOk, kBadFormat, kWrongPassword, kNoKeyPair, kFailed };

// A PFX of the certificate and key under the password (OpenSSL 3's
// defaults: PBES2 with AES-256-CBC, SHA-256 MAC).
PfxStatus MakePfx(X509* cert, EVP_PKEY* key, const char* password, Bytes& der);
// The certificate and key of a PFX (DER, exactly one structure).
PfxStatus OpenPfx(const uint8_t* data, size_t size, const char* password, X509Ptr& cert, PkeyPtr& key);
// The key as an EncryptedPrivateKeyInfo (PBES2, AES-256-CBC) under the
// password, DER.
bool SealPrivateKey(EVP_PKEY* key, const char* password, Bytes& der);
// The key as an unencrypted PKCS#8 PrivateKeyInfo, DER.
bool PlainPrivateKeyDer(EVP_PKEY* key, SecretBytes& der);

}  // namespace pki
