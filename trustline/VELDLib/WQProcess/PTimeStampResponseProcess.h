// Reads RFC 3161 time stamps: a whole TimeStampResp (granted, granted with
// modifications, or refused), or a TimeStampToken alone (a ContentInfo whose
// SignedData encapsulates a TSTInfo). A token is checked for its form, its
// one signer (whose signature the SignedData reader verifies against the
// certificate inside the token), that signer's name against the TSA named in
// the TSTInfo, and the time-stamping purpose of its certificate; then the
// getters hand out the TSTInfo's fields.
//
// What a successful parse proves is only that the certificate inside the
// token signed this TSTInfo. Trust stays with the caller: whether the
// message imprint is the digest of the caller's data, whether the nonce is
// the one sent, whether the policy and time are acceptable, and whether the
// TSA certificate chains to an authority the caller trusts (with its
// validity and revocation) are all the caller's to check.
//
// parseTimeStampToken returns 0 or the code of the failing check (1 to 8
// and 12 to 16, in the order they run); parseTimeStampResponse its own 1
// and 2 or the token's code plus 2. Traces read
// "[file:line]PTimeStampResponseProcess::method-member(code)" with the
// callee's trace behind. Parsing never sets the kept error code; the
// getters do as noted on each.
//
// `PTimeStampResponseProcess` reads an RFC 3161 answer or a bare token: a
// refusal is a successful read whose status, texts (UTF-8, CR LF between)
// and failure bits the caller takes; a status an int cannot hold or below 0
// is no status, and the answer does not decode (1); a granted answer's
// token goes through the SignedData reader with verification on, then one
// signer only, TSTInfo version 1, the tsa name (a directory name) against
// the signer's subject by `CompareDN`, and the timeStamping purpose in the
// signer's certificate. Each answer starts from nothing of the one before.
// The genTime fraction comes as its digits as written beside its integer,
// so ".05" stays ".05". A read token proves only that the certificate
// inside it signed: the imprint, the nonce, the policy and the
// certificate's chain are the caller's to check. The fixture script
// `tests/make_timestamp_fixtures.sh` makes answers with `openssl ts -reply`
// under a small CA and, through `tests/craft_timestamp.py`, tokens that
// break one rule each, with openssl's print-outs and verdicts beside them;
// `fuzz_timestamp_response` reads arbitrary answers and tokens.
#pragma once

#include <cstdint>
#include <memory>

#include "ByteString.h"
#include "PObject.h"
#include "PSignedDataProcess.h"

class RObject;
class RTSTInfo;

class PTimeStampResponseProcess : public PObject {
 public:
  PTimeStampResponseProcess();
  ~PTimeStampResponseProcess() override;
  PTimeStampResponseProcess(const PTimeStampResponseProcess&) = delete;
  PTimeStampResponseProcess& operator=(const PTimeStampResponseProcess&) = delete;

  // Each call starts with status 0, no status text, no failure bits and
  // no token (parseTimeStampToken as well: a refused or failing input
  // leaves the getters nothing of an earlier token). A granted answer
  // (status 0 or 1) has its token copied to `token` (when given) and
  // parsed: a failing token gives its code plus 2. A refused one (status 2
  // and up) keeps its texts and failure bits and returns 0. 1 the answer
  // does not decode, 2 a status text cannot be read.
  int parseTimeStampResponse(const ByteString& response, ByteString* token);
  int parseTimeStampToken(const ByteString& token);

  // PKIStatus of the last answer (0 granted ... 5 revocationNotification).
  int getStatus() const { return m_nStatus; }
  // The statusString texts as UTF-8, apart by CR LF; kept code 0.
  ByteString& getStatusString();
  // The failInfo bits, bit n of the BIT STRING at bit 31-n; `name`, when
  // given, gets the RFC 3161 name of the first bit set in the order
  // badAlg, badRequest, badDataFormat, timeNotAvailable, unacceptedPolicy,
  // unacceptedExtension, addInfoNotAvailable, systemFailure (untouched when
  // none of those is set).
  int getFailInfo(ByteString* name);

  // The signer's certificate (DER); kept code 0, or 4096 when the token has
  // no signer, 1 when its certificate cannot be given.
  ByteString& getTSACert();
  // Identifier texts with blanks; the kept code becomes 1 on failure only.
  ByteString& getPolicy();
  ByteString& getHashAlg();
  ByteString& getHashedMsg();
  // The DER of the MessageImprint.
  ByteString& getMessageImprint();
  // Unsigned big-endian octets.
  ByteString& getSerialNum();
  // Unsigned big-endian octets; kept code 0, 4096 (and an empty result)
  // when the token has none.
  ByteString& getNonce();
  // genTime as seconds since 1970 UTC and its fraction of a second as the
  // integer its digits write (0 without any); `fractionDigits`, when given,
  // gets the digits as written, so ".05" stays apart from ".5" (empty
  // without a fraction; the integer holds the first nine).
  void getGenTime(int64_t& time, int& fraction, ByteString* fractionDigits = nullptr);
  // 0 and the three values as the accuracy record reads them (0 for a
  // member it lacks); 4096 without an accuracy. The kept code is untouched.
  int getAccuracy(int& seconds, int& millis, int& micros);
  // True only for a present ordering of TRUE.
  bool getOrdering();
  // Always 0.
  int getExtensionCnt(int& count);
  // Extension `index`: 0, 2 outside the list, 3-6 when it cannot be read.
  // The kept code is untouched.
  int getExtension(int index, ByteString& oid, ByteString& value, bool& critical);

 private:
  // `value` (read from `record` just before) into the result buffer, or,
  // when the record reports an error, its trace under code 1 and the kept
  // code 1 with the result buffer as it was.
  ByteString& handOut(const char* method, const char* member, RObject& record, const ByteString& value);
  // Drops the last token's SignedData, TSTInfo and fraction digits.
  void forgetToken();

  int m_nStatus;
  ByteString m_bsStatusString;
  int m_nFailInfo;
  std::unique_ptr<PSignedDataProcess> m_signedDataProcess;
  std::unique_ptr<RTSTInfo> m_pTSTInfo;
  // The genTime fraction's digits as the last decoded TSTInfo writes them.
  ByteString m_bsFractionDigits;
};
