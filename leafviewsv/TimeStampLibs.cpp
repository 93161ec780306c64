#include "TimeStampLibs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "BrokerTexts.h"
#include "Trace.h"

namespace leafviewsv {
namespace {

// The Windows codes the trace lines have always shown for these failures.
constexpr int kErrorBadExeFormat = 193;
constexpr int kErrorProcNotFound = 127;

enum Library { kBase, kPdf, kUtil, kLibraryCount };
constexpr const char* kFileNames[kLibraryCount] = {"qtsa.dll", "qtsapdflibw.dll", "qtsautil.dll"};
constexpr const char* kSubfolders[] = {"", "/qtsa", "/WebAgent"};

void* g_modules[kLibraryCount] = {};
TimeStampFunctions g_functions;

std::string ProgramFolder() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  const std::string exe(path.data(), static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// The first folder that holds all three; else prints what the last one
// lacks.
bool FindFolder(std::string& found) {
  const std::string program = ProgramFolder();
  std::vector<std::pair<const char*, int>> missing;
  for (const char* sub : kSubfolders) {
    const std::string folder = program + sub;
    missing.clear();
    for (const char* file : kFileNames)
      if (access((folder + "/" + file).c_str(), F_OK) != 0) missing.emplace_back(file, errno);
    if (missing.empty()) {
      found = folder;
      return true;
    }
  }
  for (const auto& [file, error] : missing) TraceAlways(texts::kFileNotFound, file, error);
  return false;
}

template <typename F>
bool Bind(Library library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(g_modules[library], name));
  if (!function) Trace(texts::kGetProcAddressFailed, name, kErrorProcNotFound);
  return function != nullptr;
}

bool BindAll() {
  TimeStampFunctions& f = g_functions;
  if (!Bind(kPdf, "QTSAPDFDocOpenFile", f.DocOpenFile) || !Bind(kPdf, "QTSAPDFDocOpenMemory", f.DocOpenMemory) ||
      !Bind(kPdf, "QTSAPDFDocClose", f.DocClose) || !Bind(kPdf, "QTSAPDFVerifyTimeStampEx", f.VerifyTimeStampEx) ||
      !Bind(kPdf, "QTSAPDFFreeTimeStampListEx", f.FreeTimeStampListEx) ||
      !Bind(kPdf, "QTSAPDFGetTimeStampListEx", f.GetTimeStampListEx))
    return false;
  Bind(kPdf, "qtsapdflibw_getinfo", f.getinfo);   // the window is optional
  return Bind(kBase, "QTSAVerifyTimeStampTokenEx", f.VerifyTimeStampTokenEx) &&
         Bind(kUtil, "QTSAUIsRootCertificateInStore", f.IsRootCertificateInStore) &&
         Bind(kUtil, "QTSAUAddRootCertificateToStore", f.AddRootCertificateToStore) &&
         Bind(kUtil, "QTSAUDeleteRootCertificateFromStore", f.DeleteRootCertificateFromStore);
}

}  // namespace

int LoadTimeStampLibs() {
  if (g_modules[kBase] && g_modules[kPdf] && g_modules[kUtil]) return 1;
  std::string folder;
  if (!FindFolder(folder)) return -1;
  // Only by the absolute path of the folder found: a bare name would let the
  // loader's search pick up a library from anywhere. The libraries' own
  // dependencies resolve through their run paths. They are never unmapped,
  // since library code may still be referenced from the process's exit
  // handlers.
  for (int i = 0; i < kLibraryCount; ++i) {
    if (g_modules[i]) continue;
    g_modules[i] = dlopen((folder + "/" + kFileNames[i]).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!g_modules[i]) Trace(texts::kLoadLibraryFailed, kFileNames[i], kErrorBadExeFormat);
  }
  if (!g_modules[kBase] || !g_modules[kPdf] || !g_modules[kUtil]) return -1;
  return BindAll() ? 1 : -1;
}

void ReleaseTimeStampLibs() {
  for (Library l : {kUtil, kPdf, kBase}) {
    if (g_modules[l]) dlclose(g_modules[l]);
    g_modules[l] = nullptr;
  }
  g_functions = TimeStampFunctions{};
}

const TimeStampFunctions& TimeStamp() { return g_functions; }

}  // namespace leafviewsv
