// The store of one PKCS#11 token driver: its library (one counted module
// reference from Init), a session on the slot it lists (one counted session
// reference), and one context per certificate on the token. The crypto
// core does the PKCS#11 work; the store passes the token type 16 to it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "CCertStoreObject.h"
#include "VXTCore.h"

// A slot as the dialog shows it (136 bytes).
struct TokenSlotInfo {
  uint32_t slotId;
  uint32_t value;          // the core's second value of the slot (its flags)
  char description[64];
  char label[64];          // the token's label without its padding
};
static_assert(sizeof(TokenSlotInfo) == 136, "the dialog's slot record");

class CSecurityTokenStore : public CCertStoreObject {
 public:
  CSecurityTokenStore() = default;
  ~CSecurityTokenStore() override;

  // Takes the driver record when one is given (SetParam kind 3) and loads
  // its library: -1 without a service, a record or the library.
  int Init(CVXTCryptSvc* service, uint32_t caMask, const void* driverRecord) override;
  // Kinds 0 and 3: a driver record to copy; kind 2: the PIN to log in
  // with (the core's result).
  int SetParam(int kind, const void* value) override;
  int Logout() override;
  // 1 when the library lists a slot with a token.
  int IsAvailable() override;
  int GetSlotCount() override;
  // The slot at a position 0 to count-1 (-1 for any other), with its
  // token's label.
  int GetSlotInfo(int index, TokenSlotInfo* out) override;
  // Lists the certificates of the slot, opening that slot's session.
  int Enumerate(int slotId) override;
  int DeleteCert(CCertContext* entry, const DiskFileOps* fileOps) override;
  int SaveCertAndKey(const CCertKeySet& set, const DiskFileOps* fileOps, const char* keyPassword) override;
  // Gives back the session, then the library, and forgets the record.
  void Reset() override;

  const P11DriverRecord* driverRecord() const { return record_.get(); }
  P11Module module() const { return p11Module_; }
  P11Session session() const { return p11Session_; }

 private:
  void ReleaseReferences();
  // The core's slot count, or -1 when it cannot say.
  int SlotCount();

  std::unique_ptr<P11DriverRecord> record_;
  std::vector<std::array<char, 260>> extras_;
  std::vector<char*> extraPointers_;
  P11Module p11Module_ = nullptr;
  P11Session p11Session_ = 0;
  unsigned long sessionSlot_ = 0;
};
