/* The crypto core (libVXTCore.so): signing, verifying, enveloping and opening
 * CMS messages with certificate files, certificate information, digests,
 * symmetric ciphers and Base64, on OpenSSL 3; PKCS#11 security tokens through
 * the token's own PKCS#11 library; the identity random number of a key.
 *
 * Contract:
 * - Every function returns 0 on success. On failure it returns non-zero and
 *   leaves the code and a text in the calling thread's error store
 *   (QXGetErrorNum, QXGetErrorString, QXGetErrorMsg).
 * - Until QXInit succeeds, every call except the Base64 and time helpers,
 *   QXSetDefaultContext, QXFreeContext, QXFree, the error functions and
 *   QXDecryptSK fails with QX_ERR_NOT_INITIALISED (0x3001). QXDecryptSK works
 *   with the default settings (the built-in shared key) until then.
 * - Every block the core hands out (output pointers) is allocated by the core
 *   with one zero byte after the reported length and released with QXFree.
 * - "form" arguments: 0 = binary, 1 = Base64 text (no line breaks). For
 *   outputs, form 1 hands out text; for inputs of verifying, opening and
 *   QXDecrypt/QXDecryptSK, form 1 means the input is Base64 text.
 * - "dataType" arguments (the first argument of the certificate-information,
 *   recipient and certificate-check functions): 2 = Base64 text, any other
 *   value (callers pass 1) = binary; certificates may be DER or PEM.
 * - Paths are paths of the Windows machine ("C:\..."), mapped through the
 *   platform's path layer.
 * - Texts are code page 949.
 */
#ifndef VXTCORE_H
#define VXTCORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

/* Error codes the callers test, and the others the core reports. */
enum {
  QX_ERR_MEMORY = 0x1001,             /* out of memory */
  QX_ERR_ARGUMENT = 0x2001,           /* a null or out-of-range argument */
  QX_ERR_BUFFER_TOO_SMALL = 0x2002,   /* an output buffer or record field is too small */
  QX_ERR_PATH_TOO_LONG = 0x2003,      /* a path does not fit its QX_PATH_MAX field */
  QX_ERR_NOT_SUPPORTED = 0x2004,      /* a service this core does not offer */
  QX_ERR_NOT_INITIALISED = 0x3001,    /* QXInit has not succeeded */
  QX_ERR_CONFIG = 0x3002,             /* the configuration file cannot be read or holds a bad value */
  QX_ERR_FILE_READ = 0x4001,          /* a file is missing or unreadable */
  QX_ERR_FILE_WRITE = 0x4002,         /* a file cannot be written */
  QX_ERR_CERT_DECODE = 0x5001,        /* not a certificate */
  QX_ERR_KEY_DECODE = 0x5002,         /* not an encrypted private key */
  QX_ERR_KEY_MISMATCH = 0x5003,       /* the key does not belong to the certificate */
  QX_ERR_NO_RANDOM_NUMBER = 0x5004,   /* the key carries no identity random number (or one already) */
  QX_ERR_VID = 0x5005,                /* the identification number does not match the certificate's VID */
  QX_ERR_NO_VID = 0x5006,             /* the certificate carries no VID */
  QX_ERR_WRONG_PASSWORD = 0x5011,     /* the password does not open the private key */
  QX_ERR_SIGN = 0x6001,               /* signing failed */
  QX_ERR_SIGNATURE = 0x6002,          /* the signature does not verify */
  QX_ERR_SIGNED_DATA = 0x6003,        /* not CMS SignedData */
  QX_ERR_NO_CONTENT = 0x6004,         /* detached signature without content */
  QX_ERR_ENVELOP = 0x6011,            /* enveloping failed */
  QX_ERR_ENVELOPED_DATA = 0x6012,     /* not CMS EnvelopedData */
  QX_ERR_NOT_RECIPIENT = 0x6013,      /* the certificate is not a recipient */
  QX_ERR_DEVELOP = 0x6014,            /* the key does not open the enveloped data */
  QX_ERR_CERT_EXPIRED = 0x7001,       /* the certificate has expired */
  QX_ERR_CERT_NOT_YET_VALID = 0x7002, /* the certificate is not yet valid */
  QX_ERR_CERT_UNTRUSTED = 0x7007,     /* no chain to a trusted CA certificate (not 0x7003,
                                         the web control's own bad-argument code) */
  QX_ERR_CERT_REVOKED = 0x7004,       /* the certificate is revoked */
  QX_ERR_CRL = 0x7005,                /* no usable CRL for a revocation check */
  QX_ERR_CERT_VERIFY = 0x7006,        /* any other certificate check failure */
  QX_ERR_ALGORITHM = 0x8001,          /* unknown or unavailable algorithm number */
  QX_ERR_CIPHER = 0x8002,             /* the cipher failed (wrong key, bad padding) */
  QX_ERR_KEY_LENGTH = 0x8003,         /* a key of the wrong length for the algorithm */
  QX_ERR_BASE64 = 0x8004,             /* not Base64 text */
  QX_ERR_TIME_TEXT = 0x8005,          /* not a "YYYY-MM-DD hh:mm:ss" text */
  QX_ERR_TOKEN = 0x9001,              /* a PKCS#11 call failed (its CKR_ code in the text) */
  QX_ERR_TOKEN_LIBRARY = 0x9002,      /* the PKCS#11 library cannot be loaded or initialised */
  QX_ERR_TOKEN_HANDLE = 0x9003,       /* not a library this core loaded, or a bad type */
  QX_ERR_TOKEN_PIN = 0x9004,          /* the PIN is wrong */
  QX_ERR_TOKEN_NOT_LOGGED_IN = 0x9005, /* the session must be logged in for this */
  QX_ERR_TOKEN_NOT_FOUND = 0x9006,    /* no certificate of that subject on the token */
  QX_ERR_DRIVER_LIST = 0x9007,        /* the token driver list cannot be read or is malformed */
  QX_ERR_DRIVER_LIST_TRUST = 0x9008,  /* its signature or the HSM certificate's chain does not verify */
  QX_ERR_SMART_CARD = 0x9009,         /* no card library, no card, or the card failed */
  QX_ERR_TOKEN_LOCKED = 0x900C        /* the token is locked (token functions) */
};

#define QX_PATH_MAX 260

/* Context kinds of QXSetDefaultContext. */
enum { QX_CONTEXT_SIGN = 0, QX_CONTEXT_VERIFY = 1, QX_CONTEXT_ENVELOP = 2, QX_CONTEXT_DEVELOP = 3 };

/* Option codes of the check fields. */
enum {
  QX_SIGNFORMAT_SIGNEDDATA = 33,   /* signFormat: CMS SignedData, the only format */
  QX_PATH_VALIDATION_ON = 35,
  QX_PATH_VALIDATION_OFF = 36,
  QX_CRL_CHECK_ON = 37,
  QX_CRL_CHECK_OFF = 38,
  QX_OLD_CRL_REFUSE = 39,
  QX_OLD_CRL_ACCEPT = 40,
  QX_TIME_CHECK_OFF = 41,
  QX_TIME_CHECK_ON = 42,
  QX_OLD_CRL_DEFAULT = 48,         /* same as QX_OLD_CRL_REFUSE */
  QX_SIGNER_CERT_NONE = 0,         /* signerCertOption: no certificate in the message */
  QX_SIGNER_CERT_INCLUDE = -1,     /* signerCertOption: the signer's certificate (default) */
  QX_SIGNER_CERT_CHAIN = 2,        /* signerCertOption: signer and CA certificates of the trust folder */
  QX_SIGNED_ATTRS_TIME = 23,       /* signedAttrOption: with the signing-time attribute (default) */
  QX_SIGNED_ATTRS_NO_TIME = 24,    /* signedAttrOption: without it */
  QX_KEY_STORAGE_DISK = 3,         /* keyStorage: certificate and key files at the paths (default) */
  QX_KEY_STORAGE_MEMORY = -1       /* keyStorage: certificate and key bytes in the record */
};

/* The operation record. The caller keeps it (on its stack), QXSetDefaultContext
 * fills the defaults, the caller writes what it needs, and the operation
 * reads it. The core never frees what the caller placed in it: certBytes and
 * keyBytes stay the caller's (release them after the call; wipe the key). */
typedef struct QXContext {
  int32_t signFormat;        /* QX_SIGNFORMAT_SIGNEDDATA (default); any other value is refused */
  int32_t kind;              /* set by QXSetDefaultContext; informational */
  int64_t signingTime;       /* seconds since 1970 (UTC) for the signing-time attribute; 0 = now (default) */
  int32_t pathValidation;    /* QX_PATH_VALIDATION_ON/OFF: chain to the trust folder of the configuration */
  int32_t validityCheck;     /* QX_TIME_CHECK_ON/OFF: certificate validity period at the current time */
  int32_t crlCheck;          /* QX_CRL_CHECK_ON/OFF: revocation through the CRLs of the trust folder */
  int32_t oldCrl;            /* QX_OLD_CRL_REFUSE/ACCEPT/DEFAULT: whether a CRL past its next update counts */
  int32_t signerCertOption;  /* QX_SIGNER_CERT_*: certificates put into signed data */
  int32_t signedAttrOption;  /* QX_SIGNED_ATTRS_*: whether signed data carries the signing time */
  int32_t keyStorage;        /* QX_KEY_STORAGE_DISK or QX_KEY_STORAGE_MEMORY */
  char keyPath[QX_PATH_MAX];   /* private-key file (signing, opening), NUL-terminated */
  char certPath[QX_PATH_MAX];  /* certificate file (signing, opening; the recipient when enveloping) */
  uint32_t certLength;                  /* keyStorage MEMORY: the certificate's DER bytes */
  const unsigned char* certBytes;
  uint32_t keyLength;                   /* keyStorage MEMORY: the encrypted private key's bytes */
  const unsigned char* keyBytes;
} QXContext;

/* Certificate information: NUL-terminated texts at fixed places. Texts that
 * are longer than their field are cut on a character boundary. */
typedef struct CertFullInfo {
  char version[15];               /* "V3" */
  char serialNumber[65];          /* upper-case hex, two digits per byte ("01A2B3") */
  char signatureAlgorithm[30];    /* "sha256WithRSAEncryption" */
  char issuerDN[512];             /* "cn=...,ou=...,o=...,c=KR" most specific first, names in lower case */
  char subjectDN[512];
  char publicKey[64];             /* "RSA(2048 Bits)" */
  char validFrom[64];             /* local time "YYYY-MM-DD hh:mm:ss" */
  char validTo[64];
  char signatureValue[513];       /* the certificate's signature as upper-case hex */
  char subjectAltName[512];       /* extension texts, one line each */
  char keyUsage[300];
  char extKeyUsage[300];
  char certificatePolicies[512];  /* policy OIDs, dotted, joined by "," */
  char policyOid[300];            /* the first policy OID */
  char policyMappings[64];
  char basicConstraints[100];
  char policyConstraints[100];
  char crlDistributionPoints[512];
  char authorityKeyId[100];
  char subjectKeyId[100];
  char authorityInfoAccess[300];
  char publicKeyValue[2048];      /* the subject public key as upper-case hex */
  char publicKeySize[32];         /* "2048 bits" */
} CertFullInfo;

/* One signer of signed data (648 bytes). */
typedef struct SignerInfoRecord {
  int32_t version;             /* 1 issuer and serial, 3 key identifier */
  int32_t digestAlgorithm;     /* QXHash numbers: 2 MD5, 3 RIPEMD160, 4 SHA-1, 6 SHA-256, 7 SHA-384, 8 SHA-512, -1 other */
  int32_t signatureAlgorithm;  /* 1 MD5WithRSA, 2 SHA1WithRSA, 3 SHA256WithRSA, 4 SHA384WithRSA, 5 SHA512WithRSA, 32 rsaEncryption, -1 other */
  int32_t signerIdKind;        /* 1 issuer and serial number, 2 subject key identifier */
  char issuerDN[256];          /* kind 1: the issuer's name text, cut to the field */
  unsigned char subjectKeyId[20];
  int32_t subjectKeyIdLength;
  unsigned char serialNumber[64];
  int32_t serialNumberLength;
  int32_t reserved1;
  int64_t signingTime;         /* seconds since 1970 (UTC); 0 = none */
  unsigned char signature[256];
  int32_t signatureLength;
  int32_t reserved2[3];
} SignerInfoRecord;

/* Reads the configuration file (INI text) at configPath, or takes the
 * built-in defaults for null or "". Settings, under [VXTCore]:
 *   TrustFolder   folder of trusted CA certificates (*.der, *.cer, *.crt,
 *                 *.pem) and CRLs (*.crl) for path validation
 *                 (default "C:\Program Files\NVL\CaCert")
 *   EnvelopCipher content cipher of enveloped data: SEED-CBC (default),
 *                 AES-128-CBC, AES-256-CBC or DES-EDE3-CBC
 *   DigestAlgorithm signing digest by QXHash number (default 6, SHA-256)
 *   CipherIV      hex IV of QXEncrypt/QXDecrypt/QXEncryptFile/QXDecryptFile
 *                 (16 bytes; DES uses the first 8)
 *   SharedKey     hex key of QXDecryptSK (16 bytes)
 *   SharedKeyIV   hex IV of QXDecryptSK (16 bytes)
 *   SessionKeyMask hex mask of QXMaskSessionKey (16 bytes) */
BUNDLE_EXPORT int QXInit(const char* configPath);

BUNDLE_EXPORT int QXSetDefaultContext(QXContext* context, int kind);
BUNDLE_EXPORT int QXFreeContext(QXContext* context);

/* CMS SignedData over the data with the certificate and key the record
 * names. inData non-zero: the content travels inside, 0: detached.
 * reserved must be 0. */
BUNDLE_EXPORT int QXSignContext(QXContext* context, int form, int reserved, const char* password,
                                int inData, const unsigned char* data, int length,
                                unsigned char** out, int* outLength);
/* The same with the certificate and key named by a profile file: an INI text
 * whose [Context] section holds SignCertFilePath= and SignPrivKeyPath=
 * (profilePath as given, or with ".spf" appended). */
BUNDLE_EXPORT int QXSign(const char* profilePath, int form, int reserved, const char* password,
                         int inData, const unsigned char* data, int length,
                         unsigned char** out, int* outLength);
/* ---- Operations with a profile ----
 * A profile is an INI text whose [Context] section names the certificate and
 * key files and the checks of an operation:
 *   SignCertFilePath=, SignPrivKeyPath=     signing (".spf")
 *   KMCertFilePath=, KMPrivKeyPath=         opening (".epf")
 *   RecipientCertFilePath=                  enveloping (".epf")
 *   PathValidationOp=VALIDATION_ON, CrlCheckOption=CRL_CHECK,
 *   CertValidTimeChkFlag=TIME_CHECK         the checks (any other value: off)
 * profilePath is the file as given, or with the extension appended. Each
 * function works as its context form above. */
BUNDLE_EXPORT int QXVerify(const char* profilePath, int form, int inData, const unsigned char* content,
                           int contentLength, const unsigned char* signedData, int signedLength,
                           unsigned char** out, int* outLength);
BUNDLE_EXPORT int QXEnvelop(const char* profilePath, int form, const unsigned char* data, int length,
                            unsigned char** out, int* outLength);
/* As QXEnvelop; reserved must be 0. */
BUNDLE_EXPORT int QXEnvelopSession(const char* profilePath, int form, const unsigned char* data, int length,
                                   unsigned char** out, int* outLength, int reserved);
/* password: the key's password (the text up to its first NUL). */
BUNDLE_EXPORT int QXDevelop(const char* profilePath, int form, const char* password, const unsigned char* data,
                            int length, unsigned char** out, int* outLength);
/* Files: the input file's bytes, the result written to outPath (form 1:
 * Base64 text). */
BUNDLE_EXPORT int QXEnvelopFile(const char* profilePath, int form, const char* inPath, const char* outPath);
BUNDLE_EXPORT int QXSignFile(const char* profilePath, int form, int reserved, const char* password, int inData,
                             const char* inPath, const char* outPath);
/* Signed data by the profile's signer, enveloped for its
 * RecipientCertFilePath, or for the signer's own certificate without one. */
BUNDLE_EXPORT int QXSignAndEnvelop(const char* profilePath, int form, const char* password, int inData,
                                   const unsigned char* data, int length, unsigned char** out, int* outLength);
BUNDLE_EXPORT int QXSignAndEnvelopFile(const char* profilePath, int form, const char* password, int inData,
                                       const char* inPath, const char* outPath);
/* The issuer DN text of the first recipient, released with QXFree. */
BUNDLE_EXPORT int QXGetDNFromEnvelopedData(int dataType, const unsigned char* data, int length, char** text);

/* ---- PFX (PKCS#12) ----
 * The PFX is protected by the password that opens the key; an imported key
 * is written as PKCS#8 under the same password (PBES2, AES-256-CBC). */
BUNDLE_EXPORT int QXExportPfx(const char* certPath, const char* keyPath, const char* password,
                              unsigned char** pfx, int* pfxLength);
BUNDLE_EXPORT int QXExportPfxFromFile(const char* certPath, const char* keyPath, const char* password,
                                      const char* pfxPath);
BUNDLE_EXPORT int QXImportPfx(const unsigned char* pfx, int pfxLength, const char* password,
                              const char* certPath, const char* keyPath);
BUNDLE_EXPORT int QXImportPfxToFile(const char* pfxPath, const char* password, const char* certPath,
                                    const char* keyPath);

/* The certificate (DER, or PEM with or without line breaks) kept as a
 * registry value of hive 2 (HKEY_LOCAL_MACHINE) or any other
 * (HKEY_CURRENT_USER), handed out as DER (form 0) or as Base64 text without
 * line breaks (form 1). */
BUNDLE_EXPORT int QXGetCertificateFromRegistry(const char* key, int hive, const char* valueName, int form,
                                               unsigned char** cert, int* length);
/* 0 when driveRoot ("E:\") is a removable drive that carries the marker
 * file "ZANDREL.ID" in its root. */
BUNDLE_EXPORT int QXCheckUSBDriveZandrel(const char* driveRoot);

/* The signing certificate on the smart card in the reader (the file
 * "signcert" of the card's "map00"), as DER. The card library is
 * libSKCommIC.so beside the core; every read names the card PIN. port is
 * the reader's port (the machine has one reader, which every port reaches).
 * QX_ERR_SMART_CARD for a missing library, no card or a card error (the
 * library's code in the text), QX_ERR_TOKEN_PIN for a wrong PIN,
 * QX_ERR_TOKEN_LOCKED for a locked card, QX_ERR_FILE_READ for a card
 * without a certificate. */
BUNDLE_EXPORT int QXGetCertificateFromSmartCard(int port, const char* pin, unsigned char** cert, int* length);

/* Identity check: 0 when idNumber (idLength bytes of printable text, such
 * as a resident registration number) and the identity random number R kept
 * with the private key at keyPath (opened with password) give the VID of the
 * certificate. cert is the certificate file's path (DER or PEM), or with
 * certForm 2 the certificate's Base64 text. The VID is the first
 * IdentifyData otherName (1.2.410.200004.10.1.1) of subjectAltName; its
 * virtual ID is the certificate's hash, taken twice, of the DER of
 * SEQUENCE { PrintableString idNumber, BIT STRING R }. reserved must be 0.
 * QX_ERR_VID on a mismatch, QX_ERR_NO_VID for a certificate without one,
 * QX_ERR_NO_RANDOM_NUMBER for a key without R. */
BUNDLE_EXPORT int QXCheckVIDwithCert(const char* cert, int certForm, const char* idNumber, int idLength,
                                     int reserved, const char* keyPath, const char* password);
/* R of the key file at keyPath opened with password (form 1: its Base64
 * text); a key that keeps no R gives 0 and an empty block (*rLength 0). */
BUNDLE_EXPORT int QXGetRNumber(const char* keyPath, const char* password, int form, unsigned char** r,
                               int* rLength);
/* The same for a key in memory; reserved is not read. */
BUNDLE_EXPORT int QXGetRNumberFromPriKey(const char* password, const unsigned char* key, int length, int form,
                                         void* reserved, unsigned char** r, int* rLength);

/* The answer of the key-recovery service: response is the Base64 text of
 * CMS EnvelopedData for a password recipient (PasswordRecipientInfo) whose
 * password is the recovery code the holder was given; its content is the
 * unencrypted PKCS#8 key. Hands out that key as PKCS#8 under newPassword
 * (PBES2, AES-256-CBC), attributes kept. QX_ERR_DEVELOP for a wrong code,
 * QX_ERR_NOT_RECIPIENT when no password recipient is listed. */
BUNDLE_EXPORT int QXCGIKeyRecovery(const char* response, const char* code, const char* newPassword,
                                   unsigned char** key, int* keyLength);

/* Services this core does not offer (certificate management and its key
 * recovery, the LDAP history): each fails with QX_ERR_NOT_SUPPORTED. */
BUNDLE_EXPORT int QXGetPrivateKeyHash(void);
BUNDLE_EXPORT int QXRegisterUser(void);
BUNDLE_EXPORT int QXGetCMLMsg(void* message);
BUNDLE_EXPORT int QXIssueCert(void* a, void* b, void* c, void* d, void* e, void* f);
BUNDLE_EXPORT int QXReplaceCert(void* a, void* b, void* c, void* d, void* e);
BUNDLE_EXPORT int QXRenewCert(void* a, void* b, void* c, void* d, void* e);
BUNDLE_EXPORT int QXRevokeCert(void* a, void* b, void* c, void* d, void* e, void* f);
BUNDLE_EXPORT int QXHoldCert(void* a, void* b, void* c, void* d, void* e);
BUNDLE_EXPORT int QXKeyRecovery(void* a, void* b, void* c, void* d, void* e, void* f);
BUNDLE_EXPORT int QXBeginLdapHistory(void);
BUNDLE_EXPORT int QXEndLdapHistory(void);

/* Checks the signature and, by the record's options, the signer's
 * certificate; hands out the content (the detached content when the message
 * has none of its own; inData 0 requires it). */
BUNDLE_EXPORT int QXVerifyContext(QXContext* context, int form, int inData,
                                  const unsigned char* signedData, int length,
                                  const unsigned char* content, int contentLength,
                                  unsigned char** out, int* outLength);

/* CMS EnvelopedData of the input file for the certificate at certPath (or
 * certBytes), written to the output file; form 1 writes Base64 text. */
BUNDLE_EXPORT int QXEnvelopContextFile(QXContext* context, int form, const char* inPath,
                                       const char* outPath);
/* Opens enveloped data with the key and certificate of the record. */
BUNDLE_EXPORT int QXDevelopContext(QXContext* context, int form, const char* password,
                                   const unsigned char* data, int length,
                                   unsigned char** out, int* outLength);
/* The recipients of enveloped data as "issuer$serial|" per recipient (issuer
 * and serial as in CertFullInfo). With text null, *length receives the text's
 * length (no terminator); with a buffer, *length is its capacity and exactly
 * the text is written (no terminator). */
BUNDLE_EXPORT int QXGetDNsFromEnvelopedData(int dataType, const unsigned char* data, int length,
                                            char* text, int* textLength);

BUNDLE_EXPORT int QXGetCertFullInfoFromCert(int dataType, const unsigned char* cert, int length,
                                            CertFullInfo* info);
BUNDLE_EXPORT int QXGetCertFullInfoFromSignedData(int dataType, const unsigned char* signedData,
                                                  int length, CertFullInfo* info);
/* One CertFullInfo field by its number (1 version ... 20 public key value,
 * as the record's order), as a new text released with QXFree. */
BUNDLE_EXPORT int QXGetCertPartialInfoFromCert(int dataType, const unsigned char* cert, int length,
                                               int item, char** text);
/* With records null, *count receives the number of signers; otherwise *count
 * is the number of records given and receives the number filled. */
BUNDLE_EXPORT int QXGetSignerInfosFromSignedData(int dataType, const unsigned char* signedData,
                                                 int length, SignerInfoRecord* records, int* count);
/* The certificate in the file (DER or PEM) as DER (form 0) or as Base64
 * text without line breaks (form 1, the text the control's media keep). */
BUNDLE_EXPORT int QXGetCertificateFromDisk(const char* path, int form, unsigned char** cert,
                                           int* length);
/* Opens the encrypted key with oldPassword; with newPassword null only
 * checks (0 when it opens, QX_ERR_WRONG_PASSWORD when not), otherwise hands
 * out the key encrypted under newPassword in its own protection scheme. */
BUNDLE_EXPORT int QXChangePrivateKeyPassword(const char* oldPassword, const char* newPassword,
                                             const unsigned char* key, int length,
                                             unsigned char** newKey, int* newLength);

/* The identity random number (R) of a key: the attribute
 * 1.2.410.200004.10.1.1.3 (a BIT STRING) of the key's PKCS#8 structure.
 * QXGetRNumberAndNewPriKey hands out R (the bit string's bytes) and the key
 * without the attribute, both protected as the key was (same password, same
 * scheme, fresh salt); QX_ERR_NO_RANDOM_NUMBER when the key has none.
 * QXGetPriKeyFromRNumber puts R back; QX_ERR_NO_RANDOM_NUMBER when the key
 * carries one already. */
BUNDLE_EXPORT int QXGetRNumberAndNewPriKey(const char* password, const unsigned char* key, int length,
                                           unsigned char** r, int* rLength, unsigned char** newKey,
                                           int* newLength);
BUNDLE_EXPORT int QXGetPriKeyFromRNumber(const char* password, const unsigned char* key, int length,
                                         const unsigned char* r, int rLength, unsigned char** fullKey,
                                         int* fullLength);

/* Certificate check. trustFolder adds its certificates and CRLs to the
 * configured trust folder (may be null). Each check flag is on when it is 1
 * or the matching _ON code, off when 0 or the _OFF code. */
BUNDLE_EXPORT int QXVerifyCert(int dataType, const unsigned char* cert, int length,
                               const char* trustFolder, int pathValidation, int crlCheck,
                               int timeCheck);
/* The same at a given time (seconds since 1970, UTC; 0 = now). */
BUNDLE_EXPORT int QXVerifyCertWithTime(int dataType, const unsigned char* cert, int length,
                                       const char* trustFolder, int pathValidation, int crlCheck,
                                       int timeCheck, int64_t when);
/* "YYYY-MM-DD hh:mm:ss" (UTC) to seconds since 1970. */
BUNDLE_EXPORT int QXStr2Time(const char* text, int64_t* when);

/* Digest: 1 MD4, 2 MD5, 3 RIPEMD160, 4 SHA-1, 6 SHA-256, 7 SHA-384,
 * 8 SHA-512, 9 SHA-224. */
BUNDLE_EXPORT int QXHash(int algorithm, int form, const unsigned char* data, int length,
                         unsigned char** out, int* outLength);
/* count random bytes (form 1: their Base64 text). kind must be 0. */
BUNDLE_EXPORT int QXRandom(int kind, int form, int count, unsigned char** out);
/* CBC with PKCS#7 padding and the configured IV: algorithm 10 SEED (16-byte
 * key), 0 DES (8-byte key). */
BUNDLE_EXPORT int QXEncrypt(int algorithm, int form, const unsigned char* key, int keyLength,
                            const unsigned char* data, int length, unsigned char** out,
                            int* outLength);
BUNDLE_EXPORT int QXDecrypt(int algorithm, int form, const unsigned char* key, int keyLength,
                            const unsigned char* data, int length, unsigned char** out,
                            int* outLength);
/* Files in CBC with PKCS#7 padding and the configured IV, sealed:
 * "QXSealedFile", the ciphertext, then HMAC-SHA256 over magic, IV and
 * ciphertext under HMAC-SHA256(key, magic); form 1 is that as one line of
 * Base64. Deciphering a sealed file under another key or IV, or a changed
 * one, fails with QX_ERR_CIPHER; a bare ciphertext (the earlier form) is
 * still deciphered. */
BUNDLE_EXPORT int QXEncryptFile(int algorithm, int form, const unsigned char* key, int keyLength,
                                const char* inPath, const char* outPath);
BUNDLE_EXPORT int QXDecryptFile(int algorithm, int form, const unsigned char* key, int keyLength,
                                const char* inPath, const char* outPath);
/* As QXEncrypt/QXDecrypt with the IV taken from the key: the leading 16
 * (DES 8) bytes of SHA-256 over the key, so that the parties share the key
 * only. Like the configured IV, the same key and data give the same
 * output. */
BUNDLE_EXPORT int QXEncryptHashedIV(int algorithm, int form, const unsigned char* key, int keyLength,
                                    const unsigned char* data, int length, unsigned char** out, int* outLength);
BUNDLE_EXPORT int QXDecryptHashedIV(int algorithm, int form, const unsigned char* key, int keyLength,
                                    const unsigned char* data, int length, unsigned char** out, int* outLength);
/* Password-protected data files (algorithm 10 SEED, 0 DES): "Salted__", an
 * 8-byte random salt, then the file in CBC with PKCS#7 padding under the key
 * and IV from PBKDF2-HMAC-SHA256 (password, salt, 10,000 rounds) - the
 * format of `openssl enc -pbkdf2 -md sha256`. Form 1: the file as one line
 * of Base64 text. The algorithm is not recorded in the file: the same
 * number opens it. reserved must be 0. A wrong password fails with
 * QX_ERR_CIPHER (or, as with any password format without a check value,
 * rarely gives other bytes). */
BUNDLE_EXPORT int QXEncryptDataFile(const char* password, int form, const char* inPath, const char* outPath,
                                    int algorithm, int reserved);
BUNDLE_EXPORT int QXDecryptDataFile(int form, const char* password, const char* inPath, const char* outPath,
                                    int algorithm);
/* Deciphers with the configured shared key (algorithm 10, SEED-CBC). */
BUNDLE_EXPORT int QXDecryptSK(int algorithm, int form, const unsigned char* data, int length,
                              unsigned char** out, int* outLength);

/* A session key from its 16 input bytes: each XOR the configured
 * SessionKeyMask, so that every party holding the same configuration derives
 * the same key from the same text. length must be 16; out receives 16 bytes. */
BUNDLE_EXPORT int QXMaskSessionKey(const unsigned char* in, int length, unsigned char* out);

/* Base64 without line breaks. *textLength / *dataLength on entry: the
 * buffer's capacity, or 0 when the caller sized the buffer itself (with
 * QXBase64GetEncodeLength for encoding); on return the length written. The
 * encoder adds a terminator only when a given capacity has room for it.
 * Decoding skips line breaks and blanks. */
BUNDLE_EXPORT int QXBase64Encode(const unsigned char* data, int length, char* text, int* textLength);
BUNDLE_EXPORT int QXBase64Decode(const char* text, int length, unsigned char* data, int* dataLength);
BUNDLE_EXPORT int QXBase64GetEncodeLength(int length);

BUNDLE_EXPORT void QXFree(void* block);

/* ---- PKCS#11 security tokens ----
 * The first argument of every token function is the token type; the core
 * knows QX_TOKEN_PKCS11 only (anything else: QX_ERR_TOKEN_HANDLE). A library
 * is loaded by absolute Windows path ("X:\..."), never through the library
 * search order. Loads are counted per library: loading a library that is
 * loaded already gives the same handle, and it is finalised and unloaded
 * when its last load is given back. The handle is the library's module
 * handle: a caller may look up the library's own functions in it. */
enum { QX_TOKEN_PKCS11 = 16 };

/* A token driver of the driver list (952 bytes). */
typedef struct P11DriverRecord {
  char name[128];          /* the driver's name */
  char version[28];
  int32_t present;         /* offset 156: 1 when a token of this driver is present */
  char description[260];
  char installer[260];     /* offset 420: where the driver's installer can be had */
  char library[260];       /* offset 680: Windows path of its PKCS#11 library */
  int32_t extraCount;      /* offset 940 */
  char** extra;            /* offset 944: extraCount texts, the core's (QXFreeP11Config) */
} P11DriverRecord;

/* A slot with a token (28 bytes). */
typedef struct P11SlotRecord {
  uint32_t slotId;
  uint32_t flags;          /* CK_SLOT_INFO flags */
  char description[20];    /* the slot description without its padding, cut */
} P11SlotRecord;

/* A certificate on a token (2,572 bytes). */
typedef struct TokenCertRecord {
  char subjectDN[260];     /* as CertFullInfo writes it */
  char label[260];         /* the object's label (code page 949) */
  unsigned char cert[2048];
  int32_t certLength;
} TokenCertRecord;

/* The token driver list. configPath names the driver list file, an INI text
 *   [PKCS#11.Driver]  Driver=<section>;<section>...
 *   [<section>]       Name= Version= Description= Installer= Library= Extra1= Extra2= ...
 *   [Signature]       Value=<Base64>
 * whose bytes before the "[Signature]" line carry a SHA-256 signature by the
 * key of the HSM certificate, which must chain to the root certificate (both
 * DER). Nothing of a list that does not verify is used
 * (QX_ERR_DRIVER_LIST_TRUST). With records null, *count receives the number
 * of drivers; otherwise *count is the number of records given and receives
 * the number filled (QX_ERR_BUFFER_TOO_SMALL, with the number needed, when
 * they do not fit). Filling loads each driver's library to see whether a
 * token is present. */
BUNDLE_EXPORT int QXGetP11Config(const char* configPath, const unsigned char* hsmCert, int hsmLength,
                                 const unsigned char* rootCert, int rootLength, P11DriverRecord* records,
                                 int* count);
/* Releases what QXGetP11Config attached to the records it filled last in that
 * array (the extra texts); the array stays the caller's. */
BUNDLE_EXPORT int QXFreeP11Config(P11DriverRecord* records);
BUNDLE_EXPORT int QXLoadP11Library(int type, const char* path, void** module);
BUNDLE_EXPORT int QXUnloadP11Library(int type, void* module);
/* The slots that hold a token; records and *count as QXGetP11Config. */
BUNDLE_EXPORT int QXGetSlotList(int type, void* module, P11SlotRecord* records, int* count);
/* A read-write session on the slot. */
BUNDLE_EXPORT int QXGetSessionID(int type, void* module, unsigned long slotId, unsigned long* session);
BUNDLE_EXPORT int QXCloseSessionID(int type, void* module, unsigned long session);
/* 0 when logged in (or already), QX_ERR_TOKEN_PIN for a wrong PIN,
 * QX_ERR_TOKEN_LOCKED for a locked token. */
BUNDLE_EXPORT int QXLoginToTokenWithSessionID(int type, void* module, const char* pin, unsigned long session);
BUNDLE_EXPORT int QXLogoutFromToken(int type, void* module, unsigned long session);
/* The X.509 certificates on the token; records and *count as QXGetP11Config.
 * A certificate longer than 2,048 bytes fails the call
 * (QX_ERR_BUFFER_TOO_SMALL); objects that are not certificates we can read
 * are passed over. */
BUNDLE_EXPORT int QXGetAllCertsInToken(int type, void* module, unsigned long session, TokenCertRecord* records,
                                       int* count);
/* Stores the signing pair and, when both are given, the key-management pair
 * (certificates DER; keys encrypted under password, each opened and matched
 * with its certificate). Certificates become public certificate objects,
 * keys private, sensitive, non-extractable key objects, linked by CKA_ID.
 * Objects of the same subject that were there before are removed only once
 * every new object exists; a failure removes what it created. The session
 * must be logged in. reserved must be 0. RSA keys only. */
BUNDLE_EXPORT int QXSaveKeyAndCertToToken(int type, void* module, unsigned long session, int reserved,
                                          const char* password, const unsigned char* signCert, int signCertLength,
                                          const unsigned char* signKey, int signKeyLength,
                                          const unsigned char* kmCert, int kmCertLength,
                                          const unsigned char* kmKey, int kmKeyLength);
/* Removes every certificate whose subject DN text is subjectDN, with the
 * keys that belong to them. The session must be logged in. */
BUNDLE_EXPORT int QXDeleteKeyAndCertInToken(int type, void* module, unsigned long session, int reserved,
                                            const char* subjectDN);

BUNDLE_EXPORT int QXGetErrorNum(int* code);
/* The last error's text, cut to size - 1 bytes and terminated. */
BUNDLE_EXPORT int QXGetErrorString(char* text, int size);
/* The core's fixed text for an error code ("" for an unknown one). */
BUNDLE_EXPORT const char* QXGetErrorMsg(int code);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(__LP64__)
static_assert(sizeof(P11DriverRecord) == 952 && offsetof(P11DriverRecord, present) == 156 &&
                  offsetof(P11DriverRecord, installer) == 420 && offsetof(P11DriverRecord, library) == 680 &&
                  offsetof(P11DriverRecord, extraCount) == 940 && offsetof(P11DriverRecord, extra) == 944,
              "the driver record's layout");
static_assert(sizeof(P11SlotRecord) == 28 && sizeof(TokenCertRecord) == 2572, "the token records' layout");
#endif

#endif /* VXTCORE_H */
