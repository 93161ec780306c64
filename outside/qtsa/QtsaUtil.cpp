// qtsautil.dll
#include "qtsautil.h"

#include <new>
#include <string>

#include "Settings.h"

namespace {

enum class StoreAction { kCheck, kAdd, kRemove };

// Loads the settings afresh on each call and looks up root certificate n in them. An unknown n
// gives QTSAU_UNKNOWN_CERT whatever the action.
int OnStore(const char* name, int n, StoreAction action) {
  int r = QTSAU_STORE_FAILED;
  try {
    const qtsa::Settings settings = qtsa::Settings::Load();
    const pki::X509Ptr cert = settings.RootCertificate(n);
    const std::string& folder = settings.store_folder();
    if (!cert) {
      r = QTSAU_UNKNOWN_CERT;
    } else if (action == StoreAction::kCheck) {
      r = qtsa::InStore(folder, cert.get()) ? QTSAU_IN_STORE : QTSAU_NOT_IN_STORE;
    } else if (action == StoreAction::kAdd) {
      r = qtsa::AddToStore(folder, cert.get()) ? QTSAU_ADDED : QTSAU_STORE_FAILED;
    } else if (!qtsa::InStore(folder, cert.get())) {
      r = QTSAU_NOT_IN_STORE;
    } else {
      r = qtsa::RemoveFromStore(folder, cert.get()) ? 1 : QTSAU_STORE_FAILED;
    }
  } catch (const std::bad_alloc&) {
    r = QTSAU_STORE_FAILED;
  }
  qtsa::Trace({name, std::to_string(n), "->" + std::to_string(r)});
  return r;
}

}  // namespace

extern "C" {

int QTSAUIsRootCertificateInStore(int n) { return OnStore("QTSAUIsRootCertificateInStore", n, StoreAction::kCheck); }
int QTSAUAddRootCertificateToStore(int n) { return OnStore("QTSAUAddRootCertificateToStore", n, StoreAction::kAdd); }
int QTSAUDeleteRootCertificateFromStore(int n) {
  return OnStore("QTSAUDeleteRootCertificateFromStore", n, StoreAction::kRemove);
}

}  // extern "C"
