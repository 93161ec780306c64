// The medium of the current user's Windows certificate store "MY", through
// the store provider: it lists the store's certificates (each entry names
// the store and its enumeration index) and hands out certificate texts; the
// keys stay in the store, so it saves, reads, deletes and re-protects
// nothing. An entry's index is checked against its issuer and serial by the
// provider before it signs or envelopes with it, as the store may change
// after listing.
#pragma once

#include "CKeyStorage.h"

class CKestrelProvider;

// True when some word of `filter` (words joined by "$") occurs in `dn`,
// ASCII letters compared without regard to case, or when the filter is
// empty. Empty words match nothing.
bool DnMatchesFilter(const char* dn, const char* filter);

class CMsCapiStorage : public CKeyStorage {
 public:
  // Only the store provider (type 2); flags and values are not used.
  int Open(CCryptoProvider* provider, int flags, void* value, const char* path) override;
  // Clears the opened flag only; the list stays.
  int Close() override;
  // Flag 1: the filter, words joined by "$" of which one must occur in a
  // certificate's DN (letters without regard to case); other flags are
  // ignored.
  int SetOption(int flags, void* value) override;
  int LoadCertList() override;
  // The certificate at the store index `index` as the signing certificate
  // text: 1 when delivered, 0 when not.
  int ReadCertKeyText(int index, CertKeyText* out) override;
  int DeleteCertKey(int) override { return -1; }
  int ChangeKeyPassword(int, const char*, const char*) override { return -1; }
  int SaveCertKey(const CertKeyBlob*) override { return -1; }
  int ReadCertKey(int, CertKeyBlob*) override { return -1; }
  int IsMediumPresent() override { return 0; }
  int GetMediumErrorText(const char**) override { return 0; }

 private:
  // The Base64 text of the certificate at a store index; empty when none.
  std::string CertTextAt(int index);

  CKestrelProvider* provider_ = nullptr;
};
