/* The government PKI library (libgpkiapi_wc.so): certificate and key files of
 * government certificates, CMS signed and enveloped data, certificate checks
 * against trusted roots, digests and a file cipher, on OpenSSL 3.
 *
 * Contract:
 * - Every function returns 0 on success or a GPKI_ERR_ code; the text of the
 *   last failure is GPKI_API_GetErrInfo's (per context; with a null context,
 *   the calling thread's last failure).
 * - A context is made by GPKI_API_Init and ended by GPKI_API_Finish; it keeps
 *   the trusted roots, the verification settings and the cipher key.
 * - Byte strings (BINSTR) are the caller's records; the bytes in them are the
 *   library's: every function that fills one replaces (and releases) what it
 *   held, and GPKI_BINSTR_Delete releases them. Bytes of private keys and keys
 *   are wiped when released.
 * - Paths may be Windows paths ("C:\...") or host paths; texts are code page
 *   949.
 */
#ifndef GPKIAPI_H
#define GPKIAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

typedef struct BINSTR {
  unsigned char* pData; /* the bytes (one zero byte follows them), or null */
  uint32_t nLen;        /* their number */
} BINSTR;

/* What GPKI_CMS_ProcessSignedData reports of the first signer (20 bytes). */
typedef struct GPKI_SIGNED_INFO {
  int32_t nHashAlg;        /* GPKI_HASH_ number of the signer's digest, 0 when not listed */
  char szSigningTime[16];  /* "YYYYMMDDhhmmssZ" (UTC), or "" without the attribute */
} GPKI_SIGNED_INFO;

enum {
  GPKI_ERR_ARGUMENT = 1001,          /* a null or out-of-range argument */
  GPKI_ERR_MEMORY = 1002,            /* out of memory */
  GPKI_ERR_CONTEXT = 1003,           /* not a context of GPKI_API_Init */
  GPKI_ERR_FILE_READ = 1101,         /* a file is missing or unreadable */
  GPKI_ERR_FILE_WRITE = 1102,        /* a file cannot be written */
  GPKI_ERR_CONFIG = 1103,            /* the configuration file holds a bad value */
  GPKI_ERR_CERT_DECODE = 1201,       /* not a certificate */
  GPKI_ERR_KEY_DECODE = 1202,        /* not an encrypted private key */
  GPKI_ERR_WRONG_PASSWORD = 1203,    /* the password does not open the key */
  GPKI_ERR_KEY_MISMATCH = 1204,      /* the key does not belong to the certificate */
  GPKI_ERR_SIGN = 1301,              /* signing failed */
  GPKI_ERR_SIGNATURE = 1302,         /* the signature does not verify */
  GPKI_ERR_SIGNED_DATA = 1303,       /* not CMS SignedData with its content */
  GPKI_ERR_ENVELOP = 1304,           /* enveloping failed */
  GPKI_ERR_ENVELOPED_DATA = 1305,    /* not CMS EnvelopedData */
  GPKI_ERR_NOT_RECIPIENT = 1306,     /* the certificate is not a recipient */
  GPKI_ERR_DEVELOP = 1307,           /* the key does not open the enveloped data */
  GPKI_ERR_CERT_EXPIRED = 1401,
  GPKI_ERR_CERT_NOT_YET_VALID = 1402,
  GPKI_ERR_CERT_UNTRUSTED = 1403,    /* no chain to a trusted root */
  GPKI_ERR_CERT_REVOKED = 1404,
  GPKI_ERR_CRL = 1405,               /* no usable CRL for a revocation check */
  GPKI_ERR_KEY_USAGE = 1406,         /* the key usage does not allow the certificate's kind */
  GPKI_ERR_CERT_VERIFY = 1407,       /* any other certificate check failure */
  GPKI_ERR_ALGORITHM = 1501,         /* unknown digest or cipher number */
  GPKI_ERR_KEY_LENGTH = 1502,        /* key or IV of the wrong length */
  GPKI_ERR_NO_KEY = 1503,            /* no GPKI_CRYPT_SetKeyAndIV before a file cipher */
  GPKI_ERR_CIPHER = 1504             /* the cipher failed (wrong key, bad padding) */
};

/* Digest numbers of GPKI_CRYPT_Hash. */
enum { GPKI_HASH_SHA1 = 1, GPKI_HASH_SHA224 = 2, GPKI_HASH_SHA256 = 4, GPKI_HASH_SHA384 = 5, GPKI_HASH_SHA512 = 6 };
/* Cipher numbers: 0x30 SEED-CBC (16-byte key and IV), PKCS#7 padding. */
enum { GPKI_SYM_SEED_CBC = 0x30 };
/* Certificate kinds: 0 a trusted root, 1 signing, 2 key management. */
enum { GPKI_CERT_ROOT = 0, GPKI_CERT_SIGN = 1, GPKI_CERT_KM = 2 };
/* Check bits of GPKI_CERT_SetVerifyEnv. */
enum { GPKI_CHECK_CRL = 1, GPKI_CHECK_PATH = 2, GPKI_CHECK_VALIDITY = 4 };

/* workDir is accepted for the caller's sake (callers pass "."); the library
 * keeps nothing there. */
BUNDLE_EXPORT int GPKI_API_Init(void** ppContext, const char* workDir);
BUNDLE_EXPORT int GPKI_API_Finish(void** ppContext);
/* The last failure's text, cut to size - 1 bytes and terminated. */
BUNDLE_EXPORT int GPKI_API_GetErrInfo(void* pContext, int size, char* text);

BUNDLE_EXPORT int GPKI_BINSTR_Create(BINSTR* str);
BUNDLE_EXPORT int GPKI_BINSTR_Delete(BINSTR* str);
BUNDLE_EXPORT int GPKI_BINSTR_SetData(const unsigned char* data, int length, BINSTR* str);

/* mediaType 1: a file on disk (the only medium). The certificate (DER or
 * PEM) is handed back as DER; kind says what it is for (informational). */
BUNDLE_EXPORT int GPKI_STORAGE_ReadCert(void* pContext, int mediaType, const char* path, int kind, BINSTR* cert);
/* Opens the encrypted key file (SEED-CBC or PBES2 PKCS#8) with the password;
 * the key string receives the opened key (unencrypted PKCS#8 DER). */
BUNDLE_EXPORT int GPKI_STORAGE_ReadPriKey(void* pContext, int mediaType, const char* path, const char* password,
                                          int kind, BINSTR* key);

/* CMS SignedData (SHA-256, content inside, signer certificate included).
 * signingTime: seconds since 1970 (UTC) for the signing-time attribute,
 * 0 = now. */
BUNDLE_EXPORT int GPKI_CMS_MakeSignedData(void* pContext, BINSTR* cert, BINSTR* key, BINSTR* data,
                                          int64_t signingTime, BINSTR* signedData);
/* Checks the signature (the certificate is checked apart, with
 * GPKI_CERT_Verify) and hands back the content and the signer's
 * certificate; info (may be null) is filled. */
BUNDLE_EXPORT int GPKI_CMS_ProcessSignedData(void* pContext, BINSTR* signedData, BINSTR* content,
                                             BINSTR* signerCert, GPKI_SIGNED_INFO* info);
/* CMS EnvelopedData of the input file for the recipient, written (DER) to the
 * output file; symAlg is a cipher number. */
BUNDLE_EXPORT int GPKI_CMS_MakeEnvelopedData_File(void* pContext, BINSTR* recipientCert, const char* inPath,
                                                  int symAlg, const char* outPath);
BUNDLE_EXPORT int GPKI_CMS_ProcessEnvelopedData(void* pContext, BINSTR* cert, BINSTR* key, BINSTR* envelopedData,
                                                BINSTR* content);

BUNDLE_EXPORT int GPKI_CERT_AddTrustedCert(void* pContext, BINSTR* root);
/* when: seconds since 1970 (UTC) to check at, 0 = now; checks: GPKI_CHECK_
 * bits (default PATH | VALIDITY); keyUsage: 1 = the certificate's key usage
 * must allow its kind (default 1). The last two are reserved. */
BUNDLE_EXPORT int GPKI_CERT_SetVerifyEnv(void* pContext, int64_t when, int checks, int keyUsage, int reserved1,
                                         int reserved2);
/* Checks the certificate as the context's settings say. intermediate (may
 * be null) is one more CA certificate for the chain; configPath (may be
 * null or a missing file) names an INI file whose [GPKI] CrlFolder= folder
 * holds the CRLs (*.crl) of a revocation check. The rest is reserved. */
BUNDLE_EXPORT int GPKI_CERT_Verify(void* pContext, BINSTR* cert, int kind, BINSTR* intermediate,
                                   const char* configPath, int reserved1, void* reserved2, void* reserved3);

/* Digest of the input with a GPKI_HASH_ number. */
BUNDLE_EXPORT int GPKI_CRYPT_Hash(void* pContext, int hashAlg, BINSTR* data, BINSTR* digest);
/* Sets the context's cipher, key and IV for the file ciphers. */
BUNDLE_EXPORT int GPKI_CRYPT_SetKeyAndIV(void* pContext, int symAlg, BINSTR* key, BINSTR* iv);
/* The whole file in CBC with PKCS#7 padding, under the context's key and
 * IV, sealed: "GPKISealFile", the ciphertext, then HMAC-SHA256 over magic,
 * IV and ciphertext under HMAC-SHA256(key, magic). Deciphering a sealed file
 * under another key or IV, or a changed one, fails with GPKI_ERR_CIPHER;
 * a bare ciphertext (the earlier form) is still deciphered. */
BUNDLE_EXPORT int GPKI_CRYPT_Encrypt_File(void* pContext, const char* inPath, const char* outPath);
BUNDLE_EXPORT int GPKI_CRYPT_Decrypt_File(void* pContext, const char* inPath, const char* outPath);

#ifdef __cplusplus
}
#endif

#endif /* GPKIAPI_H */
