// The known token drivers: the signed driver list the crypto core reads
// from "npki_pkcs11.cnf" in the system folder, and a token store for each
// driver whose token is present.
#pragma once

#include <memory>
#include <vector>

#include "CByteBlob.h"
#include "CCertStore.h"
#include "VXTCore.h"

class CVXTCryptSvc;

class CSecurityTokenProvider {
 public:
  explicit CSecurityTokenProvider(CVXTCryptSvc* service) : cryptoSvc_(service) {}
  virtual ~CSecurityTokenProvider();
  CSecurityTokenProvider(const CSecurityTokenProvider&) = delete;
  CSecurityTokenProvider& operator=(const CSecurityTokenProvider&) = delete;

  // Reads the driver list with the HSM certificate that signed it and the
  // root that certificate must chain to: 0 (also when no driver is
  // configured: no records then), the core's code, or 0x7000 when the
  // records cannot be allocated. What an earlier load held goes first.
  int Load(const CByteBlob& hsmCert, const CByteBlob& rootCert);
  // Gives back the records and the token stores.
  void Clear();

  P11DriverRecord* drivers() { return drivers_.empty() ? nullptr : drivers_.data(); }
  int driverCount() const { return static_cast<int>(drivers_.size()); }
  const std::vector<std::unique_ptr<CCertStore>>& tokenStores() const { return tokenStores_; }

 private:
  CVXTCryptSvc* cryptoSvc_;
  std::vector<P11DriverRecord> drivers_;
  bool coreFilled_ = false;
  std::vector<std::unique_ptr<CCertStore>> tokenStores_;
};
