/* The signature-toolkit shim (libBridgeworks.so): the toolkit's functions
 * under the prefix NEW_, passed through to libWQCToolkitV30.so with their
 * arguments and results unchanged, except:
 * - NEW_WQTK_API_Init and NEW_WQTK_API_Finish also empty the shim's own error
 *   text (Init also sets its code to 0);
 * - NEW_WQTK_API_GetErrInfo answers with the own text (and code, which stays
 *   0) after a failed fallback to the validation server, else the toolkit's;
 * - NEW_WQTK_TSP_GetTokenInfo writes the generation time nine hours earlier
 *   for tokens issued before 2012-07-13 07:05:00 (the eighth argument must
 *   hold WQTK_TIME_SIZE bytes);
 * - NEW_WQTK_CVA_SignVerify has the toolkit check a certificate while it is
 *   valid and asks the validation server at host:port once it has expired,
 *   sending the digits of dateText (at most 127); 0 on success, else the
 *   toolkit's or the validation client's code (2000 for a null dateText).
 * The own error text is one for the whole process, without a lock.
 */
#ifndef BRIDGEWORKS_H
#define BRIDGEWORKS_H

#include "WQCToolkit.h"

#ifdef __cplusplus
extern "C" {
#endif

BUNDLE_EXPORT int NEW_WQTK_API_Init(WQTK_HANDLE* handle, const char* confFile);
BUNDLE_EXPORT int NEW_WQTK_API_Finish(WQTK_HANDLE* handle);
BUNDLE_EXPORT int NEW_WQTK_API_SetConfFile(WQTK_HANDLE handle, const char* path);
BUNDLE_EXPORT int NEW_WQTK_API_GetErrInfo(int code, unsigned size, char* buffer);

BUNDLE_EXPORT int NEW_WQTK_BINSTR_Create(BINSTR* str);
BUNDLE_EXPORT int NEW_WQTK_BINSTR_Delete(BINSTR* str);
BUNDLE_EXPORT int NEW_WQTK_BINSTR_SetData(BINSTR* str, const unsigned char* data, int length);

BUNDLE_EXPORT int NEW_WQTK_MEDIA_DISK_ReadFile(const char* path, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_WQAP_GetDataByURL(WQTK_HANDLE handle, const char* url, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_BASE64_Decode(const char* text, int length, BINSTR* out);

BUNDLE_EXPORT int NEW_WQTK_CERT_AddTrustedCert(WQTK_HANDLE handle, const BINSTR* cert);
BUNDLE_EXPORT int NEW_WQTK_CERT_Load(WQTK_HANDLE handle, const BINSTR* cert);
BUNDLE_EXPORT int NEW_WQTK_CERT_Unload(WQTK_HANDLE handle);
BUNDLE_EXPORT int NEW_WQTK_CERT_Verify(WQTK_HANDLE handle, const BINSTR* cert, int checks,
                                       const BINSTR* intermediates, const BINSTR* crl, const char* atTime,
                                       const char* policyOid);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetSubjectName(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetIssuerName(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetVersion(WQTK_HANDLE handle, int* version);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetSerialNum(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetSignatureAlgorithm(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetValidity(WQTK_HANDLE handle, char* notBefore, char* notAfter);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetPubKey(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetSignature(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetKeyUsage(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetCertPolicy_PolicyID(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetAuthKeyID(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetSubKeyID(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetCRLDP(WQTK_HANDLE handle, BINSTR* out);
BUNDLE_EXPORT int NEW_WQTK_CERT_GetAIA(WQTK_HANDLE handle, BINSTR* out);

BUNDLE_EXPORT int NEW_WQTK_TSP_VerifyToken(WQTK_HANDLE handle, const BINSTR* token, const BINSTR* data,
                                           const BINSTR* tsaCert);
BUNDLE_EXPORT int NEW_WQTK_TSP_GetTokenInfo(WQTK_HANDLE handle, const BINSTR* token, int* version, BINSTR* policy,
                                            BINSTR* hashAlgorithm, BINSTR* messageImprint, BINSTR* serialNumber,
                                            char* genTime, BINSTR* nonce, BINSTR* tsaName);

/* The fifth to ninth arguments are WQTK_CERT_Verify's third to seventh. */
BUNDLE_EXPORT int NEW_WQTK_CVA_SignVerify(WQTK_HANDLE handle, const char* host, int port, BINSTR* cert, int checks,
                                          const BINSTR* intermediates, const BINSTR* crl, const char* atTime,
                                          const char* policyOid, const char* dateText);

/* A message box with an OK button; the id of the button that closed it. */
BUNDLE_EXPORT int MyFunc(void);

#ifdef __cplusplus
}
#endif

#endif
