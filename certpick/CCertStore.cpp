/*
 * Owns at most one certificate store, made by a maker function from a media code; the default
 * maker is MakeStoreForMedia, and a caller can pass another. Open and OpenToken create the store,
 * turning a failed allocation into -1, then forward to its Init or SetParam; the other calls
 * forward while a store is held and give -1 otherwise.
 */
#include "CCertStore.h"

#include "CDiskStore.h"
#include "CSecurityTokenStore.h"
#include "CSmartCardStore.h"
#include "CUbiKeyStore.h"

#include <new>

CCertStore::CCertStore() : maker_(&certpick::MakeStoreForMedia) {}

CCertStore::CCertStore(StoreMaker maker) : maker_(std::move(maker)) {}

CCertStore::~CCertStore() { Close(); }

int CCertStore::Open(int mediaCode, CVXTCryptSvc* service, uint32_t caMask, const void* mediaParameter) {
  // A store already held is reused even when mediaCode differs, and only Init runs again.
  if (!store_ && maker_) {
    try {
      store_ = maker_(mediaCode);
    } catch (const std::bad_alloc&) {
      store_.reset();
    }
  }
  if (!store_) return -1;
  return store_->Init(service, caMask, mediaParameter);
}

int CCertStore::OpenToken(const void* driverRecord) {
  if (store_ || !maker_) return -1;
  try {
    store_ = maker_(media::kSecurityToken);
  } catch (const std::bad_alloc&) {
    store_.reset();
  }
  if (!store_) return -1;
  return store_->SetParam(0, driverRecord);
}

int CCertStore::Enumerate(int parameter) { return store_ ? store_->Enumerate(parameter) : -1; }

int CCertStore::GetSlotInfo(int index, TokenSlotInfo* out) { return store_ ? store_->GetSlotInfo(index, out) : -1; }

void CCertStore::Close() {
  if (!store_) return;
  store_->Reset();
  store_.reset();
}

namespace certpick {

std::unique_ptr<CCertStoreObject> MakeStoreForMedia(int mediaCode) {
  switch (mediaCode) {
    case media::kSmartCard: return std::make_unique<CSmartCardStore>();
    case media::kRemovableDisk: return std::make_unique<CRemovableDiskStore>();
    case media::kHardDisk: return std::make_unique<CSystemStore>();
    case media::kSecurityToken: return std::make_unique<CSecurityTokenStore>();
    case media::kPhone: return std::make_unique<CUbiKeyStore>();
    default: return nullptr;
  }
}

}  // namespace certpick
