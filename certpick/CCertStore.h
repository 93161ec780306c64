// The holder that creates a store by media code and owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CCertStoreObject.h"

class CVXTCryptSvc;

class CCertStore {
 public:
  // Makes the store for a media code, or null for a code without one.
  using StoreMaker = std::function<std::unique_ptr<CCertStoreObject>(int mediaCode)>;

  // Stores of the picker's media: 1 smart card, 2 removable disk, 3 hard
  // disk, 16 security token, 31 phone.
  CCertStore();
  explicit CCertStore(StoreMaker maker);
  virtual ~CCertStore();
  CCertStore(const CCertStore&) = delete;
  CCertStore& operator=(const CCertStore&) = delete;

  // Creates the store for the media code unless one is held already, then
  // returns its Init; -1 when there is no store (unknown code, no memory).
  int Open(int mediaCode, CVXTCryptSvc* service, uint32_t caMask, const void* mediaParameter);
  // A security-token store for a token driver record: its SetParam(0,
  // record); -1 when a store is held already or none can be made.
  int OpenToken(const void* driverRecord);
  int Enumerate(int parameter);
  int GetSlotInfo(int index, TokenSlotInfo* out);
  // Resets and deletes the store.
  void Close();

  CCertStoreObject* store() const { return store_.get(); }

 private:
  StoreMaker maker_;
  std::unique_ptr<CCertStoreObject> store_;
};

namespace certpick {
// The store of a media code, or null.
std::unique_ptr<CCertStoreObject> MakeStoreForMedia(int mediaCode);
}  // namespace certpick
