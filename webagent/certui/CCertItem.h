// A certificate as the key-storage media list it, the records through which
// certificates and keys travel in and out of the media, and the DN texts the
// dialogs show.
//
// Texts are code page 949. Fixed-size fields hold NUL-terminated texts cut to
// the field less one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

class CCryptoProvider;

// An owned byte buffer, always followed by one zero byte so that text results
// read as C strings. What it held is wiped when it is replaced or released:
// the providers return opened enveloped data and keys in it.
class DataBuffer {
 public:
  DataBuffer() = default;
  DataBuffer(const void* bytes, size_t size) { Assign(bytes, size); }
  DataBuffer(const DataBuffer& other) { Assign(other.data(), other.length()); }
  DataBuffer& operator=(const DataBuffer& other);
  DataBuffer(DataBuffer&& other) noexcept;
  DataBuffer& operator=(DataBuffer&& other) noexcept;
  ~DataBuffer() { Clear(); }

  // Replaces the contents with a copy of `size` bytes (which may lie inside
  // this buffer). False, and the buffer empty, when the bytes cannot be held
  // (no memory, or more than a 32-bit length).
  bool Assign(const void* bytes, size_t size);
  // A zero-filled buffer of `size` bytes to be written into.
  bool Allocate(size_t size);
  void Clear();

  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  uint32_t length() const { return length_; }
  const char* text() const { return bytes_ ? reinterpret_cast<const char*>(bytes_.get()) : ""; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  uint32_t length_ = 0;
};

// Certificates and keys as Base64 texts. An absent part is null. The texts
// are wiped when the record lets them go (the key is among them).
class CertKeyText {
 public:
  enum Part { kSignCert = 0, kKmCert = 1, kSignKey = 2, kExtra = 3 };

  CertKeyText() = default;
  CertKeyText(const CertKeyText&) = delete;
  CertKeyText& operator=(const CertKeyText&) = delete;
  ~CertKeyText() { Clear(); }

  // Keeps a copy of the text (null empties the part). False when out of memory.
  bool Set(Part part, const char* text);
  const char* Get(Part part) const { return parts_[part].get(); }
  void Clear();

 private:
  std::unique_ptr<char[]> parts_[4];
  size_t sizes_[4] = {};
};

// Certificates and keys as raw bytes. Whoever fills it owns the buffers; a
// null pointer or a zero length is an absent part.
struct CertKeyBlob {
  const unsigned char* signCert = nullptr;
  uint32_t signCertLength = 0;
  const unsigned char* signKey = nullptr;
  uint32_t signKeyLength = 0;
  const unsigned char* kmCert = nullptr;
  uint32_t kmCertLength = 0;
  const unsigned char* kmKey = nullptr;
  uint32_t kmKeyLength = 0;
  // The disk media's CA path file and the names they file a certificate under.
  const unsigned char* caPathData = nullptr;
  uint32_t caPathLength = 0;
  char issuerText[256] = {};
  char subjectText[256] = {};
  // The smart card's extra file.
  const unsigned char* extraData = nullptr;
  uint32_t extraLength = 0;
};

// Wipes and frees every part of a blob whose parts a medium allocated with
// malloc, and empties it.
void FreeCertKeyBlob(CertKeyBlob* blob);

// Kinds of the crypto core's profile texts (WriteContextFile).
enum ProfileKind { kProfileSign = 0, kProfileDevelop = 1, kProfileEnvelop = 2, kProfileSignAndEnvelop = 3 };
// Flags of the profile's checks.
enum ProfileFlag { kProfileTimeCheck = 1, kProfileValidation = 2, kProfileCrlCheck = 4 };

class CCertItem {
 public:
  CCertItem() = default;
  CCertItem(const CCertItem&) = default;
  CCertItem& operator=(const CCertItem&) = default;
  virtual ~CCertItem() = default;

  // Empties the locations and every fixed-size field and `filled`; certText
  // and policies keep their text.
  void Reset();
  // Fills the descriptive fields from a certificate through a provider:
  // type 1 reads `certText` (Base64) with the core, type 2 reads the store
  // entry named by certLocation[0] and keyLocation[0]. 0, or -1 with the
  // entry unchanged. Kinds other than 0 and 1 copy nothing.
  int SetFromCert(CCryptoProvider* provider, int kind, const char* certText);
  // 1 when the local time lies within validFrom..validTo (seconds included).
  int IsCurrentlyValid() const { return IsValidAt(std::time(nullptr)); }
  int IsValidAt(std::time_t when) const;
  // The storage code of storageType (1 smart card ... 7 secure key), else 0.
  int GetStorageCode() const;
  // The CA of the issuer's organisation, by its exact name; 1 for any other.
  int GetCAFlag() const;
  // Writes the core's profile text for an operation with this certificate
  // into a new private file ProfileFolder()\<name>.spf (kinds 0 and 3) or
  // .epf (kinds 1 and 2); the name is cut to 259 characters, "_qxweb" when
  // empty, and must be a bare file name (a separator, drive or parent would
  // lead the file out of the folder: -1). The file is created exclusively
  // with mode 0600: an existing file is never overwritten (-1), so no other
  // process can have prepared the text the core will read. 0 or -1.
  int WriteContextFile(int kind, int flags, const char* profileName) const;

  std::string caPathLocation;
  char subjectDN[256] = {};
  char issuerDN[256] = {};
  char serialNumber[64] = {};
  char validFrom[64] = {};
  char validTo[64] = {};
  char validity[32] = {};
  char subjectAltName[512] = {};
  char storageType[32] = {};
  std::string certLocation[2];
  std::string keyLocation[2];
  std::string certText;
  int filled = 0;
  std::string policies;
};

// The profile text WriteContextFile writes (also the provider's option
// profile, which has no [BASIC] section and no key lines: kind -1).
std::string ProfileText(const CCertItem* item, int kind, int flags);

// The folder of the profiles the providers write for the core: the user's
// own "NVL\Profile" under the local application data, made (0700) when
// missing. Windows form.
std::string ProfileFolder();

// The display name of a DN: the value of "cn=", else "ou=", else "o="
// (searched in the lower-cased DN, the value kept in its own case); a quoted
// value loses its quotes and runs to the next quote, any other ends before
// the first ",". 0, or -1 when none of the keys is there.
int GetNameFromDN(const char* dn, std::string& out);
// The same for "o=" only.
int GetOrgFromDN(const char* dn, std::string& out);

// A text into a fixed field, cut on a character boundary to the field less
// one byte, the rest zeroed.
template <size_t N>
void CopyField(char (&field)[N], const char* text);
void CopyFieldBytes(char* field, size_t size, const char* text);
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  CopyFieldBytes(field, N, text);
}
