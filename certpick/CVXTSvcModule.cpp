#include "CVXTSvcModule.h"

#include <dlfcn.h>

#include <cstring>

#include "CVXTCryptSvc.h"
#include "CertpickPaths.h"
#include "WinPath.h"
#include "internal/LibraryLoad.h"

namespace {

// Where the core is installed when it is not beside the picker.
std::string InstallFolderHost() {
  const bool wow64 = winpath::CurrentMachine().wow64_process;
  std::string folder = certpick::JoinPath(certpick::GetWindowsRoot(), wow64 ? "Program Files (x86)" : "Program Files");
  folder = certpick::JoinPath(folder, "NVL\\Lib\\ROVad3");
  return winpath::ToHost(folder);
}

}  // namespace

CVXTSvcModule::CVXTSvcModule() { std::strncpy(moduleName_, "VXTCORE", sizeof moduleName_ - 1); }

CVXTSvcModule::~CVXTSvcModule() { Unload(); }

int CVXTSvcModule::Load() {
  if (coreLib_) return 0;
  // Unload gives the handle back but the core stays mapped: it keeps an
  // OpenSSL library context for the life of the process, which must not
  // lose its code or its static while the process runs.
  coreLib_ = certpick::LoadLibraryFrom({certpick::GetModuleFolder(), InstallFolderHost()}, kLibraryName,
                                       &loadedFrom_, certpick::OnClose::kKeepMapped);
  if (!coreLib_) return kModuleNotFound;
#define CERTPICK_CORE_RESOLVE(name, type) functions_.name = reinterpret_cast<type>(dlsym(coreLib_, #name));
  CERTPICK_CORE_ENTRIES(CERTPICK_CORE_RESOLVE)
#undef CERTPICK_CORE_RESOLVE
  certpick::SetCachedCoreFree(functions_.QXFree);
  return 0;
}

void CVXTSvcModule::Unload() {
  if (!coreLib_) return;
  if (certpick::CachedCoreFree() == functions_.QXFree) certpick::SetCachedCoreFree(nullptr);
  functions_ = CoreFunctions{};
  dlclose(coreLib_);
  coreLib_ = nullptr;
  loadedFrom_.clear();
}
