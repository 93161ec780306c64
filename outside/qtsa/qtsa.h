/*
 * Stand-ins for the qtsa time-stamp libraries. A program loads the three
 * files by absolute path and binds their functions by name:
 *   qtsa.dll         checks an RFC 3161 time-stamp token against data
 *   qtsapdflibw.dll  the document time-stamps of a PDF (qtsapdflibw.h)
 *   qtsautil.dll     time-stamp root certificates in the user's root store
 *                    (qtsautil.h)
 *
 * A time-stamp is trusted when its TSA certificate chains up to a
 * certificate in the user's root store. The store is a folder with one DER
 * file per certificate, named after its SHA-1 thumbprint in upper-case hex
 * with ".cer".
 *
 * Settings: the INI file $QTSA_CONFIG names on the machine, else "qtsa.conf"
 * beside the library:
 *   [RootCertificates]  n=<certificate number n, a DER or PEM file>
 *   [Store]             Folder=<the store; default
 *                       <AppData>\Microsoft\SystemCertificates\Root\Certificates>
 * Paths in the settings are paths of the machine (WinPath.h).
 * With $QTSA_TRACE naming a file, each call appends one line to it:
 * "Function|argument|...|->result".
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the checks. */
#define QTSA_OK 1
#define QTSA_ERR_ARGUMENT 3000     /* null pointer, negative length, unknown handle */
#define QTSA_ERR_NO_TIMESTAMP 3001 /* the document has no document time-stamp */
#define QTSA_ERR_BAD_TOKEN 3002    /* not a time-stamp token, or its byte range is malformed */
#define QTSA_ERR_IMPRINT 3003      /* the bytes differ from those that were time-stamped */
#define QTSA_ERR_SIGNATURE 3004    /* the TSA's signature does not verify */
#define QTSA_ERR_UNTRUSTED 3005    /* the TSA does not chain to a root in the store */
#define QTSA_ERR_MODIFIED 3006     /* bytes were added after the last time-stamp */
#define QTSA_ERR_NOT_PDF 3007      /* the bytes are not a readable PDF document */
#define QTSA_ERR_INTERNAL 3008     /* out of memory or a failure of the crypto library */

/* What a token says about itself (texts NUL-terminated, cut to fit). */
typedef struct QTSA_TOKEN_INFO {
  char genTime[32];  /* GeneralizedTime as in the token: "20240102030405Z" */
  char serial[68];   /* upper-case hex */
  char policy[64];   /* dotted object identifier */
  char tsaName[256]; /* the TSA certificate's subject, code page 949 */
  int32_t status;    /* the token's check result (QTSA_OK or an error) */
} QTSA_TOKEN_INFO;

/* Checks a DER time-stamp token (zero bytes may follow it, as a PDF pads
 * its contents) against `data`: the TSA's signature and certificate chain,
 * then the message imprint. `info` may be null. */
BUNDLE_EXPORT int QTSAVerifyTimeStampTokenEx(const unsigned char* token, int tokenLen, const unsigned char* data,
                                             int dataLen, QTSA_TOKEN_INFO* info);

#ifdef __cplusplus
}
#endif
