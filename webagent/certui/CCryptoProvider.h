// What the certificate dialogs, the viewer and the key-storage media reach
// the outside crypto libraries through: a provider loads one library from
// the control's folder, binds its functions by name and offers them as the
// operations below. Every operation has a default here (-1, an empty text,
// or nothing) that a provider keeps unless it wraps a library function for
// it; an operation whose function the library lacks answers as the default,
// never calling through a missing function. Results are 0 or -1 unless said
// otherwise; output DataBuffers receive a copy of the library's result.
#pragma once

#include <cstdint>
#include <string>

#include "CCertItem.h"
#include "VXTCore.h"

// The profile operations every provider of a library implements - signing,
// verifying, enveloping and opening, each by profile name and with an
// entry - declared in a provider's class with this list.
#define CRYPTO_PROVIDER_PROFILE_OPERATIONS                                              \
  int Sign(const char* profile, int a, int b, DataBuffer* output) override;             \
  int SignWithEntry(CCertItem* entry, int a, int b, DataBuffer* output) override;       \
  int Verify(const char* profile, int a, const DataBuffer* signature, DataBuffer* output) override; \
  int VerifyWithOptions(int flags, int a, const DataBuffer* signature, DataBuffer* output) override; \
  int Envelop(const char* profile, DataBuffer* output) override;                        \
  int EnvelopWithEntry(CCertItem* entry, DataBuffer* output) override;                  \
  int Develop(const char* profile, const char* password, DataBuffer* output) override;  \
  int DevelopWithEntry(CCertItem* entry, const char* password, DataBuffer* output) override;

class CCryptoProvider {
 public:
  CCryptoProvider();
  CCryptoProvider(const CCryptoProvider&) = delete;
  CCryptoProvider& operator=(const CCryptoProvider&) = delete;

  virtual std::string GetErrorText(int code);
  virtual int Reserved1(void*, void*) { return -1; }
  virtual int DecryptFile(int, const char*, const char*, const char*) { return -1; }
  virtual int EncryptFile(int, const char*, const char*, const char*) { return -1; }
  virtual int DeleteCertificate(int, const char*, int) { return -1; }
  virtual int FreeBuffer(void*) { return -1; }
  virtual int ExportStorePfx(int, const char*, const char*, const char*, int) { return -1; }
  virtual int ImportStorePfx(const char*, const char*, const char*, int) { return -1; }
  virtual int ExportPfx(const char*, const char*, const char*, DataBuffer*, int) { return -1; }
  virtual int ImportPfx(const DataBuffer*, const char*, const char*, const char*, int) { return -1; }
  virtual int CGIKeyRecovery(const char*, const char*, const char*, void*, DataBuffer*) { return -1; }
  virtual int DecryptDataFile(const char*, const char*, const char*, int) { return -1; }
  virtual int EncryptDataFile(const char*, const char*, const char*, int, int) { return -1; }
  virtual ~CCryptoProvider();
  virtual int Load() = 0;
  virtual int Unload() = 0;
  virtual CCryptoProvider* GetProvider() { return this; }
  virtual int GetType() = 0;
  virtual void SetPassword(const char*) {}
  virtual int GetErrorCode() { return -1; }
  virtual int Init(const char*) { return -1; }
  virtual int Sign(const char*, int, int, DataBuffer*) { return -1; }
  virtual int SignWithEntry(CCertItem*, int, int, DataBuffer*) { return -1; }
  virtual int Verify(const char*, int, const DataBuffer*, DataBuffer*) { return -1; }
  virtual int VerifyWithOptions(int, int, const DataBuffer*, DataBuffer*) { return -1; }
  virtual int Envelop(const char*, DataBuffer*) { return -1; }
  virtual int EnvelopWithEntry(CCertItem*, DataBuffer*) { return -1; }
  virtual int Develop(const char*, const char*, DataBuffer*) { return -1; }
  virtual int DevelopWithEntry(CCertItem*, const char*, DataBuffer*) { return -1; }
  virtual int EnvelopSession(const char*, DataBuffer*, int) { return -1; }
  virtual int EnvelopSessionWithEntry(CCertItem*, DataBuffer*, int) { return -1; }
  virtual int Reserved31(const char*, int, DataBuffer*, int) { return -1; }
  virtual int Reserved32(CCertItem*, int, DataBuffer*, int) { return -1; }
  virtual int Encrypt(int, const char*, DataBuffer*) { return -1; }
  virtual int Decrypt(int, const char*, DataBuffer*) { return -1; }
  virtual int Hash(int, DataBuffer*) { return -1; }
  virtual int Random(int, DataBuffer*) { return -1; }
  virtual int EnvelopFile(const char*, const char*, const char*) { return -1; }
  virtual int EnvelopFileWithEntry(CCertItem*, const char*, const char*) { return -1; }
  virtual int SignFile(const char*, int, int, const char*, const char*) { return -1; }
  virtual int SignFileWithEntry(CCertItem*, int, int, const char*, const char*) { return -1; }
  virtual int SignAndEnvelop(const char*, CCertItem*, int, DataBuffer*) { return -1; }
  virtual int SignAndEnvelopFile(const char*, CCertItem*, int, const char*, const char*) { return -1; }
  // The crypto core: a form code and the certificate's bytes; the Windows
  // store: an index and the store's name.
  virtual int GetCertInfo(int, const DataBuffer*, CertFullInfo*) { return -1; }
  virtual int VerifyCert(int, const DataBuffer*, int, const char*) { return -1; }
  virtual int GetRNumber(const char*, const char*, int, DataBuffer*) { return -1; }
  // `block` holds 144 32-bit words.
  virtual int GetRNumberFromPriKey(const intptr_t*, DataBuffer*) { return -1; }
  virtual int GetRNumberAndNewPriKey(const char*, const DataBuffer*, DataBuffer*, DataBuffer*) { return -1; }
  virtual int GetPriKeyFromRNumber(const char*, const DataBuffer*, const DataBuffer*, DataBuffer*) { return -1; }
  virtual int GetDNFromEnvelopedData(int, const DataBuffer*, char (&)[256]) { return -1; }
  virtual int GetDNsFromEnvelopedData(int, const DataBuffer*, DataBuffer*) { return -1; }
  virtual int GetCMLMsg(void*) { return -1; }
  virtual int IssueCert(void*, void*, void*, void*, void*, void*) { return -1; }
  virtual int ReplaceCert(void*, void*, void*, void*, void*) { return -1; }
  virtual int RenewCert(void*, void*, void*, void*, void*) { return -1; }
  virtual int RevokeCert(void*, void*, void*, void*, void*, void*) { return -1; }
  virtual int HoldCert(void*, void*, void*, void*, void*) { return -1; }
  virtual int KeyRecovery(void*, void*, void*, void*, void*, void*) { return -1; }
  virtual int Base64Encode(const unsigned char*, int, char*, int*) { return -1; }
  virtual int Base64Decode(const char*, int, unsigned char*, int*) { return -1; }
  virtual int ImportPfxToFile(const char*, const char*, const char*, const char*) { return -1; }
  virtual int ExportPfxFromFile(const char*, const char*, const char*, const char*) { return -1; }
  virtual int GetCertInfoFromSignedData(int, const DataBuffer*, CertFullInfo*) { return -1; }
  virtual int GetCertificate(int, int, const char*, const char*, DataBuffer*) { return -1; }
  virtual void BeginLdapHistory() {}
  virtual void EndLdapHistory() {}
  virtual int CheckVIDwithCert(const char*, const char*, const char*, const char*) { return -1; }

  // The data operand of the next operation; the caller keeps owning it.
  const DataBuffer* input = nullptr;
  // 1: the libraries hand out Base64 text.
  int textForm = 1;
  // The folder of the control's own file (a host path).
  char moduleFolder[260] = {};

 protected:
  // The provider's library `file` from moduleFolder: the handle, or null
  // when the path passes 259 characters or the library does not load.
  void* OpenLibrary(const char* file) const;
  // Gives back a handle of OpenLibrary and clears it (null: nothing).
  static void CloseLibrary(void*& module);

  // The input's bytes and length (none: empty).
  const unsigned char* InputData() const;
  int InputLength() const;
};
