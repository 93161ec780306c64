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

#include <cstdint>
#include <functional>
#include <memory>

#include "ByteString.h"
#include "ECSP.h"
#include "ErrorTrace.h"

class WQCryptoBase {
 public:
  WQCryptoBase();
  virtual ~WQCryptoBase();

  ByteString& getErrorMessage() { return m_bsErrorMsg; }
  int getError() const { return m_nErrorCode; }
  // Stores the engine's code and its message text as the trace.
  void setErrorCode(int code);
  // Replaces the trace and gives `code` back, so that a failing step reads
  // `return SET_ERROR(...);` (the stored code stays); `message` may be null,
  // empty, or this object's own trace.
  int setError(const char* file, int line, const char* className, const char* method, const char* member,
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

  // The engine's record of a staged digest, MAC or signature, and the
  // engine call that starts one for an internal identifier.
  using StagedRecord = std::unique_ptr<ECSP_CTX, ECSP_ContextDeleter>;
  using StagedStart = std::function<int(ECSP_CTX*, int)>;
  // The Init of a staged operation: a fresh record in `record`, started by
  // `start` (named `startName` in a trace) with the internal identifier of
  // `algId`, which also goes to `*id` when that is not null. 0; 1 no
  // memory, 2 unknown AlgID, 4 the engine refused. A failed Init leaves no
  // record, so that Update and Final then ask for the Init first.
  int openStaged(const char* file, int line, const char* className, const char* method, StagedRecord& record,
                 int algId, const char* startName, const StagedStart& start, int* id);
  // Whether there is a record; without one, the trace asks for `initName`
  // with code 1.
  bool hasStaged(const char* file, int line, const char* className, const char* method, const char* initName,
                 const StagedRecord& record);
  // An Update of a staged operation: 0; 1 no record, 2 the engine's `step`
  // (named `stepName` in a trace) failed.
  int feedStaged(const char* file, int line, const char* className, const char* method, const char* initName,
                 const StagedRecord& record, ECSP_UpdateFn step, const char* stepName, const uint8_t* data,
                 int length);

  int m_nErrorCode;
  ByteString m_bsErrorMsg;
};

#define WQ_MAP_ALGID(className, method, algId, code) mapAlgID(__FILE__, __LINE__, (className), (method), (algId), (code))
#define WQ_MAP_MODE(className, method, mode, code) mapMode(__FILE__, __LINE__, (className), (method), (mode), (code))
#define WQ_MAP_PADDING(className, method, padding, code) \
  mapPadding(__FILE__, __LINE__, (className), (method), (padding), (code))
#define WQ_OPEN_STAGED(className, method, record, algId, startName, start, id) \
  openStaged(__FILE__, __LINE__, (className), (method), (record), (algId), (startName), (start), (id))
#define WQ_HAS_STAGED(className, method, initName, record) \
  hasStaged(__FILE__, __LINE__, (className), (method), (initName), (record))
#define WQ_FEED_STAGED(className, method, initName, record, step, stepName, data, length) \
  feedStaged(__FILE__, __LINE__, (className), (method), (initName), (record), (step), (stepName), (data), (length))
