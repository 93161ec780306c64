// Block ciphers in CBC mode with PKCS#7 padding, by OpenSSL cipher name
// ("SEED-CBC", "DES-CBC", "AES-256-CBC").
#pragma once

#include "Ossl.h"

namespace pki {

// False for an unknown cipher, a key or IV of the wrong length, or (when
// deciphering) bad padding. `out` is left untouched on failure.
bool CbcCipher(const char* cipher, bool encrypt, const uint8_t* key, size_t key_size,
               const uint8_t* iv, size_t iv_size, const uint8_t* in, size_t in_size, Bytes& out);
bool CbcCipher(const char* cipher, bool encrypt, const uint8_t* key, size_t key_size,
               const uint8_t* iv, size_t iv_size, const uint8_t* in, size_t in_size,
               SecretBytes& out);

// The key and IV lengths a cipher expects; false when it is unknown.
bool CipherSizes(const char* cipher, size_t& key_size, size_t& iv_size);

}  // namespace pki
