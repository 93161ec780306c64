// The one packing of a PKIFailureInfo BIT STRING into an int, shared by the
// CMP server state and the time-stamp response reader: bit n of the BIT
// STRING (RFC 4210 and RFC 3161 number badAlg 0) is bit 31-n of the int, so
// badAlg is the top bit and the value reads in the BIT STRING's own order.
#pragma once

namespace wqprocess_internal {

// The PKIFailureInfo bits both protocols name (RFC 4210 section 5.2.3; the
// time-stamp answers use the subset of RFC 3161 section 2.4.2).
enum FailureBit : int {
  kBadAlg = 0,
  kBadMessageCheck = 1,
  kBadRequest = 2,
  kBadTime = 3,
  kBadCertId = 4,
  kBadDataFormat = 5,
  kWrongAuthority = 6,
  kIncorrectData = 7,
  kMissingTimeStamp = 8,
  kBadPOP = 9,
  kTimeNotAvailable = 14,
  kUnacceptedPolicy = 15,
  kUnacceptedExtension = 16,
  kAddInfoNotAvailable = 17,
  kBadSenderNonce = 18,
  kBadCertTemplate = 19,
  kSignerNotTrusted = 20,
  kTransactionIdInUse = 21,
  kUnsupportedVersion = 22,
  kSystemUnavail = 24,
  kSystemFailure = 25,
  kDuplicateCertReq = 26,
};

// The int mask of BIT STRING bit `bit` (0 to 31).
constexpr int FailureMask(int bit) { return static_cast<int>(0x80000000u >> bit); }

static_assert(FailureMask(kBadAlg) == static_cast<int>(0x80000000u), "badAlg is the top bit");
static_assert(FailureMask(kSystemFailure) == 0x40, "systemFailure is bit 25");

}  // namespace wqprocess_internal
