// What the qtsa stand-ins share: their settings, the user's root store and
// the call trace.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Ossl.h"

namespace qtsa {

// The store folder and the numbered root certificates, read afresh on each
// call so that a changed file takes effect at once.
class Settings {
 public:
  static Settings Load();
  const std::string& store_folder() const { return store_folder_; }   // a path of the machine
  // Certificate n of the settings; null when it has no number there or its
  // file does not hold one certificate.
  pki::X509Ptr RootCertificate(int n) const;

 private:
  std::string store_folder_;
  std::string config_;   // the settings text
};

// Bytes as upper-case hex, as the store names files and the tokens show
// serial numbers.
std::string UpperHex(const unsigned char* data, size_t size);

// The user's root store.
std::string Thumbprint(X509* cert);   // SHA-1 of the DER, upper-case hex
bool InStore(const std::string& folder, X509* cert);
bool AddToStore(const std::string& folder, X509* cert);
bool RemoveFromStore(const std::string& folder, X509* cert);
std::vector<pki::X509Ptr> StoreCertificates(const std::string& folder);

// One line "Function|field|field..." appended to $QTSA_TRACE when it is set.
void Trace(std::initializer_list<std::string_view> fields);

}  // namespace qtsa
