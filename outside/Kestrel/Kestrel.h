/* The Windows certificate-store library (libKestrel.so): the user's
 * certificate stores as folders of the machine, with signing, verifying,
 * enveloping and opening by the certificates of the "MY" store, on OpenSSL 3.
 *
 * Contract:
 * - A store is the folder <AppData>\Microsoft\SystemCertificates\<name> of
 *   the machine: its certificates are the DER or PEM files (*.der, *.cer,
 *   *.crt, *.pem) of its "Certificates" folder, numbered from 0 in the order
 *   of their file names; a certificate's private key, when the store has
 *   one, is the unencrypted PKCS#8 file of the same base name with ".key" in
 *   its "Keys" folder (mode 0600, as the user's own key container). Store
 *   names are 1 to 64 letters, digits or "_" (case kept); other names fail.
 * - Store names are UTF-16 where a function takes const char16_t*, code
 *   page 949 where it takes const char*.
 * - Success: QXMEnvelop and QXMDevelop return 0 on success and an error code
 *   otherwise; every other function returns non-zero (TRUE) on success and
 *   0 (FALSE) on failure. QXMFindIndexToRDN returns an index or -1. The last
 *   error of the calling thread is read with QXMGetError.
 * - Two-call outputs: with a null buffer, *length receives the size needed
 *   (the result's length); with a buffer, *length is its capacity and
 *   receives the length written; one zero byte follows the result when the
 *   capacity has room. "form" 1 gives Base64 text, 0 bytes; inputs are taken
 *   as bytes.
 * - Signing and opening use the certificate and key at an index of "MY".
 */
#ifndef KESTREL_H
#define KESTREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

enum {
  KESTREL_ERR_ARGUMENT = 0x1001,     /* a null or malformed argument, a bad store name */
  KESTREL_ERR_NOT_FOUND = 0x1002,    /* no certificate at that index, or no key for it */
  KESTREL_ERR_FILE = 0x1003,         /* a store or input file cannot be read or written */
  KESTREL_ERR_BUFFER = 0x1004,       /* an output buffer is too small */
  KESTREL_ERR_CRYPTO = 0x1005,       /* signing, enveloping or opening failed */
  KESTREL_ERR_SIGNATURE = 0x1006,    /* the signature does not verify */
  KESTREL_ERR_FORMAT = 0x1007,       /* not signed data / enveloped data / a PFX */
  KESTREL_ERR_PASSWORD = 0x1008,     /* the PFX password is wrong */
  KESTREL_ERR_NOT_RECIPIENT = 0x1009 /* no certificate of "MY" with a key opens it */
};

/* The certificate record of QXMCertInfo: NUL-terminated texts at fixed
 * offsets of a 9,808-byte block (the last text, the CRL distribution points,
 * ends there). */
#define KESTREL_RECORD_SIZE 9808
enum {
  KESTREL_VERSION = 0,              /* 15 bytes */
  KESTREL_SERIAL = 16,              /* 65 */
  KESTREL_SIGNATURE_ALGORITHM = 144, /* 30 */
  KESTREL_ISSUER = 272,             /* 512 */
  KESTREL_VALID_FROM = 784,         /* 64, "YYYY-MM-DD hh:mm:ss" local time */
  KESTREL_VALID_TO = 848,           /* 64 */
  KESTREL_SUBJECT = 912,            /* 512 */
  KESTREL_PUBLIC_KEY = 1424,        /* 64 */
  KESTREL_PUBLIC_KEY_VALUE = 1552,  /* 2048 */
  KESTREL_SIGNATURE_VALUE = 3600,   /* 513 */
  KESTREL_AUTHORITY_KEY_ID = 4624,  /* 100 */
  KESTREL_SUBJECT_KEY_ID = 4752,    /* 100 */
  KESTREL_KEY_USAGE = 4880,         /* 300 */
  KESTREL_EXT_KEY_USAGE = 5904,     /* 300 */
  KESTREL_POLICIES = 6416,          /* 512 */
  KESTREL_POLICY_MAPPINGS = 6928,   /* 64 */
  KESTREL_SUBJECT_ALT_NAME = 6992,  /* 512 */
  KESTREL_BASIC_CONSTRAINTS = 8528, /* 100 */
  KESTREL_POLICY_CONSTRAINTS = 9168, /* 100 */
  KESTREL_CRL_POINTS = 9296         /* 512 */
};

/* The subject DN text of the certificate at index (as the crypto core writes DNs). */
BUNDLE_EXPORT int QXMEnumCertDN(const char16_t* store, int index, char* dn, int size);
/* The indexes whose subject or issuer DN contains filter (ASCII letters
 * without regard to case); records and *count as the core's lists: with
 * indexes null *count receives the number. */
BUNDLE_EXPORT int QXMGetDNFiltering(const char16_t* store, const char* filter, int* indexes, int* count);
/* Fills the record (KESTREL_RECORD_SIZE bytes) of the certificate at index. */
BUNDLE_EXPORT int QXMCertInfo(int index, const char16_t* store, void* record);
/* The value of the first "key=" attribute of a DN text (key without "="). */
BUNDLE_EXPORT int QXMDNParsing(const char* dn, const char* key, char* value, int size);
/* The index of the first certificate whose subject DN contains rdn ("cn=..."); -1 when none. */
BUNDLE_EXPORT int QXMFindIndexToRDN(const char16_t* store, const char* rdn);
/* The certificate's DER bytes (two-call). */
BUNDLE_EXPORT int QXMGetCert(int index, const char16_t* store, unsigned char* cert, int* length);
/* CMS SignedData (SHA-256) by the certificate and key at index of "MY".
 * detached 1 leaves the content out; includeCert 0 leaves the certificate
 * out; signedAttributes 0 signs without the signing-time attribute. */
BUNDLE_EXPORT int QXMSign(int index, int form, int detached, int includeCert, int signedAttributes,
                          const unsigned char* data, int length, unsigned char* out, int* outLength);
/* Checks every signature with the certificate the message carries and hands
 * out the content (the given data when detached is 1). The signer's chain is
 * not checked. */
BUNDLE_EXPORT int QXMVerify(int form, int detached, const unsigned char* signedData, int signedLength,
                            const unsigned char* data, int length, unsigned char* out, int* outLength);
/* CMS EnvelopedData (AES-256-CBC) for the certificates at the count indexes
 * of "MY" (inMy 1) . cipher and reserved must be 0. 0 on success. */
BUNDLE_EXPORT int QXMEnvelop(int form, int cipher, int reserved, int count, const int* indexes, int inMy,
                             const unsigned char* data, int length, unsigned char* out, int* outLength);
/* Opens enveloped data with the first certificate of "MY" that has a key
 * and is a recipient. 0 on success. */
BUNDLE_EXPORT int QXMDevelop(int form, const unsigned char* data, int length, unsigned char* out, int* outLength);
/* Adds a certificate (DER or PEM) to the store; an equal one is not added twice. */
BUNDLE_EXPORT int QXMCertImport(const char16_t* store, const unsigned char* cert, int length);
/* Writes the certificate at index as a DER file (a machine path). */
BUNDLE_EXPORT int QXMCertExport(int index, const char16_t* store, const char* path);
/* TRUE when the certificate at index has its private key in the store. */
BUNDLE_EXPORT int QXMIsPriKey(int index, const char16_t* store);
/* The last error's code (0 none) and its text, cut to size - 1 bytes. */
BUNDLE_EXPORT int QXMGetError(char* text, int size);
/* Imports the certificate and key of a PFX file into the store. flags must be 0. */
BUNDLE_EXPORT int QXMPfxImport(const char* pfxPath, const char* password, const char* store, int flags);
/* Exports the certificate at index with its key as a PFX file under password. flags must be 0. */
BUNDLE_EXPORT int QXMPfxExport(int index, const char* store, const char* pfxPath, const char* password, int flags);
/* Removes the certificate at index; withKey non-zero removes its key too. */
BUNDLE_EXPORT int QXMDeleteCertificate(int index, const char* store, int withKey);

#ifdef __cplusplus
}
#endif

#endif /* KESTREL_H */
