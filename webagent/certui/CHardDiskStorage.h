// The key-storage medium of the local disk (storage code 3): the NPKI
// folders of the accredited CAs under the Program Files folder and the NVL
// folders of the system drive (own and temporary certificates, other
// parties' and servers' key-management certificates, CA certificates). It
// also serves entries kept in the current user's registry as PEM texts
// (storage type "REGISTRY"), which it reads, re-protects and deletes but
// never lists itself.
#pragma once

#include <string>

#include "CDiskStorage.h"

// The NVL folders of the low four bits of the CA mask, read as a number.
constexpr const char* kNvlMyCertFolder = "c:\\Program Files\\NVL\\PSE\\MyCert";
constexpr const char* kNvlOtherCertFolder = "c:\\Program Files\\NVL\\PSE\\OtherCert";
constexpr const char* kNvlTempFolder = "c:\\Program Files\\NVL\\PSE\\Temp";
constexpr const char* kNvlServerCertFolder = "c:\\Program Files\\NVL\\PSE\\ServerCert";

// The buffers of one certificate of a certificate-path file.
constexpr int kCertPathBufferSize = 2048;
// A registry value is read into a buffer of this size.
constexpr int kRegistryValueSize = 2048;

class CHardDiskStorage : public CDiskStorage {
 public:
  // The root is the Program Files folder of the Windows drive, else the
  // registry's ProgramFilesDir.
  CHardDiskStorage();
  ~CHardDiskStorage() override;

  int ReadCertKeyText(int index, CertKeyText* out) override;
  int DeleteCertKey(int index) override;
  int ChangeKeyPassword(int index, const char* oldPassword, const char* newPassword) override;
  int SaveCertKey(const CertKeyBlob* blob) override;
  int ReadCertKey(int index, CertKeyBlob* out) override;
  int SavePeerCert(const CertKeyText* texts) override;

  int ScanOwnFolder(int kind) override;

  // Lists the key-management certificates of a folder of other parties' or
  // servers' certificates (no filters, no seen names); -1 when unreadable.
  int ScanPeerCertFolder(const char* folder);
  // Lists the last certificate of each certification path of the CaCert
  // folder, writing its certificates out as files when they are missing.
  int ScanCaCertFolder(const char* folder);
  // Splits a certification path (a DER SEQUENCE with a two-byte length of
  // one or two certificates with two-byte lengths) into the buffers: the
  // count, or -1 when the file is not such a path or a certificate does not
  // fit the file or its buffer.
  static int SplitCertPath(const unsigned char* bytes, int length, unsigned char (&buffers)[2][kCertPathBufferSize],
                           int (&lengths)[2]);

  int ReadRegistryCertText(int kind, const char* location, std::string& out);
  int ReadRegistryCertKey(const CCertItem& entry, CertKeyBlob* blob);
  int ChangeRegistryKeyPassword(const CCertItem& entry, const char* oldPassword, const char* newPassword);
  // Removes the entry's certificate key and its "PrivateKey" key with their
  // values; nothing else of the keys around them.
  int DeleteRegistryCertKey(const CCertItem& entry);
  // PEM of type 1 (CERTIFICATE) or 2 (RSA PRIVATE KEY) to bytes: *out is a
  // new malloc block (free) also after a failure. 0 or -1.
  int DecodePem(int type, const char* text, unsigned char** out, int* outLength);
  // Bytes to PEM without line breaks: *out is a new malloc block (free).
  int EncodePem(int type, const unsigned char* bytes, int length, char** out);
};

// The key path of a registry location "HKEY_CURRENT_USER\<path>": the text
// after the hive's name and one separator; empty when there is none.
std::string RegistryKeyPath(const std::string& location);
