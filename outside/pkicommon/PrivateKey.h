// Password-protected private keys as certificate folders keep them: an
// EncryptedPrivateKeyInfo (PKCS#8) in DER or PEM, either in the standard
// PBES2 form or in the SEED-CBC password form of Korean certificate folders
// (pbeWithSHA1AndSEED-CBC, 1.2.410.200004.1.15).
#pragma once

#include "Ossl.h"

#include <string_view>

namespace pki {

enum class KeyStatus {
  kOk,
  kWrongPassword,  // the structure is sound but the password does not open it
  kBadFormat,      // not an encrypted private key
  kUnsupported,    // a protection scheme (or parameter) we do not handle
  kFailed,
};

// Opens the key file's bytes with the password. On success `key` holds the
// key and, when asked for, `plain_der` its unencrypted PKCS#8 encoding.
KeyStatus OpenPrivateKey(const uint8_t* data, size_t size, std::string_view password,
                         PkeyPtr& key, SecretBytes* plain_der = nullptr);

// Re-encrypts the key under a new password, keeping its protection scheme
// (the SEED form stays the SEED form, anything else becomes PBES2 with
// AES-256-CBC), with a fresh salt. `out` is DER.
KeyStatus ChangeKeyPassword(const uint8_t* data, size_t size, std::string_view old_password,
                            std::string_view new_password, Bytes& out);

// Protects `plain_der` (an unencrypted PKCS#8 key, such as OpenPrivateKey
// gave for `data`) the way `data` is protected: the same scheme and
// password, a fresh salt. `data` must open with the password. `out` is DER.
KeyStatus ResealPrivateKey(const uint8_t* data, size_t size, std::string_view password,
                           const SecretBytes& plain_der, Bytes& out);

// Reads an unencrypted PKCS#8 key (DER), such as a key that a caller already
// opened and keeps in memory.
PkeyPtr ParsePlainPrivateKey(const uint8_t* data, size_t size);

// True when the private key belongs to the certificate's public key.
bool KeyMatchesCertificate(EVP_PKEY* key, X509* cert);

}  // namespace pki
