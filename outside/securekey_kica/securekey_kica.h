/* The KICA secure-key library (libsecurekey_kica.so): one signing pair and
 * at most one key-management pair, kept in one data file behind a PIN.
 *
 * Contract:
 * - The secure key is the file "securekey_kica/securekey.dat" under the
 *   machine's root (the platform's path layer). A missing file is an empty
 *   key; the first put gives it its PIN.
 * - Certificates are kept as they are; each private key is sealed with
 *   AES-256-GCM under a key drawn from the PIN by PBKDF2-HMAC-SHA256 over a
 *   random salt. The PIN itself is never kept: only a check value drawn
 *   from it the same way.
 * - Kind 0 is the signing pair, kind 1 the key-management pair. A get of a
 *   kind the key does not hold succeeds with both lengths 0.
 * - Every buffer the library hands out is released with FreeSecureKeyKICA,
 *   which wipes it first.
 * - Functions return 0 on success, else a KICA_ERR_ code, which
 *   GetErrNumSecureKeyKICA repeats; the message texts are ASCII.
 */
#ifndef SECUREKEY_KICA_H
#define SECUREKEY_KICA_H

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KICA_OK 0
#define KICA_ERR_ARGUMENT 1001
#define KICA_ERR_PIN 1002
#define KICA_ERR_DATA 1003  /* the data file is not a sound secure key */
#define KICA_ERR_IO 1004
#define KICA_ERR_CRYPTO 1005

/* The largest key or certificate the key takes. */
#define KICA_PART_MAX 65536

/* Sets the last error (0 clears it); returns the code. */
BUNDLE_EXPORT int SetErrorKICA(int code);
BUNDLE_EXPORT int GetEncKeyAndCertFromSecureKeyKICA(const char* pin, unsigned char** key, int* keyLength, unsigned char** cert,
                                      int* certLength, int kind);
/* Replaces the pair of one kind. */
BUNDLE_EXPORT int PutEncKeyAndCertFromSecureKeyKICA(const char* pin, const unsigned char* key, int keyLength,
                                      const unsigned char* cert, int certLength, int kind);
/* Certificates are not secret: no PIN. */
BUNDLE_EXPORT int GetCertFromSecureKeyKICA(unsigned char** cert, int* certLength, int kind);
BUNDLE_EXPORT void FreeSecureKeyKICA(void* buffer);
/* Removes both pairs; the PIN stays the key's. */
BUNDLE_EXPORT int RemoveAllDataKICA(const char* pin);
BUNDLE_EXPORT int GetErrNumSecureKeyKICA(void);
BUNDLE_EXPORT const char* GetErrMsgSecureKeyKICA(int code);
BUNDLE_EXPORT const char* GetLastErrMsgSecureKeyKICA(int reserved);

#ifdef __cplusplus
}
#endif

#endif
