/*
 * Reads the driver list in two core calls, one for the count and one into a buffer sized from it,
 * then opens a token store for each record whose token is marked present. Clear hands the records
 * back to the core only when the core filled them, and it runs at the start of every Load.
 */
#include "CSecurityTokenProvider.h"

#include <new>
#include <string>

#include "CVXTCryptSvc.h"
#include "CertpickPaths.h"
#include "CoreWrappers.h"
#include "WinPath.h"
#include "platform/profile/PrivateProfile.h"

CSecurityTokenProvider::~CSecurityTokenProvider() { Clear(); }

void CSecurityTokenProvider::Clear() {
  if (coreFilled_) {
    // Only records the core wrote go to its free call; a buffer from a failed second read was
    // already dropped with coreFilled_ still false.
    if (const auto release = CORE_ENTRY(cryptoSvc_, QXFreeP11Config)) release(drivers_.data());
  }
  coreFilled_ = false;
  drivers_.clear();
  tokenStores_.clear();
}

int CSecurityTokenProvider::Load(const CByteBlob& hsmCert, const CByteBlob& rootCert) {
  Clear();
  const std::string config = certpick::JoinPath(winpath::FolderPath(winpath::Folder::kSystem), "npki_pkcs11.cnf");
  // No driver configured: nothing to list, and the core is not asked.
  if (profile::GetString(config, "PKCS#11.Driver", "Driver", "", 260).empty()) return 0;
  const auto get_config = CORE_ENTRY(cryptoSvc_, QXGetP11Config);
  if (!get_config) return -1;
  int count = 0;
  if (int rc = get_config(config.c_str(), hsmCert.data, hsmCert.length, rootCert.data, rootCert.length, nullptr,
                          &count))
    return rc;
  if (count <= 0) return 0;
  try {
    drivers_.assign(static_cast<size_t>(count), P11DriverRecord{});
  } catch (const std::bad_alloc&) {
    return certpick::kNoMemory;
  }
  if (int rc = get_config(config.c_str(), hsmCert.data, hsmCert.length, rootCert.data, rootCert.length,
                          drivers_.data(), &count)) {
    drivers_.clear();
    return rc;
  }
  coreFilled_ = true;
  // The vector takes the count the second call reports, which may differ from the first.
  drivers_.resize(static_cast<size_t>(count));
  for (P11DriverRecord& record : drivers_) {
    if (record.present != 1) continue;
    auto holder = std::make_unique<CCertStore>();
    holder->OpenToken(&record);
    tokenStores_.push_back(std::move(holder));
  }
  return 0;
}
