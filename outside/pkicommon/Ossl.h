// OpenSSL plumbing: owners for its objects, the library context both
// stand-ins work in (default and legacy providers, so that SEED and DES are
// there without touching the host process's own context), and buffers for
// secrets that are wiped when released.
#pragma once

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SecretBytes.h"

namespace pki {

using Bytes = std::vector<uint8_t>;

template <typename T, void (*Free)(T*)>
struct OsslDeleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using OsslPtr = std::unique_ptr<T, OsslDeleter<T, Free>>;

using X509Ptr = OsslPtr<X509, X509_free>;
using PkeyPtr = OsslPtr<EVP_PKEY, EVP_PKEY_free>;
using CmsPtr = OsslPtr<CMS_ContentInfo, CMS_ContentInfo_free>;
using BioPtr = OsslPtr<BIO, BIO_free_all>;
using MdCtxPtr = OsslPtr<EVP_MD_CTX, EVP_MD_CTX_free>;
using MdPtr = OsslPtr<EVP_MD, EVP_MD_free>;
using CipherPtr = OsslPtr<EVP_CIPHER, EVP_CIPHER_free>;
using CipherCtxPtr = OsslPtr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using StorePtr = OsslPtr<X509_STORE, X509_STORE_free>;
using StoreCtxPtr = OsslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;
using CrlPtr = OsslPtr<X509_CRL, X509_CRL_free>;
using SigPtr = OsslPtr<X509_SIG, X509_SIG_free>;
using P8InfoPtr = OsslPtr<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>;

inline void FreeX509Stack(STACK_OF(X509)* s) { sk_X509_pop_free(s, X509_free); }
using X509StackPtr = OsslPtr<STACK_OF(X509), FreeX509Stack>;

// The context with the default and legacy providers; null only when even the
// default provider cannot be loaded. The legacy provider is optional: without
// it SEED and DES simply are not found.
OSSL_LIB_CTX* LibCtx();

// Drops whatever OpenSSL queued, so that a failure never leaks into the next
// call's diagnosis.
void ClearErrors();

// Bytes that hold a secret: the platform's wiping buffer.
using SecretBytes = ::SecretBytes;

// A fixed set of digest algorithms by name ("SHA256", "SHA1", "MD5", ...),
// fetched from LibCtx(); null when unknown.
MdPtr FetchDigest(const char* name);
CipherPtr FetchCipher(const char* name);

// Digest of data with the named algorithm; false when unknown or failed.
bool Digest(const char* name, const uint8_t* data, size_t size, Bytes& out);

// Cryptographically strong random bytes from LibCtx().
bool RandomBytes(uint8_t* out, size_t size);

}  // namespace pki
