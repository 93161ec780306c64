#include "internal/GpkiUse.h"

#include "PrinterList.h"
#include "WinPath.h"

namespace {

// Where the government branch finds its trusted roots, and the name of its
// settings file in the control's folder.
constexpr char kGovernmentRootFolder[] = "c:\\Program Files\\NVL\\PSE\\CaCert\\GPKIRootCA";
constexpr char kGovernmentConfigName[] = "gpkiapi.conf";

}  // namespace

int GpkiUse::AddGovernmentRoots() {
  for (const winpath::DirEntry& entry : winpath::ListDirectory(kGovernmentRootFolder, "*.der")) {
    if (entry.directory) continue;
    const std::string path = std::string(kGovernmentRootFolder) + "\\" + entry.name;
    BINSTR root{};
    GPKI_BINSTR_Create(&root);
    int rc = GPKI_STORAGE_ReadCert(context_, 1, path.c_str(), GPKI_CERT_ROOT, &root);
    if (rc == 0) rc = GPKI_CERT_AddTrustedCert(context_, &root);
    GPKI_BINSTR_Delete(&root);
    if (rc != 0) return rc;
  }
  return 0;
}

std::string GovernmentConfigPath() { return ControlFolder() + "\\" + kGovernmentConfigName; }
