// The identity random number (R) in an unencrypted PKCS#8 key: the
// attribute 1.2.410.200004.10.1.1.3, one BIT STRING of whole octets.
#pragma once

#include "internal/Core.h"

namespace vxtcore {

// R, and the key without the attribute (the [0] field left out when no
// other attribute remains): 0, QX_ERR_NO_RANDOM_NUMBER, or QX_ERR_KEY_DECODE
// for a structure we cannot walk (all recorded).
int SplitRandomNumber(const pki::SecretBytes& plain, pki::Bytes& r, pki::SecretBytes& stripped);
// The key with R added (at most 1,024 bytes): 0, QX_ERR_NO_RANDOM_NUMBER
// when it carries one already, QX_ERR_KEY_DECODE or QX_ERR_ARGUMENT.
int JoinRandomNumber(const pki::SecretBytes& plain, const uint8_t* r, size_t size, pki::SecretBytes& joined);

}  // namespace vxtcore
