// The crypto provider of type 2 over the Windows certificate-store library
// (libKestrel.so in the control's folder). It signs, verifies, envelopes and
// opens with the certificates of the "MY" store, by index.
#pragma once

#include <string>

#include "CCryptoProvider.h"
#include "Kestrel.h"

#define KESTREL_PROVIDER_FUNCTIONS(X)                                                                  \
  X(QXMEnumCertDN) X(QXMGetDNFiltering) X(QXMCertInfo) X(QXMDNParsing) X(QXMFindIndexToRDN) X(QXMGetCert) \
  X(QXMSign) X(QXMVerify) X(QXMEnvelop) X(QXMDevelop) X(QXMCertImport) X(QXMCertExport) X(QXMIsPriKey)   \
  X(QXMGetError) X(QXMPfxImport) X(QXMPfxExport) X(QXMDeleteCertificate)

class CKestrelProvider : public CCryptoProvider {
 public:
  CKestrelProvider();
  ~CKestrelProvider() override;

  int DeleteCertificate(int a, const char* b, int c) override;
  int ExportStorePfx(int a, const char* b, const char* c, const char* d, int e) override;
  int ImportStorePfx(const char* a, const char* b, const char* c, int d) override;
  int Load() override;
  int Unload() override;
  int GetType() override { return 2; }
  CRYPTO_PROVIDER_PROFILE_OPERATIONS
  // The certificate at `index` of the store named by `store` (code page 949).
  int GetCertInfo(int index, const DataBuffer* store, CertFullInfo* record) override;

  // The record of the certificate at the index (decimal text) of a store:
  // what CCertItem::SetFromCert reads for this provider. 0 or -1.
  int StoreCertInfo(const std::string& store, const std::string& index, CertFullInfo* record);

  struct Functions {
#define KESTREL_PROVIDER_POINTER(name) decltype(&::name) name = nullptr;
    KESTREL_PROVIDER_FUNCTIONS(KESTREL_PROVIDER_POINTER)
#undef KESTREL_PROVIDER_POINTER
  } lib;

 private:
  int SignAt(int index, int a, DataBuffer* output);
  int VerifyWith(int a, const DataBuffer* signature, DataBuffer* output);
  int EnvelopTo(int index, DataBuffer* output);
  int DevelopInput(DataBuffer* output);
  int InfoAt(int index, const std::string& store, CertFullInfo* record);
  // The store index of a listed entry when it still names the entry's
  // certificate (same issuer and serial), else -1.
  int EntryIndex(const CCertItem* entry);

  void* module_ = nullptr;
};
