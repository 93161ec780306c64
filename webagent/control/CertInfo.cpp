// Certificate and signed-data information: the crypto core parses the data
// once into its fixed records; each field question is then answered from
// them until new data is set.
#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "HexDigits.h"
#include "ControlErrors.h"
#include "Cp949.h"
#include "QLMCore.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"
#include "internal/CryptoCore.h"

namespace {

// Certificate field numbers run 1 to 20. Signed-data numbers 21 to 26 go beyond them and read the
// first signer's record instead.
constexpr int32_t kLastCertField = 20;
constexpr int32_t kLastSignedField = 26;
// Hex texts of the signer fields stop at 1023 characters.
constexpr size_t kHexTextMax = 1023;

// Where one text field lies in CertFullInfo and how many bytes it may take, so that a field can be
// read by its number.
struct FieldPlace {
  size_t offset;
  size_t size;
};

// The member size bounds the strnlen in FieldText, so a field filled to its end without a
// terminator is still cut at the member's end.
#define FIELD(name) FieldPlace{offsetof(CertFullInfo, name), sizeof(CertFullInfo::name)}
// Field numbers 1 to 20 in order; the policy OID and the access-information
// texts have no number of their own.
const FieldPlace kCertFields[kLastCertField] = {
    FIELD(version),          FIELD(serialNumber),          FIELD(signatureAlgorithm), FIELD(issuerDN),
    FIELD(subjectDN),        FIELD(publicKey),             FIELD(validFrom),          FIELD(validTo),
    FIELD(signatureValue),   FIELD(subjectAltName),        FIELD(keyUsage),           FIELD(extKeyUsage),
    FIELD(certificatePolicies), FIELD(policyMappings),     FIELD(basicConstraints),   FIELD(policyConstraints),
    FIELD(crlDistributionPoints), FIELD(authorityKeyId),   FIELD(subjectKeyId),       FIELD(publicKeyValue),
};
#undef FIELD

// Pages and the certificate picker read the record at these places.
static_assert(offsetof(CertFullInfo, serialNumber) == 15 && offsetof(CertFullInfo, issuerDN) == 110 &&
                  offsetof(CertFullInfo, policyOid) == 3463 && offsetof(CertFullInfo, authorityInfoAccess) == 4739 &&
                  offsetof(CertFullInfo, publicKeyValue) == 5039 && sizeof(CertFullInfo) <= 7122,
              "CertFullInfo layout");
static_assert(offsetof(SignerInfoRecord, subjectKeyId) == 272 && offsetof(SignerInfoRecord, serialNumber) == 296 &&
                  offsetof(SignerInfoRecord, signingTime) == 368 && offsetof(SignerInfoRecord, signature) == 376 &&
                  offsetof(SignerInfoRecord, signatureLength) == 632 && sizeof(SignerInfoRecord) == 648,
              "SignerInfoRecord layout");

// A field's text; the core's terminator is not relied on.
std::string FieldText(const CertFullInfo& info, int32_t field) {
  // Field numbers are 1-based. Callers have already checked the range 1 to 20, so the index lies
  // in 0 to 19.
  const FieldPlace& place = kCertFields[field - 1];
  const char* p = reinterpret_cast<const char*>(&info) + place.offset;
  return std::string(p, strnlen(p, place.size));
}

// Codes 0 to 5 index the table; any other code, a negative one included, gives an empty text
// instead of a read outside it.
const char* DigestName(int32_t code) {
  static const char* const kNames[] = {"MD2", "MD4", "MD5", "RIPEMD160", "sha1", "has160"};
  return code >= 0 && code < 6 ? kNames[code] : "";
}

// A code without a case gives an empty text, so the page gets an empty field rather than an error.
const char* SignatureName(int32_t code) {
  switch (code) {
    case 0: return "MD2WithRSA";
    case 1: return "MD5WithRSA";
    case 2: return "SHA1WithRSA";
    case 4: return "SHA384WithRSA";
    case 5: return "SHA512WithRSA";
    case 6: return "SHA1WithDSA";
    case 7: return "SHA1WithKCDSA";
    case 8: return "SHA1WithKCDSA1";
    case 9: return "HAS160WithKCDSA1";
    case 32: return "rsaEncryption";
    case 34: return "dsaEncryption";
    case 35: return "kcdsaEncryption";
    default: return "";
  }
}

// The first `length` bytes (bounded by the array) as lower-case hex, cut at
// 1023 characters.
std::string Hex(const unsigned char* bytes, int32_t length, size_t capacity) {
  // A negative length counts as none, and a length beyond the array is held to the array; 300
  // claimed bytes in a 256-byte array give 256 bytes, 512 characters.
  const size_t n = length < 0 ? 0 : std::min(static_cast<size_t>(length), capacity);
  std::string text = hexdigits::LowerText(bytes, n);
  // Each byte makes two characters, so only more than 511 bytes reach the cut.
  if (text.size() > kHexTextMax) text.resize(kHexTextMax);
  return text;
}

const char* WeekdayName(int16_t day) {
  static const char* const kNames[] = {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"};
  return day >= 0 && day < 7 ? kNames[day] : "";
}

// The signing time as the page shows it ("2026년 3월 5일 목요일 오후 1:05:09"),
// code page 949; empty for no time or one the clock cannot convert.
std::string SigningTimeText(int64_t time) {
  // A zero time gives an empty text without asking the clock.
  if (time == 0) return "";
  LocalTimeParts t{};
  if (QLMLocalTime(&time, &t) != 0) return "";
  // Hours 0 to 11 are printed as they are. From 12 on, 12 is taken off for the afternoon form, so
  // 13:05:09 prints as 1:05:09.
  const bool morning = t.hour < 12;
  char text[128];
  std::snprintf(text, sizeof text, morning ? "%d년 %d월 %d일 %s 오전 %d:%02d:%02d" : "%d년 %d월 %d일 %s 오후 %d:%02d:%02d",
                t.year, t.month, t.day, WeekdayName(t.dayOfWeek), morning ? t.hour : t.hour - 12, t.minute, t.second);
  // The formatted text is converted from UTF-8 so that the Korean words reach the page in code
  // page 949, like the other texts.
  return cp949::FromUtf8(text);
}

}  // namespace

// Frees whatever `out` held before. The type is set only after the string exists, so a failed
// conversion leaves a cleared VARIANT rather than one holding a null BSTR.
int32_t CWebAgentCtrl::StoreText(const std::string& ansi, VARIANT* out) {
  VariantClear(out);
  out->bstrVal = BstrFromAnsi(ansi);
  if (!out->bstrVal) return Fail(ctl_err::kBadArgument);
  out->vt = VT_BSTR;
  return 0;
}

int32_t CWebAgentCtrl::ExecGetInfoFromCert(int32_t field, VARIANT* out) {
  if (!out) return Fail(ctl_err::kBadArgument);
  // Input counts as missing only when nothing is cached and no certificate bytes were set; a
  // cached record answers even without the bytes.
  if (!cert_info_valid_ && cert_data_.empty()) return Fail(ctl_err::kNoInput);
  if (field < 1 || field > kLastCertField) return Fail(ctl_err::kBadArgument);
  if (!cert_info_valid_) {
    // The core takes the length as an int, so data above INT_MAX is refused before the cast below.
    if (!crypto_core::Init() || cert_data_.size() > INT_MAX) return FailFromCore();
    *cert_info_ = CertFullInfo{};
    // On failure the flag stays unset, so the next question parses again from the cleared record.
    if (QXGetCertFullInfoFromCert(1, cert_data_.data(), static_cast<int>(cert_data_.size()), cert_info_.get()) != 0)
      return FailFromCore();
    cert_info_valid_ = 1;
  }
  return StoreText(FieldText(*cert_info_, field), out);
}

int32_t CWebAgentCtrl::ParseSignedData() {
  if (!crypto_core::Init() || signed_data_.size() > INT_MAX) return FailFromCore();
  const int length = static_cast<int>(signed_data_.size());
  if (!crypto_core::SignerCertificateInfo(signed_data_.data(), length, signed_info_.get())) return FailFromCore();
  int count = 0;
  // The first call, with a null buffer, only reports how many signer records there are.
  if (QXGetSignerInfosFromSignedData(1, signed_data_.data(), length, nullptr, &count) != 0) return FailFromCore();
  // A negative count is taken as zero, and the second call is then skipped.
  std::vector<SignerInfoRecord> records(static_cast<size_t>(std::max(count, 0)));
  if (!records.empty()) {
    int filled = count;
    if (QXGetSignerInfosFromSignedData(1, signed_data_.data(), length, records.data(), &filled) != 0)
      return FailFromCore();
    // Clamping to 0..count keeps the vector no longer than what was allocated: a count of 2 with 5
    // reported filled keeps 2.
    records.resize(static_cast<size_t>(std::clamp(filled, 0, count)));
  }
  // The signer list and the flag change only after every step has succeeded, so a failure leaves
  // the earlier signers in place and the next question retries the parse.
  signer_infos_ = std::move(records);
  signed_info_valid_ = 1;
  return 0;
}

int32_t CWebAgentCtrl::ExecGetInfoFromSignedData(int32_t field, VARIANT* out) {
  if (!out) return Fail(ctl_err::kBadArgument);
  if (!signed_info_valid_ && signed_data_.empty()) return Fail(ctl_err::kNoInput);
  if (field < 1 || field > kLastSignedField) return Fail(ctl_err::kBadArgument);
  if (!signed_info_valid_ && ParseSignedData() != 0) return -1;
  // Fields 1 to 20 come from the signer certificate record, through the same table as for a
  // certificate.
  if (field <= kLastCertField) return StoreText(FieldText(*signed_info_, field), out);
  // Signed data without a signer has nothing to tell about one.
  if (signer_infos_.empty()) return Fail(ctl_err::kNoInput);
  // Only the first signer is reported, however many the data holds.
  const SignerInfoRecord& signer = signer_infos_.front();
  info_text_.clear();
  switch (field) {
    case 21: info_text_ = std::to_string(signer.version); break;
    case 22: info_text_ = DigestName(signer.digestAlgorithm); break;
    case 23: info_text_ = SignatureName(signer.signatureAlgorithm); break;
    case 24:
      // The signer identifier kind chooses the bytes: kind 1 gives the serial number, and any
      // other kind gives the subject key identifier.
      info_text_ = signer.signerIdKind == 1
                       ? Hex(signer.serialNumber, signer.serialNumberLength, sizeof signer.serialNumber)
                       : Hex(signer.subjectKeyId, signer.subjectKeyIdLength, sizeof signer.subjectKeyId);
      break;
    case 25: info_text_ = SigningTimeText(signer.signingTime); break;
    // The range check leaves only field 26 here, which is the signature bytes as hex.
    default: info_text_ = Hex(signer.signature, signer.signatureLength, sizeof signer.signature); break;
  }
  // The text stays in info_text_ until the next signed-data question.
  return StoreText(info_text_, out);
}
