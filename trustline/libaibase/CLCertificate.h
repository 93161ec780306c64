// The certificate facade of the validation client: one X.509 certificate
// parsed into a summary of ready texts (policy, signature algorithm, names,
// serial number, validity, CRL address), its validity checked against now or
// a given instant, and a few texts derived from the summary. Times are
// 64-bit instants rendered in local time.
//
// `CLCertificate` parses a certificate once into ready texts (first policy,
// signature algorithm, DN texts, serial, validity as 64-bit instants and as
// local-time texts, the CRL address) and checks validity against now or an
// instant, both ends included. A certificate without a certificate policy
// is refused (42); `CheckTermOfValidaty` before any parse answers 43;
// `VerifyCertificate` fails with 44 (not supported) rather than pass a
// certificate nobody checked. `FormatNotBefore`/`After` take only formats
// of at most six int conversions (flags, digit widths and precisions,
// "%%"); any other format gives an empty text and a non-zero result code.
// `GetDNComponent` matches "cn="/"o=" only at the start of the issuer text
// or after ",", the value running to the next "," or the end. The tests
// (`trustline_cert_facade_tests`) read certificates and CRLs of a small
// openssl CA made afresh by `tests/make_cert_facade_fixtures.sh`, with
// openssl's `verify -crl_check` verdicts, python3-cryptography's reading of
// the CRLs, `openssl ts` tokens with openssl's text of them, and Python's
// `datetime` for the time texts in two pinned zones. `VerifyVID` checks an
// identity number and a random number against the VID of the certificate's
// identity data (`PIdentifyDataUtil`); a mismatch, a certificate that does
// not decode or one without identity data gives 40, and neither secret
// reaches the trace.
#pragma once

#include <cstdint>

#include "CLErrorBase.h"

class CLCertificate : public CLErrorBase {
 public:
  enum Code {
    kVIDFailed = 40,
    kParseFailed = 41,
    kNoPolicy = 42,
    kNotValid = 43,  // also: no CRL distribution point for MakeIssuerURL
    kNotSupported = 44,
  };

  CLCertificate();
  ~CLCertificate() override;

  // Chain and signature checking are not done here, so this never answers
  // "verified": it fails with kNotSupported rather than pass a certificate
  // nobody checked.
  int VerifyCertificate(const ByteString& certificate);

  // 0 when the identity number and random number reproduce the VID in the
  // certificate's identity data; kVIDFailed when they do not, or when the
  // certificate does not decode or carries no identity data. Neither
  // secret reaches the trace.
  int VerifyVID(const ByteString& certificate, const ByteString& randomNumber, const ByteString& identityNumber);

  // 0, kParseFailed when the certificate does not decode, kNoPolicy when it
  // carries no certificate policy, or the formatter's code. The summary is
  // written only once the certificate decoded with a policy.
  int ParseCertificate(const ByteString& certificate);

  // The validity start (end) in the caller's format, which receives year,
  // month, day, hour, minute and second as ints. Any other format (more
  // conversions, or one that is not an int) gives an empty text; resultCode
  // is 0 or non-zero accordingly.
  ByteString& FormatNotBefore(const char* format);
  ByteString& FormatNotAfter(const char* format);

  // The value of the issuer's "cn=" (0) or "o=" (1) component: the key is
  // matched at the start of the DN text or right after a ",", and the value
  // runs to the next "," or the end. Empty for other values of `which` or
  // when the component is absent.
  ByteString& GetDNComponent(int which);

  // out = the CRL address up to its last "/" followed by the issuer DN text;
  // 43 when the certificate names no such address.
  int MakeIssuerURL(ByteString& out);

  // Whether now lies within the validity, both ends included: 0 or 43 (also
  // 43 when no certificate was parsed yet, as there is no range to be in).
  int CheckTermOfValidaty();
  // The same after parsing `certificate` (41 when that fails).
  int CheckTermOfValidaty(const ByteString& certificate);
  // Whether `time` lies within the validity of `certificate`: 0, 41 or 43.
  int CheckValidityTermAtSpecialDate(const ByteString& certificate, int64_t time);

  ByteString& GetPolicyOID() { return m_bsPolicyOID; }
  ByteString& GetSignAlgName() { return m_bsSignAlgName; }
  ByteString& GetSignAlgOID() { return m_bsSignAlgOID; }
  ByteString& GetIssuerDN() { return m_bsIssuerDN; }
  ByteString& GetSubjectDN() { return m_bsSubjectDN; }
  ByteString& GetStartDate() { return m_bsStartDate; }
  ByteString& GetEndDate() { return m_bsEndDate; }
  // The serial number's octets, a leading zero octet of a longer value
  // removed.
  ByteString& GetSerialNo() { return m_bsSerialNo; }
  // The serial number as CRL entries hold theirs: a leading 0x00 or 0xFF
  // sign octet of a longer value dropped. Lookups compare this form only,
  // so a serial such as 00 FF 80 meets its entry.
  ByteString& GetLookupSerial() { return m_bsLookupSerial; }
  ByteString& GetCRLDP() { return m_bsCRLDP; }
  ByteString& GetVersion() { return m_bsVersion; }
  int64_t GetStartTime() const { return m_nStartDate; }
  int64_t GetEndTime() const { return m_nEndDate; }

 private:
  ByteString& FormatValidity(int64_t time, ByteString& text, const char* format);

  ByteString m_bsPolicyOID;
  ByteString m_bsSignAlgName;
  ByteString m_bsSignAlgOID;
  ByteString m_bsIssuerDN;
  ByteString m_bsDNValue;
  ByteString m_bsSubjectDN;
  ByteString m_bsStartDate;
  ByteString m_bsEndDate;
  ByteString m_bsSerialNo;
  ByteString m_bsCRLDP;
  ByteString m_bsVersion;
  int64_t m_nStartDate;
  int64_t m_nEndDate;
  ByteString m_bsLookupSerial;
  // Whether a parse has set the validity range the checks compare with.
  bool m_bHasValidity;
};
