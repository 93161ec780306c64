// The exports: straight calls into the toolkit, and the few that add the
// shim's own behaviour (ShimCore).
#include "Bridgeworks.h"

#include "Cp949.h"
#include "Dialog.h"
#include "ShimCore.h"

using namespace bridgeworks;

extern "C" {

// The own error text is emptied before the toolkit runs, so even an Init that the toolkit refuses
// leaves GetErrInfo answering from the toolkit afterwards.
BUNDLE_EXPORT int NEW_WQTK_API_Init(WQTK_HANDLE* handle, const char* confFile) {
  ResetOwnError();
  return WQTK_API_Init(handle, confFile);
}

// The text is emptied first here too: a Finish of a null or already finished handle still clears
// what an earlier server fallback left, then returns the toolkit's code.
BUNDLE_EXPORT int NEW_WQTK_API_Finish(WQTK_HANDLE* handle) {
  ResetOwnError();
  return WQTK_API_Finish(handle);
}

// Apart from GetErrInfo, TSP_GetTokenInfo, CVA_SignVerify and MyFunc, each export from here on
// hands its arguments to the toolkit function of the same name and returns its result without
// touching the own text.
BUNDLE_EXPORT int NEW_WQTK_API_SetConfFile(WQTK_HANDLE handle, const char* path) {
  return WQTK_API_SetConfFile(handle, path);
}

// The own text outranks the code: after a failed server fallback, any code, WQTK_ERR_URL included,
// gets the server's detail text and 0. Only when the text is empty does the toolkit see code, size
// and buffer unchanged.
BUNDLE_EXPORT int NEW_WQTK_API_GetErrInfo(int code, unsigned size, char* buffer) {
  bool answered = false;
  const int own = OwnErrorInfo(size, buffer, &answered);
  return answered ? own : WQTK_API_GetErrInfo(code, size, buffer);
}

BUNDLE_EXPORT int NEW_WQTK_BINSTR_Create(BINSTR* str) { return WQTK_BINSTR_Create(str); }

BUNDLE_EXPORT int NEW_WQTK_BINSTR_Delete(BINSTR* str) { return WQTK_BINSTR_Delete(str); }

BUNDLE_EXPORT int NEW_WQTK_BINSTR_SetData(BINSTR* str, const unsigned char* data, int length) {
  return WQTK_BINSTR_SetData(str, data, length);
}

BUNDLE_EXPORT int NEW_WQTK_MEDIA_DISK_ReadFile(const char* path, BINSTR* out) {
  return WQTK_MEDIA_DISK_ReadFile(path, out);
}

BUNDLE_EXPORT int NEW_WQTK_WQAP_GetDataByURL(WQTK_HANDLE handle, const char* url, BINSTR* out) {
  return WQTK_WQAP_GetDataByURL(handle, url, out);
}

BUNDLE_EXPORT int NEW_WQTK_BASE64_Decode(const char* text, int length, BINSTR* out) {
  return WQTK_BASE64_Decode(text, length, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_AddTrustedCert(WQTK_HANDLE handle, const BINSTR* cert) {
  return WQTK_CERT_AddTrustedCert(handle, cert);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_Load(WQTK_HANDLE handle, const BINSTR* cert) { return WQTK_CERT_Load(handle, cert); }

BUNDLE_EXPORT int NEW_WQTK_CERT_Unload(WQTK_HANDLE handle) { return WQTK_CERT_Unload(handle); }

BUNDLE_EXPORT int NEW_WQTK_CERT_Verify(WQTK_HANDLE handle, const BINSTR* cert, int checks,
                                       const BINSTR* intermediates, const BINSTR* crl, const char* atTime,
                                       const char* policyOid) {
  return WQTK_CERT_Verify(handle, cert, checks, intermediates, crl, atTime, policyOid);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetSubjectName(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetSubjectName(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetIssuerName(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetIssuerName(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetVersion(WQTK_HANDLE handle, int* version) {
  return WQTK_CERT_GetVersion(handle, version);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetSerialNum(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetSerialNum(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetSignatureAlgorithm(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetSignatureAlgorithm(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetValidity(WQTK_HANDLE handle, char* notBefore, char* notAfter) {
  return WQTK_CERT_GetValidity(handle, notBefore, notAfter);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetPubKey(WQTK_HANDLE handle, BINSTR* out) { return WQTK_CERT_GetPubKey(handle, out); }

BUNDLE_EXPORT int NEW_WQTK_CERT_GetSignature(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetSignature(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetKeyUsage(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetKeyUsage(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetCertPolicy_PolicyID(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetCertPolicy_PolicyID(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetAuthKeyID(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetAuthKeyID(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetSubKeyID(WQTK_HANDLE handle, BINSTR* out) {
  return WQTK_CERT_GetSubKeyID(handle, out);
}

BUNDLE_EXPORT int NEW_WQTK_CERT_GetCRLDP(WQTK_HANDLE handle, BINSTR* out) { return WQTK_CERT_GetCRLDP(handle, out); }

BUNDLE_EXPORT int NEW_WQTK_CERT_GetAIA(WQTK_HANDLE handle, BINSTR* out) { return WQTK_CERT_GetAIA(handle, out); }

BUNDLE_EXPORT int NEW_WQTK_TSP_VerifyToken(WQTK_HANDLE handle, const BINSTR* token, const BINSTR* data,
                                           const BINSTR* tsaCert) {
  return WQTK_TSP_VerifyToken(handle, token, data, tsaCert);
}

BUNDLE_EXPORT int NEW_WQTK_TSP_GetTokenInfo(WQTK_HANDLE handle, const BINSTR* token, int* version, BINSTR* policy,
                                            BINSTR* hashAlgorithm, BINSTR* messageImprint, BINSTR* serialNumber,
                                            char* genTime, BINSTR* nonce, BINSTR* tsaName) {
  // The toolkit fills every requested field first; the shim touches genTime only after it returns.
  const int r = WQTK_TSP_GetTokenInfo(handle, token, version, policy, hashAlgorithm, messageImprint, serialNumber,
                                      genTime, nonce, tsaName);
  // On failure genTime is left exactly as the toolkit left it and is not corrected.
  if (r != 0) return r;
  // A caller that did not ask for the time has nothing to correct.
  if (genTime) CorrectGenerationTime(genTime);
  return 0;
}

BUNDLE_EXPORT int NEW_WQTK_CVA_SignVerify(WQTK_HANDLE handle, const char* host, int port, BINSTR* cert, int checks,
                                          const BINSTR* intermediates, const BINSTR* crl, const char* atTime,
                                          const char* policyOid, const char* dateText) {
  // The current instant is read here and passed in, so SignVerifyAt compares notAfter with a time
  // its caller chooses. A notAfter equal to now still counts as valid and goes to the toolkit.
  return SignVerifyAt(time(nullptr), handle, host, port, cert, checks, intermediates, crl, atTime, policyOid,
                      dateText);
}

BUNDLE_EXPORT int MyFunc(void) {
  // The request is built field by field; template_id keeps its default.
  dialog::DialogRequest box;
  box.caption = KS("캡션!!");
  box.lines = {KS("본문!!")};
  box.buttons = {{dialog::kIdOk, KS("확인")}};
  box.default_button = dialog::kIdOk;
  try {
    // The result is the id of the button that closed the box, kIdOk for the single button here.
    return dialog::RunModal(box);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
