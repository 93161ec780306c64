/* The signature toolkit (libWQCToolkitV30.so): certificates (loading, their
 * fields, verification against trusted roots), RFC 3161 time-stamp tokens
 * (verification and their fields), Base64, files and data fetched by URL, on
 * OpenSSL 3.
 *
 * Contract:
 * - Every function returns 0 on success or a WQTK_ERR_ code. The text of the
 *   calling thread's last failure is WQTK_API_GetErrInfo's.
 * - A handle is made by WQTK_API_Init and ended by WQTK_API_Finish; it keeps
 *   the trusted roots, the settings and one loaded certificate, which the
 *   WQTK_CERT_Get functions read. A handle is used by one thread at a time;
 *   a handle that is not (or no longer) one of ours is refused.
 * - Byte strings (BINSTR) are the caller's records, set up empty with
 *   WQTK_BINSTR_Create; the bytes in them are the library's: a function that
 *   fills one releases what it held, and WQTK_BINSTR_Delete releases them.
 *   One zero byte always follows the bytes, so texts can be read as C texts.
 * - Texts are code page 949. Times are local time, "YYYY-MM-DD hh:mm:ss".
 *   Paths are the machine's paths ("C:\..."), which the platform's path
 *   layer maps to host files.
 * - When the environment variable WQTK_TRACE names a file, every call is
 *   appended to it as one line "Function|argument|...": numbers in decimal,
 *   pointers in hexadecimal ("0" for null).
 */
#ifndef WQCTOOLKIT_H
#define WQCTOOLKIT_H

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

typedef struct BINSTR {
  unsigned char* pData; /* the bytes (one zero byte follows them), or null */
  int nLen;             /* their number */
} BINSTR;

typedef struct WQTK_CONTEXT* WQTK_HANDLE;

enum {
  WQTK_ERR_ARGUMENT = 3001,        /* a null or out-of-range argument */
  WQTK_ERR_MEMORY = 3002,          /* out of memory */
  WQTK_ERR_HANDLE = 3003,          /* not a handle of WQTK_API_Init */
  WQTK_ERR_FILE_READ = 3101,       /* a file is missing, unreadable or too large */
  WQTK_ERR_CONFIG = 3102,          /* the configuration file holds a bad value */
  WQTK_ERR_URL = 3103,             /* the URL cannot be fetched */
  WQTK_ERR_CERT_DECODE = 3201,     /* not a certificate (or CRL) */
  WQTK_ERR_NO_CERT = 3202,         /* no certificate is loaded */
  WQTK_ERR_NO_EXTENSION = 3203,    /* the certificate lacks the extension asked for */
  WQTK_ERR_BASE64 = 3301,          /* not Base64 */
  WQTK_ERR_TIME = 3302,            /* not a time text "YYYY-MM-DD hh:mm:ss" */
  WQTK_ERR_CERT_EXPIRED = 3401,
  WQTK_ERR_CERT_NOT_YET_VALID = 3402,
  WQTK_ERR_CERT_UNTRUSTED = 3403,  /* no chain to a trusted root */
  WQTK_ERR_CERT_REVOKED = 3404,
  WQTK_ERR_CRL = 3405,             /* no usable CRL for a revocation check */
  WQTK_ERR_CERT_POLICY = 3406,     /* the certificate lacks the policy asked for */
  WQTK_ERR_CERT_VERIFY = 3407,     /* any other certificate check failure */
  WQTK_ERR_TOKEN_DECODE = 3501,    /* not a time-stamp token */
  WQTK_ERR_TOKEN_VERIFY = 3502     /* signature, TSA certificate or imprint do not check out */
};

/* Check bits of WQTK_CERT_Verify (the chain to a trusted root is always checked). */
enum { WQTK_CHECK_VALIDITY = 1, WQTK_CHECK_CRL = 2 };

/* Sizes of the caller's text buffers. */
enum { WQTK_VALIDITY_SIZE = 28, WQTK_TIME_SIZE = 20 };

/* handle out; confFile: null, or a configuration file as WQTK_API_SetConfFile reads it. */
BUNDLE_EXPORT int WQTK_API_Init(WQTK_HANDLE* handle, const char* confFile);
/* Releases the handle and sets *handle to null. */
BUNDLE_EXPORT int WQTK_API_Finish(WQTK_HANDLE* handle);
/* Settings, section [WQTK]: TrustedCertFolder (its certificates become trusted
 * roots), URLTimeout (seconds, 1 to 600; default 30). */
BUNDLE_EXPORT int WQTK_API_SetConfFile(WQTK_HANDLE handle, const char* path);
/* The text of code: of the thread's last failure when that had this code,
 * else the general text of the code; cut to size - 1 bytes (on a character
 * boundary) and terminated. */
BUNDLE_EXPORT int WQTK_API_GetErrInfo(int code, unsigned size, char* buffer);

BUNDLE_EXPORT int WQTK_BINSTR_Create(BINSTR* str);
BUNDLE_EXPORT int WQTK_BINSTR_Delete(BINSTR* str);
/* A copy of length bytes (length >= 0; data may be null only for 0). */
BUNDLE_EXPORT int WQTK_BINSTR_SetData(BINSTR* str, const unsigned char* data, int length);

/* The whole file (at most 64 MiB). */
BUNDLE_EXPORT int WQTK_MEDIA_DISK_ReadFile(const char* path, BINSTR* out);
/* The body of an http: or https: URL answered with status 2xx (at most 16 MiB). */
BUNDLE_EXPORT int WQTK_WQAP_GetDataByURL(WQTK_HANDLE handle, const char* url, BINSTR* out);
/* Padded Base64 of the standard alphabet; line breaks and blanks are passed over. */
BUNDLE_EXPORT int WQTK_BASE64_Decode(const char* text, int length, BINSTR* out);

/* A certificate (DER or PEM) becomes a trusted root of the handle. */
BUNDLE_EXPORT int WQTK_CERT_AddTrustedCert(WQTK_HANDLE handle, const BINSTR* cert);
/* The certificate (DER or PEM) becomes the handle's loaded one. */
BUNDLE_EXPORT int WQTK_CERT_Load(WQTK_HANDLE handle, const BINSTR* cert);
BUNDLE_EXPORT int WQTK_CERT_Unload(WQTK_HANDLE handle);
/* Checks cert against the handle's trusted roots: the chain always (through
 * the certificates of intermediates, PEM or one DER, when not null), the
 * validity period and revocation (through crl, DER or PEM) by checks, at the
 * local time atTime ("YYYY-MM-DD hh:mm:ss"; null or empty: now), and, when
 * policyOid is neither null nor empty, that the certificate holds that policy
 * (dotted). */
BUNDLE_EXPORT int WQTK_CERT_Verify(WQTK_HANDLE handle, const BINSTR* cert, int checks, const BINSTR* intermediates,
                                   const BINSTR* crl, const char* atTime, const char* policyOid);

/* Fields of the loaded certificate. Texts: names "cn=...,o=...,c=KR" (most
 * specific first), the serial number in upper-case hexadecimal, the signature
 * algorithm's name, the extensions as OpenSSL prints them on one line, policy
 * identifiers dotted and joined by ",". Bytes: the DER SubjectPublicKeyInfo
 * and the signature value. */
BUNDLE_EXPORT int WQTK_CERT_GetSubjectName(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetIssuerName(WQTK_HANDLE handle, BINSTR* out);
/* 1, 2 or 3. */
BUNDLE_EXPORT int WQTK_CERT_GetVersion(WQTK_HANDLE handle, int* version);
BUNDLE_EXPORT int WQTK_CERT_GetSerialNum(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetSignatureAlgorithm(WQTK_HANDLE handle, BINSTR* out);
/* Two buffers of WQTK_VALIDITY_SIZE bytes: the local times of notBefore and notAfter. */
BUNDLE_EXPORT int WQTK_CERT_GetValidity(WQTK_HANDLE handle, char* notBefore, char* notAfter);
BUNDLE_EXPORT int WQTK_CERT_GetPubKey(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetSignature(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetKeyUsage(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetCertPolicy_PolicyID(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetAuthKeyID(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetSubKeyID(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetCRLDP(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int WQTK_CERT_GetAIA(WQTK_HANDLE handle, BINSTR* out);

/* Checks a DER time-stamp token (a CMS SignedData holding a TSTInfo): its
 * signature, the TSA certificate's chain to the handle's trusted roots (the
 * certificate from the token, or tsaCert when not null) and that its imprint
 * is the digest of data. */
BUNDLE_EXPORT int WQTK_TSP_VerifyToken(WQTK_HANDLE handle, const BINSTR* token, const BINSTR* data,
                                       const BINSTR* tsaCert);
/* The fields of a DER token, each output skipped when null: version, policy
 * (dotted), digest algorithm (dotted), the imprint's digest, the serial
 * number (big-endian bytes), the generation time (local time, a buffer of
 * WQTK_TIME_SIZE bytes), the nonce (big-endian bytes; empty when absent) and
 * the TSA's name (a name text for a directory name, else OpenSSL's text;
 * empty when absent). The token's signature is not checked. */
BUNDLE_EXPORT int WQTK_TSP_GetTokenInfo(WQTK_HANDLE handle, const BINSTR* token, int* version, BINSTR* policy,
                                        BINSTR* hashAlgorithm, BINSTR* messageImprint, BINSTR* serialNumber,
                                        char* genTime, BINSTR* nonce, BINSTR* tsaName);

#ifdef __cplusplus
}
#endif

#endif
