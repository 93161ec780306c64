// Signing and verifying the signature of a SignerInfo, shared by the
// SignedData builder and parser.
//
// An RSASSA-PSS SignerInfo names its parameters as an empty SEQUENCE: SHA-1,
// MGF1 with SHA-1, a salt of 20 octets and trailer 1. The key classes sign
// and verify PSS with a salt of length 0, which no other CMS implementation
// writes or accepts under those parameters, so the PSS case runs here on the
// RSA primitives with the salt the parameters name. Every other scheme goes
// through PPrivateKey / PPublicKey unchanged.
#pragma once

#include "ByteString.h"

namespace signer_signature {

// The salt length of RSASSA-PSS-params with every field at its default.
constexpr int kDefaultPssSaltLength = 20;

// 0 when `signature` over `data` holds under the SubjectPublicKeyInfo; pss
// selects RSASSA-PSS with SHA-1 and the default salt (hashAlg must then be
// SHA-1). Otherwise non-zero with the reason in `detail`; under pss an RSA
// key longer than the engine takes gives the key selection's refusal, as
// the other schemes do, which Classify reads as an unsupported key.
int Verify(const ByteString& publicKeyInfo, const ByteString& data, const ByteString& signature, int hashAlg,
           bool pss, ByteString& detail);

// What a non-zero code of Verify says. kBadSignature: the signature was
// checked and does not hold, or the input is malformed. kKeyNotSupported:
// the signer's key is of an algorithm, size or curve the engine has no
// verifier for; kDigestNotSupported: the key is, but not with this digest.
// In the last two the signature was never checked: no verdict on it.
enum class Failure { kBadSignature, kKeyNotSupported, kDigestNotSupported };
Failure Classify(const ByteString& publicKeyInfo, int code);

// A signature over `data` with the PrivateKeyInfo; `publicKey` (a
// certificate when isCert is 1, else a SubjectPublicKeyInfo) serves the
// schemes that need it. pss as above. 0, or the key class's code (or 1 for
// a PSS failure) with the reason in `detail`.
int Sign(const ByteString& privateKeyInfo, int hashAlg, const ByteString& data, const ByteString& publicKey,
         unsigned char isCert, bool pss, ByteString& signature, ByteString& detail);

}  // namespace signer_signature
