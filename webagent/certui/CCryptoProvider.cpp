#include "CCryptoProvider.h"

#include <dlfcn.h>

#include <cstring>

#include "CKestrelProvider.h"
#include "CVXTCoreProvider.h"
#include "WinPath.h"

namespace {
int Anchor;
const unsigned char kEmpty[1] = {0};
}  // namespace

CCryptoProvider::CCryptoProvider() {
  std::string folder = winpath::ModuleFolder(&Anchor);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  CopyField(moduleFolder, folder.c_str());
}

CCryptoProvider::~CCryptoProvider() = default;

std::string CCryptoProvider::GetErrorText(int) { return {}; }

void* CCryptoProvider::OpenLibrary(const char* file) const {
  const std::string path = std::string(moduleFolder) + "/" + file;
  if (path.size() > 259) return nullptr;
  // By absolute path only, and with the library's own folder searched for
  // what it needs (its RUNPATH), never the loader's search order. Giving the
  // handle back leaves the code mapped: the libraries keep OpenSSL state and
  // handlers that must not outlive their code.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void CCryptoProvider::CloseLibrary(void*& module) {
  if (module) dlclose(module);
  module = nullptr;
}

const unsigned char* CCryptoProvider::InputData() const {
  return input && input->data() ? input->data() : kEmpty;
}

int CCryptoProvider::InputLength() const {
  // A length an int cannot carry reaches the library as -1, which it refuses.
  if (!input) return 0;
  return input->length() > INT32_MAX ? -1 : static_cast<int>(input->length());
}

// ---- filling an entry ----

int CCertItem::SetFromCert(CCryptoProvider* provider, int kind, const char* certText) {
  if (!provider || !certText || !*certText) return -1;
  CCryptoProvider* const p = provider->GetProvider();
  CertFullInfo info;
  std::memset(&info, 0, sizeof info);
  switch (p->GetType()) {
    case 1: {
      auto* core = dynamic_cast<CVXTCoreProvider*>(p);
      if (!core || !core->core.QXGetCertFullInfoFromCert) return -1;
      if (core->core.QXGetCertFullInfoFromCert(2, reinterpret_cast<const unsigned char*>(certText),
                                               static_cast<int>(std::strlen(certText)), &info) != 0)
        return -1;
      break;
    }
    case 2: {
      auto* store = dynamic_cast<CKestrelProvider*>(p);
      if (!store || store->StoreCertInfo(certLocation[0], keyLocation[0], &info) != 0) return -1;
      break;
    }
    default:
      return -1;
  }
  if (kind != 0 && kind != 1) return 0;
  CopyField(subjectDN, info.subjectDN);
  CopyField(issuerDN, info.issuerDN);
  CopyField(serialNumber, info.serialNumber);
  CopyField(validFrom, info.validFrom);
  CopyField(validTo, info.validTo);
  CopyField(subjectAltName, info.subjectAltName);
  policies = info.certificatePolicies;
  CopyField(validity, IsCurrentlyValid() ? "valid" : "invalid");
  filled = 1;
  return 0;
}
