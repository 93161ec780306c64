// The crypto core, bound at run time. The picker never links libVXTCore.so:
// it loads it by absolute path, from its own folder first and then from the
// core's install folder, once per process, and reaches every core function
// through a table of addresses. A name the core does not export leaves its
// entry empty; such an entry is reported when a caller wants it and never
// called.
#pragma once

#include <string>

#include "VXTCore.h"

// The table: one entry per core function the picker calls, in a fixed order.
#define CERTPICK_CORE_ENTRIES(X)                                   \
  X(QXInit, decltype(&::QXInit))                                   \
  X(QXFree, decltype(&::QXFree))                                   \
  X(QXGetErrorNum, decltype(&::QXGetErrorNum))                     \
  X(QXGetErrorMsg, decltype(&::QXGetErrorMsg))                     \
  X(QXStr2Time, decltype(&::QXStr2Time))                           \
  X(QXVerifyCertWithTime, decltype(&::QXVerifyCertWithTime))       \
  X(QXGetCertFullInfoFromCert, decltype(&::QXGetCertFullInfoFromCert)) \
  X(QXGetCertificateFromDisk, decltype(&::QXGetCertificateFromDisk))   \
  X(QXChangePrivateKeyPassword, decltype(&::QXChangePrivateKeyPassword)) \
  X(QXGetRNumberAndNewPriKey, decltype(&::QXGetRNumberAndNewPriKey))     \
  X(QXGetPriKeyFromRNumber, decltype(&::QXGetPriKeyFromRNumber))         \
  X(QXLoadP11Library, decltype(&::QXLoadP11Library))                     \
  X(QXUnloadP11Library, decltype(&::QXUnloadP11Library))                 \
  X(QXGetSlotList, decltype(&::QXGetSlotList))                           \
  X(QXGetSessionID, decltype(&::QXGetSessionID))                         \
  X(QXCloseSessionID, decltype(&::QXCloseSessionID))                     \
  X(QXLoginToTokenWithSessionID, decltype(&::QXLoginToTokenWithSessionID)) \
  X(QXLogoutFromToken, decltype(&::QXLogoutFromToken))                   \
  X(QXGetAllCertsInToken, decltype(&::QXGetAllCertsInToken))             \
  X(QXSaveKeyAndCertToToken, decltype(&::QXSaveKeyAndCertToToken))       \
  X(QXDeleteKeyAndCertInToken, decltype(&::QXDeleteKeyAndCertInToken))   \
  X(QXGetP11Config, decltype(&::QXGetP11Config))                         \
  X(QXFreeP11Config, decltype(&::QXFreeP11Config))                       \
  X(QXHash, decltype(&::QXHash))

struct CoreFunctions {
#define CERTPICK_CORE_FIELD(name, type) type name = nullptr;
  CERTPICK_CORE_ENTRIES(CERTPICK_CORE_FIELD)
#undef CERTPICK_CORE_FIELD
};

// A loadable crypto module.
class CCryptSvcModule {
 public:
  virtual ~CCryptSvcModule() = default;
  // 0, or the error code of the step that failed.
  virtual int Load() = 0;
  virtual void Unload() = 0;
  virtual const CoreFunctions* GetFunctionTable() const = 0;
};

class CVXTSvcModule : public CCryptSvcModule {
 public:
  // The error Load reports when the core is in neither folder
  // (ERROR_MOD_NOT_FOUND).
  static constexpr int kModuleNotFound = 126;
  static constexpr const char* kLibraryName = "libVXTCore.so";

  CVXTSvcModule();
  ~CVXTSvcModule() override;
  CVXTSvcModule(const CVXTSvcModule&) = delete;
  CVXTSvcModule& operator=(const CVXTSvcModule&) = delete;

  // Loads the core from the picker's own folder, else from
  // <Windows drive>\Program Files\NVL\Lib\ROVad3 ("Program Files (x86)" for
  // a 32-bit process on 64-bit Windows), and resolves the table.
  int Load() override;
  void Unload() override;
  const CoreFunctions* GetFunctionTable() const override { return &functions_; }

  const char* moduleName() const { return moduleName_; }
  bool loaded() const { return coreLib_ != nullptr; }
  // The host path the core was loaded from; empty while not loaded.
  const std::string& loadedFrom() const { return loadedFrom_; }

 private:
  char moduleName_[128] = {};
  void* coreLib_ = nullptr;
  std::string loadedFrom_;
  CoreFunctions functions_;
};
