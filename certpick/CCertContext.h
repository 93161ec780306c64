// One certificate: the crypto core's decoded information, the certificate
// bytes, the private key, the files it came from and, for a token, its
// PKCS#11 references. Also the element of every store's list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CByteBlob.h"
#include "CP11References.h"
#include "VXTCore.h"

class CVXTCryptSvc;

static_assert(sizeof(CertFullInfo) == 7119, "the core's certificate-information record");

// How a context was filled (and the media codes of the stores).
namespace media {
constexpr int32_t kEmpty = 0;
constexpr int32_t kSmartCard = 1;
constexpr int32_t kRemovableDisk = 2;   // certificate files, like kHardDisk
constexpr int32_t kHardDisk = 3;        // from a certificate file
constexpr int32_t kSecurityToken = 16;  // from a token object
constexpr int32_t kPhone = 31;
constexpr int32_t kCertBytes = -1;      // from certificate bytes given directly
}  // namespace media

class CCertContext {
 public:
  CertFullInfo certInfo;                      // filled by QXGetCertFullInfoFromCert
  CVXTCryptSvc* cryptoSvc = nullptr;          // not owned
  std::unique_ptr<CByteBlob> cert;            // DER certificate bytes
  mutable std::unique_ptr<CByteBlob> privateKey;  // encrypted key; files refill it on every read
  P11Module p11Module = nullptr;              // one counted reference when set
  P11Session p11Session = 0;                  // one counted reference when set
  std::map<std::string, std::string> paths;   // "SignCertPath", ..., "SDN", "LABEL"
  int32_t mediaCode = media::kEmpty;

  CCertContext();
  explicit CCertContext(CVXTCryptSvc* service);
  CCertContext(const CCertContext& other);
  CCertContext& operator=(const CCertContext& other);
  ~CCertContext();

  // Frees the blobs, empties the paths and gives back the token references;
  // the information, the service and the media code stay.
  void Clear();
  // Makes this context a deep copy of `source` (nothing for null): the
  // information, the private key (read afresh for a file context), the
  // certificate (decoded again), the paths, the token references (taken
  // again) and the media code. What this context held is released first.
  void CopyFrom(const CCertContext* source);

  bool EnsureCertBlob();
  bool EnsureKeyBlob() const;
  bool hasCertBytes() const { return cert && !cert->empty(); }

  // The texts of the information record (bounded by their fields).
  std::string_view serialNumber() const;
  std::string_view signatureAlgorithm() const;
  std::string_view issuerDN() const;
  std::string_view subjectDN() const;
  std::string_view notBefore() const;
  std::string_view notAfter() const;
  std::string_view policyOid() const;
  std::string_view publicKeySize() const;

  // notAfter as a local date-time (wall-clock seconds, see LocalTime.h).
  std::optional<int64_t> GetNotAfter() const;
  // 1 when notBefore <= now <= notAfter on the local clock, else 0 (also for
  // a date that cannot be read).
  int IsValidNow() const;
  int IsValidAt(int64_t unix_now) const;
  // Whole days from now to notAfter, rounded half a second away from zero
  // and then toward zero: expiring later today gives 0, yesterday -1.
  int GetDaysLeft() const;
  int DaysLeftAt(int64_t unix_now) const;

  // --- certificate files ---------------------------------------------
  // Fills an empty context from a certificate file (Windows path): 1, or 0
  // with no certificate kept.
  int LoadFromFile(const char* path);
  // Records the file's paths by the NPKI and GPKI naming conventions.
  void SetPathsFromFile(const char* path);
  // The path of the context's own certificate or key file, or null. The
  // text belongs to the context.
  const char* GetDefaultCertPath() const;
  const char* GetDefaultKeyPath() const;
  // Loads the partner certificate (signing <-> key management) into `other`:
  // the result of its LoadFromFile, or 0 without a partner name.
  int LoadPairCert(CCertContext* other) const;
  // Decodes the bytes and keeps them: 1, or 0 (no service, no bytes, the core
  // cannot decode them, no memory). The context then counts as holding
  // certificate bytes given directly.
  int SetCertificate(const CByteBlob* bytes, int flag);
  // The encrypted private key into `out`: 1, or 0 when there is none.
  int GetPrivateKey(CByteBlob* out) const;
  // 1 when a file context has a non-empty key file beside its certificate,
  // or for a token context; else 0.
  int HasPrivateKey() const;

  // --- checks ------------------------------------------------------------
  // 0 when the password opens the private key; the core's code when not;
  // -1 without a key or a service.
  int CheckPassword(const char* password) const;
  // The core's verification (chain, revocation, validity) at the time an
  // NTP server gives, with the certificates and CRLs of `folder` added to
  // the core's trust folder: 0 valid, the core's code otherwise; 0 without
  // certificate bytes.
  int CheckValidityByNetworkTime(const char* folder) const;
  // The token login with `pin`: 0 logged in, the core's code; -1 unless this
  // is a token context.
  int LoginToken(const char* pin) const;
  void SetTokenInfo(const char* subjectDN, const char* label);
  // The issuer's CA family (ca_mask), by the issuer's O value.
  uint32_t GetCAClass() const;

 private:
  const std::string* Path(const char* key) const;
};
