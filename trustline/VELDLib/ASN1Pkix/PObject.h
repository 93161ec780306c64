// The base of every processing class: a status for the getters that return
// a byte string, the buffer those getters fill, and the error trace that
// every failing method writes.
#pragma once

#include "ByteString.h"
#include "ErrorTrace.h"

class PObject {
 public:
  PObject();
  virtual ~PObject();

  int getError() const { return m_nErrorCode; }
  ByteString& getErrorMessage() { return m_bsErrorMsg; }
  // Replaces the trace and gives `code` back, so that a failing step reads
  // `return SET_ERROR(...);`; leaves the error code alone. `detail` (a text
  // or a callee's trace) may be this object's own trace.
  int setError(const char* file, int line, const char* className, const char* method,
               const char* member, int code, const char* detail);
  int setError(const char* file, int line, const char* className, const char* method,
               const char* member, int code, const ByteString& detail);

 protected:
  // A getter that answers with the result buffer fails through here: `code`
  // becomes the error code and the buffer comes back, so that the getter
  // reads `return failed(SET_ERROR(...));`.
  ByteString& failed(int code) {
    m_nErrorCode = code;
    return m_bsResult;
  }

  int m_nErrorCode;
  ByteString m_bsResult;
  ByteString m_bsErrorMsg;
};

// Codes that mean the same in every processing class.
enum PObjectCode {
  POBJECT_ABSENT = 4096,              // an optional element is absent
  POBJECT_PKCS8_DECRYPT = 4103,
  POBJECT_PKCS12_DECRYPT = 4104,
  POBJECT_VID_MISMATCH = 4105,
  POBJECT_NO_RECIPIENT = 4106,
  POBJECT_RSA_DECRYPT = 4107,
  POBJECT_BAD_PRIVATE_KEY_INFO = 4108,
  POBJECT_BAD_CRL = 4110,
  POBJECT_SIGNATURE_MISMATCH = 4112,
  POBJECT_NO_SIGNER_CERT = 4113,
  // A signature that could not be checked at all: the signer's key
  // algorithm, size or curve, or its digest, is one there is no verifier
  // for. Not a verdict on the signature, unlike 4112.
  POBJECT_SIGNATURE_NOT_SUPPORTED = 4114,
};
