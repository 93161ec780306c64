/* The phone-certificate library (libUbiKeyWin32.so): moves a certificate
 * and its encrypted private key between a phone and the PC.
 *
 * Contract:
 * - The phone is the folder "phone" under the machine's root (the
 *   platform's path layer). What it hands over is "cert.der" and "key.der"
 *   there; what it receives is written there (0600).
 * - Each transfer shows the library's own modal dialog (through the
 *   platform's dialog layer) naming the two tokens; Cancel ends it with
 *   UBIKEY_ERR_CANCELLED.
 * - Tranx2Phone writes the certificate, then the key; when the key cannot
 *   be written, the phone's certificate is put back as it was.
 * - Tranx2PC hands over the certificate with its key, or alone when the
 *   phone has no key.der; a key.der it cannot read fails with UBIKEY_ERR_IO.
 * - Tranx2PC keeps what it received until the next transfer or unload;
 *   GetCert and GetKey copy it into a buffer of at least its size (a
 *   smaller buffer is refused, never filled in part).
 * - Functions return 0 on success, else a UBIKEY_ERR_ code, which
 *   GetLastErrCode repeats. The sizes return the byte count.
 * - The file carries a version resource (platform/version): FileVersion
 *   "10.0.0.1" under \StringFileInfo\041204B0.
 */
#ifndef UBIKEYWIN32_H
#define UBIKEYWIN32_H

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

enum {
  UBIKEY_ERR_CANCELLED = 2,   /* the user cancelled the transfer */
  UBIKEY_ERR_NOTHING = 3,     /* the phone has no certificate to hand over */
  UBIKEY_ERR_ARGUMENT = 4,    /* a null token or buffer, a buffer too small */
  UBIKEY_ERR_IO = 5           /* the phone could not be read or written */
};

BUNDLE_EXPORT int Tranx2PC(void* library, void* owner, const char* first, const char* second);
BUNDLE_EXPORT int GetCertSize(void);
BUNDLE_EXPORT int GetCert(unsigned char* buffer, int size);
BUNDLE_EXPORT int GetKeySize(void);
BUNDLE_EXPORT int GetKey(unsigned char* buffer, int size);
BUNDLE_EXPORT int SetCert(const unsigned char* bytes, int length);
BUNDLE_EXPORT int SetKey(const unsigned char* bytes, int length);
/* kind 1: the certificate and key set with SetCert and SetKey. */
BUNDLE_EXPORT int Tranx2Phone(void* library, void* owner, const char* first, const char* second, int kind);
BUNDLE_EXPORT int GetLastErrCode(void);

#ifdef __cplusplus
}
#endif

#endif /* UBIKEYWIN32_H */
