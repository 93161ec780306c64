// The crypto provider of type 1 over the crypto core (libVXTCore.so in the
// control's folder), which it loads itself and binds by name. Operations with
// an entry write the entry's profile as a new private file for that one call
// (CCertItem::WriteContextFile), pass it to the core and delete it; named
// operations take a profile of the program's profile folder by its bare name.
#pragma once

#include <memory>
#include <string>

#include "CCryptoProvider.h"
#include "SecretText.h"
#include "VXTCore.h"

// The core's functions this provider binds, in binding order.
#define VXTCORE_PROVIDER_FUNCTIONS(X)                                                                            \
  X(QXInit) X(QXGetErrorNum) X(QXFree) X(QXSign) X(QXVerify) X(QXEnvelop) X(QXDevelop) X(QXEncrypt) X(QXDecrypt) \
  X(QXEnvelopSession) X(QXHash) X(QXRandom) X(QXGetRNumber) X(QXGetRNumberFromPriKey) X(QXGetRNumberAndNewPriKey) \
  X(QXGetPriKeyFromRNumber) X(QXGetPrivateKeyHash) X(QXEncryptHashedIV) X(QXDecryptHashedIV) X(QXRegisterUser)   \
  X(QXGetCMLMsg) X(QXIssueCert) X(QXReplaceCert) X(QXRenewCert) X(QXRevokeCert) X(QXHoldCert) X(QXKeyRecovery)   \
  X(QXGetCertFullInfoFromCert) X(QXGetCertPartialInfoFromCert) X(QXChangePrivateKeyPassword)                    \
  X(QXGetCertFullInfoFromSignedData) X(QXGetDNFromEnvelopedData) X(QXGetDNsFromEnvelopedData) X(QXVerifyCert)   \
  X(QXGetCertificateFromDisk) X(QXGetCertificateFromRegistry) X(QXGetCertificateFromSmartCard)                  \
  X(QXBase64Encode) X(QXBase64Decode) X(QXImportPfxToFile) X(QXExportPfxFromFile) X(QXEncryptDataFile)          \
  X(QXDecryptDataFile) X(QXEncryptFile) X(QXDecryptFile) X(QXCGIKeyRecovery) X(QXImportPfx) X(QXExportPfx)      \
  X(QXGetErrorString) X(QXGetErrorMsg) X(QXBeginLdapHistory) X(QXEndLdapHistory) X(QXEnvelopFile) X(QXSignFile)  \
  X(QXSignAndEnvelop) X(QXSignAndEnvelopFile) X(QXCheckVIDwithCert) X(QXCheckUSBDriveZandrel)

namespace certui {
class PrivateProfile;
}

class CVXTCoreProvider : public CCryptoProvider {
 public:
  CVXTCoreProvider();
  ~CVXTCoreProvider() override;

  std::string GetErrorText(int code) override;
  int DecryptFile(int a, const char* key, const char* in, const char* out) override;
  int EncryptFile(int a, const char* key, const char* in, const char* out) override;
  int FreeBuffer(void* p) override;
  int ExportPfx(const char* a, const char* b, const char* c, DataBuffer* d, int e) override;
  int ImportPfx(const DataBuffer* a, const char* b, const char* c, const char* d, int e) override;
  int CGIKeyRecovery(const char* a, const char* b, const char* c, void*, DataBuffer* output) override;
  int DecryptDataFile(const char* a, const char* b, const char* c, int d) override;
  int EncryptDataFile(const char* a, const char* b, const char* c, int d, int e) override;
  int Load() override;
  int Unload() override;
  int GetType() override { return 1; }
  // Keeps a copy of the text (null forgets it); it is wiped when replaced.
  void SetPassword(const char* text) override;
  int GetErrorCode() override;
  int Init(const char* configPath) override;
  CRYPTO_PROVIDER_PROFILE_OPERATIONS
  int EnvelopSession(const char* profile, DataBuffer* output, int a) override;
  int EnvelopSessionWithEntry(CCertItem* entry, DataBuffer* output, int a) override;
  int Encrypt(int a, const char* key, DataBuffer* output) override;
  int Decrypt(int a, const char* key, DataBuffer* output) override;
  int Hash(int algorithm, DataBuffer* output) override;
  int Random(int length, DataBuffer* output) override;
  int EnvelopFile(const char* profile, const char* a, const char* b) override;
  int EnvelopFileWithEntry(CCertItem* entry, const char* a, const char* b) override;
  int SignFile(const char* profile, int a, int b, const char* c, const char* d) override;
  int SignFileWithEntry(CCertItem* entry, int a, int b, const char* c, const char* d) override;
  int SignAndEnvelop(const char* profile, CCertItem* entry, int a, DataBuffer* output) override;
  int SignAndEnvelopFile(const char* profile, CCertItem* entry, int a, const char* b, const char* c) override;
  int GetCertInfo(int form, const DataBuffer* cert, CertFullInfo* record) override;
  int VerifyCert(int a, const DataBuffer* cert, int flags, const char* b) override;
  int GetRNumber(const char* a, const char* b, int c, DataBuffer* output) override;
  // The block's words are pointer-sized: word 1 the password, 4 the key, 5
  // its length, 142 the output form; word 143 is passed on unread.
  int GetRNumberFromPriKey(const intptr_t* block, DataBuffer* output) override;
  int GetRNumberAndNewPriKey(const char* a, const DataBuffer* key, DataBuffer* out1, DataBuffer* out2) override;
  int GetPriKeyFromRNumber(const char* a, const DataBuffer* key, const DataBuffer* number,
                           DataBuffer* output) override;
  int GetDNFromEnvelopedData(int a, const DataBuffer* data, char (&text)[256]) override;
  int GetDNsFromEnvelopedData(int a, const DataBuffer* data, DataBuffer* output) override;
  int GetCMLMsg(void* a) override;
  int IssueCert(void* a, void* b, void* c, void* d, void* e, void* f) override;
  int ReplaceCert(void* a, void* b, void* c, void* d, void* e) override;
  int RenewCert(void* a, void* b, void* c, void* d, void* e) override;
  int RevokeCert(void* a, void* b, void* c, void* d, void* e, void* f) override;
  int HoldCert(void* a, void* b, void* c, void* d, void* e) override;
  int KeyRecovery(void* a, void* b, void* c, void* d, void* e, void* f) override;
  int Base64Encode(const unsigned char* data, int length, char* text, int* textLength) override;
  int Base64Decode(const char* text, int length, unsigned char* data, int* dataLength) override;
  int ImportPfxToFile(const char* a, const char* b, const char* c, const char* d) override;
  int ExportPfxFromFile(const char* a, const char* b, const char* c, const char* d) override;
  int GetCertInfoFromSignedData(int form, const DataBuffer* data, CertFullInfo* record) override;
  int GetCertificate(int storageCode, int a, const char* b, const char* c, DataBuffer* output) override;
  void BeginLdapHistory() override;
  void EndLdapHistory() override;
  int CheckVIDwithCert(const char* a, const char* text, const char* b, const char* c) override;

  // The bound functions (null until Load, and for a name the library lacks).
  struct Functions {
#define VXTCORE_PROVIDER_POINTER(name) decltype(&::name) name = nullptr;
    VXTCORE_PROVIDER_FUNCTIONS(VXTCORE_PROVIDER_POINTER)
#undef VXTCORE_PROVIDER_POINTER
  } core;

  // The program's profile folder that named operations read from.
  static constexpr const char* kProfileFolder = "c:\\Program Files\\NVL\\Profile";

 private:
  // The core's output block into `output` (released with QXFree): 0, or -1
  // for a non-zero core result or a copy that failed.
  int Deliver(int rc, unsigned char* block, int length, DataBuffer* output);
  void Release(void* block);
  // The password given to SetPassword, or null.
  const char* Password() const;
  // The core's call of each profile operation, with the profile's path.
  int SignAt(const char* path, int a, int b, DataBuffer* output);
  int VerifyAt(const char* path, int a, const DataBuffer* signature, DataBuffer* output);
  int EnvelopAt(const char* path, DataBuffer* output);
  int DevelopAt(const char* path, const char* password, DataBuffer* output);
  int EnvelopSessionAt(const char* path, DataBuffer* output, int a);
  int EnvelopFileAt(const char* path, const char* a, const char* b);
  int SignFileAt(const char* path, int a, int b, const char* c, const char* d);
  bool SignAndEnvelopProfile(const char* profile, CCertItem* entry, std::unique_ptr<certui::PrivateProfile>* own,
                             std::string* path) const;
  // The path of a named profile; false for a name that is not a bare file
  // name or makes too long a path. An empty name gives an empty path.
  bool NamedProfile(const char* name, std::string* path) const;
  // The 256-byte password block of opening enveloped data; false when the
  // texts do not fit it.
  bool PasswordBlock(const char* given, char (&block)[256]) const;

  void* module_ = nullptr;
  SecretText password_;
  bool has_password_ = false;
};

// A block the core handed out, released with QXFree when let go.
struct CoreBlock {
  explicit CoreBlock(CVXTCoreProvider* owner) : core(owner) {}
  ~CoreBlock() {
    if (bytes && core->core.QXFree) core->core.QXFree(bytes);
  }
  CoreBlock(const CoreBlock&) = delete;
  CoreBlock& operator=(const CoreBlock&) = delete;
  CVXTCoreProvider* core;
  unsigned char* bytes = nullptr;
  int length = 0;
};
