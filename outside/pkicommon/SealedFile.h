// Enciphered files that know their key. A sealed file is a 12-byte magic
// naming its format, the content in CBC with PKCS#7 padding under the
// caller's key and IV, then a 32-byte HMAC-SHA256 over magic, IV and
// ciphertext. The HMAC key is HMAC-SHA256 of the magic under the cipher key,
// so it is never the cipher key itself. A wrong key, another IV or a changed
// byte fails the HMAC before anything is deciphered.
//
// Files of the earlier form (the bare ciphertext) still open: they never
// start with the magic, and their length is whole blocks where a sealed
// file's is 4 more than a multiple of 8, so no cut or grown sealed file
// passes for one. Such a file has no check beyond its padding.
#pragma once

#include <string_view>

#include "Ossl.h"

namespace pki {

constexpr size_t kSealMagicSize = 12;
constexpr size_t kSealTagSize = 32;

// False for an unknown cipher, a key or IV of the wrong length, or a magic
// that is not kSealMagicSize bytes.
bool SealCbc(const char* cipher, std::string_view magic, const uint8_t* key, size_t key_size, const uint8_t* iv,
             size_t iv_size, const uint8_t* in, size_t in_size, Bytes& out);

// The content of a sealed file, or of a file of the earlier form. False when
// the HMAC does not match (wrong key or IV, changed file), for bad padding,
// and for what the cipher refuses. `out` is left untouched on failure.
bool OpenSealedCbc(const char* cipher, std::string_view magic, const uint8_t* key, size_t key_size,
                   const uint8_t* iv, size_t iv_size, const uint8_t* in, size_t in_size, SecretBytes& out);

}  // namespace pki
