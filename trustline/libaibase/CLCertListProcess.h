// The CRL facade of the validation client: whether a certificate is on a
// current CRL that its CA signed, and a CRL summarised as texts, optionally
// with one item list per revoked entry. Times are 64-bit instants rendered
// in local time.
//
// `CLCertListProcess::isRevocked` takes the CA certificate beside the
// certificate and the CRL: the CRL must verify under it (name, signature,
// cRLSign, key identifier), cover the certificate (distribution point,
// scope), be current (now within thisUpdate to nextUpdate) and have been
// issued while the certificate was valid, else 46; without a CA certificate
// there is no answer. Serials meet in the CRL's form (one leading 0x00 or
// 0xFF sign octet of a longer value dropped), so negative serials are
// found. `ParseCRL` and `getParseCRLInfo` summarise a CRL without checking
// its signature; an entry that cannot be read fails `getParseCRLInfo` with
// 46 and leaves its outputs alone.
#pragma once

#include <cstdint>

#include "CLErrorBase.h"

class CLCertListProcess : public CLErrorBase {
 public:
  enum Code {
    kCertificateFailed = 41,
    kOtherIssuer = 45,
    kCrlFailed = 46,
    kLookupFailed = 47,
  };

  CLCertListProcess();
  ~CLCertListProcess() override;

  // *revokedOut = 1 when the certificate's serial number is on the CRL, else
  // 0. A revocation answer comes only from a CRL that `caCertificate` signed
  // (name, signature, cRLSign, key identifier), that covers the certificate
  // (distribution point, scope), that is current (now within thisUpdate to
  // nextUpdate) and that was issued while the certificate was valid; so
  // without a CA certificate there is no answer. 41 the certificate does not
  // parse, 46 the CRL is not such a CRL, 45 it comes from another issuer
  // than the certificate's, 47 the lookup failed.
  int isRevocked(const ByteString& certificate, const ByteString& caCertificate, const ByteString& crl,
                 unsigned char* revokedOut);

  // The summary members from the CRL: 0, 46, or the formatter's code. The
  // CRL's signature is not checked here.
  int ParseCRL(const ByteString& crl);

  // The summary straight into the outputs, and revokedListOut an item list
  // of one item per entry, each itself an item list of six texts: serial
  // (lower-case hex), revocation date, reason code, hold instruction OID,
  // invalidity date, certificate issuer DN (absent ones "0", empty, the
  // text of time 0). 46 when the CRL or any of its entries cannot be read:
  // a list of "0" items would look like entries that were read.
  int getParseCRLInfo(const ByteString& crl, int* versionOut, ByteString& issuerDNOut,
                      ByteString& thisUpdateOut, ByteString& nextUpdateOut,
                      ByteString& signatureAlgorithmOut, int* revokedCountOut,
                      ByteString& revokedListOut);

  int GetVersion() const { return m_nVersion; }
  ByteString& GetSignatureAlg() { return m_bsSignatureAlg; }
  ByteString& GetIssuerDN() { return m_bsIssuerDN; }
  ByteString& GetThisUpdate() { return m_bsThisUpdate; }
  ByteString& GetNextUpdate() { return m_bsNextUpdate; }
  int64_t GetThisUpdateTime() const { return m_nThisUpdate; }
  int64_t GetNextUpdateTime() const { return m_nNextUpdate; }
  int GetRevokedCnt() const { return m_nRevokedCnt; }

 private:
  // "YYYY-MM-DD hh:mm:ss" in local time, as the entry lists carry times.
  int FormatTime(int64_t time, ByteString& out);

  int m_nVersion;
  ByteString m_bsSignatureAlg;
  ByteString m_bsIssuerDN;
  ByteString m_bsThisUpdate;
  ByteString m_bsNextUpdate;
  int64_t m_nThisUpdate;
  int64_t m_nNextUpdate;
  int m_nRevokedCnt;
};
