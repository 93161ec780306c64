// The base of the WQ crypto classes, the only way the rest of the library
// reaches the crypto engine: the error code and trace every WQ class keeps,
// the trace builder, and the maps from the public AlgID, EncMode and
// PaddingType to the engine's internal identifiers.
//
// A WQ method returns 0 on success or a small positive number naming its
// own failure site, and leaves a trace "[file:line]Class::method-member(code)"
// followed, when a callee failed, by "," and the callee's text. A WQ object
// serves one thread.
#pragma once

#include "ByteString.h"
#include "ErrorTrace.h"

class WQCryptoBase {
 public:
  WQCryptoBase();
  virtual ~WQCryptoBase();

  ByteString& getErrorMessage() { return m_bsErrorMsg; }
  int getError() const { return m_nErrorCode; }
  // Stores the engine's code and its message text as the trace.
  void setErrorCode(int code);
  // Replaces the trace (the code stays); `message` may be null, empty, or
  // this object's own trace.
  void setError(const char* file, int line, const char* className, const char* method, const char* member,
                int code, const char* message);

  // The engine's identifier for a public one, or -1 for a value outside the
  // table.
  static int toECSPAlgID(int algId);
  static int toECSPMode(int encMode);
  static int toECSPPadding(int paddingType);

 protected:
  // The common opening of a method that takes an AlgID: the internal
  // identifier, or -1 after writing "The AlgID(%d) is not supported." as
  // the member of a trace with `code`. Each returns the same way for its
  // own map.
  int mapAlgID(const char* file, int line, const char* className, const char* method, int algId, int code);
  int mapMode(const char* file, int line, const char* className, const char* method, int encMode, int code);
  int mapPadding(const char* file, int line, const char* className, const char* method, int paddingType,
                 int code);
  // Writes "The <what>(<value>) is not supported." as the member of a trace
  // with `code` when `mapped` is -1; returns `mapped`.
  int traceUnmapped(const char* file, int line, const char* className, const char* method, const char* what,
                    int value, int mapped, int code);

  int m_nErrorCode;
  ByteString m_bsErrorMsg;
};

#define WQ_MAP_ALGID(className, method, algId, code) mapAlgID(__FILE__, __LINE__, (className), (method), (algId), (code))
#define WQ_MAP_MODE(className, method, mode, code) mapMode(__FILE__, __LINE__, (className), (method), (mode), (code))
#define WQ_MAP_PADDING(className, method, padding, code) \
  mapPadding(__FILE__, __LINE__, (className), (method), (padding), (code))
