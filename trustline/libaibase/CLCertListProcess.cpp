#include "CLCertListProcess.h"

#include <ctime>

#include "CLCertificate.h"
#include "CLItemBuffer.h"
#include "ClientTexts.h"
#include "PCertListProcess.h"
#include "internal/FacadeTime.h"

CLCertListProcess::CLCertListProcess()
    : m_nVersion(0), m_nThisUpdate(0), m_nNextUpdate(0), m_nRevokedCnt(0) {}

CLCertListProcess::~CLCertListProcess() = default;

int CLCertListProcess::isRevocked(const ByteString& certificate, const ByteString& caCertificate,
                                  const ByteString& crl, unsigned char* revokedOut) {
  CLCertificate cert;
  if (cert.ParseCertificate(certificate) != 0) {
    resultCode = kCertificateFailed;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepCertificateParse, resultCode, cert.GetErrorTrace().getString());
    return resultCode;
  }
  if (caCertificate.getLength() == 0) {
    resultCode = kCrlFailed;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepNoCaCertificate, resultCode, cltext::kDetailNoCaCertificate);
    return resultCode;
  }
  // The CA certificate authenticates the CRL; the certificate itself lets
  // the CRL's distribution point and scope be checked, so a CRL that does
  // not cover it cannot answer "not revoked".
  PCertListProcess certList;
  if (certList.parseCertList(crl, &caCertificate, &certificate) != 0) {
    resultCode = kCrlFailed;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepCertListParse, resultCode,
             certList.getErrorMessage().getString());
    return resultCode;
  }
  int64_t thisUpdate = 0, nextUpdate = 0;
  certList.getThisUpdate(thisUpdate);
  certList.getNextUpdate(nextUpdate);
  const int64_t now = static_cast<int64_t>(time(nullptr));
  if (now < thisUpdate || now > nextUpdate) {
    resultCode = kCrlFailed;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepCrlNotCurrent, resultCode, cltext::kDetailCrlNotCurrent);
    return resultCode;
  }
  if (cert.CheckValidityTermAtSpecialDate(certificate, thisUpdate) != 0) {
    resultCode = kCrlFailed;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepCertificateAtDate, resultCode,
             cert.GetErrorTrace().getString());
    return resultCode;
  }
  ByteString crlIssuer;
  certList.getIssuerDN(crlIssuer);
  if (cert.GetIssuerDN() != crlIssuer) {
    resultCode = kOtherIssuer;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepCertListParse, resultCode, cltext::OtherIssuerCrlDetail());
    return resultCode;
  }
  bool revoked = false;
  if (certList.isRevoked(cert.GetLookupSerial(), revoked, nullptr) != 0) {
    resultCode = kLookupFailed;
    CL_TRACE(cltext::kCrlIsRevoked, cltext::kStepCertListIsRevoked, resultCode,
             certList.getErrorMessage().getString());
    return resultCode;
  }
  if (revokedOut != nullptr) *revokedOut = revoked ? 1 : 0;
  resultCode = 0;
  return 0;
}

int CLCertListProcess::ParseCRL(const ByteString& crl) {
  PCertListProcess certList;
  if (certList.parseCertList(crl, nullptr, nullptr) != 0) {
    resultCode = kCrlFailed;
    CL_TRACE(cltext::kCrlParse, cltext::kStepCertListParse, resultCode, certList.getErrorMessage().getString());
    return resultCode;
  }
  m_nVersion = certList.getVersion();
  certList.getSignature(m_bsSignatureAlg, nullptr);
  certList.getIssuerDN(m_bsIssuerDN);
  certList.getThisUpdate(m_nThisUpdate);
  certList.getNextUpdate(m_nNextUpdate);
  m_nRevokedCnt = certList.getRevokedCertCnt();
  resultCode = clfacade::FormatMemberTime(*this, cltext::kCrlParse, cltext::kStepThisUpdateFormat, m_nThisUpdate,
                                          m_bsThisUpdate);
  if (resultCode == 0) {
    resultCode = clfacade::FormatMemberTime(*this, cltext::kCrlParse, cltext::kStepNextUpdateFormat, m_nNextUpdate,
                                            m_bsNextUpdate);
  }
  return resultCode;
}

int CLCertListProcess::getParseCRLInfo(const ByteString& crl, int* versionOut, ByteString& issuerDNOut,
                                       ByteString& thisUpdateOut, ByteString& nextUpdateOut,
                                       ByteString& signatureAlgorithmOut, int* revokedCountOut,
                                       ByteString& revokedListOut) {
  PCertListProcess certList;
  if (certList.parseCertList(crl, nullptr, nullptr) != 0) {
    resultCode = kCrlFailed;
    CL_TRACE(cltext::kCrlParseInfo, cltext::kStepCertListParse, resultCode,
             certList.getErrorMessage().getString());
    return resultCode;
  }
  // Every entry is read before an output is written, so a CRL refused for
  // an entry leaves the caller's outputs as they were.
  CLItemBuffer entry, list;
  const int count = certList.getRevokedCertCnt();
  for (int i = 0; i < count; ++i) {
    ByteString serial, holdInstruction, certificateIssuer, text;
    int64_t revocationDate = 0, invalidityDate = 0;
    int reasonCode = 0;
    if (certList.getRevokedCertificate(i, serial, revocationDate, reasonCode, holdInstruction,
                                       invalidityDate, certificateIssuer) != 0) {
      resultCode = kCrlFailed;
      CL_TRACE(cltext::kCrlParseInfo, cltext::kStepCertListEntry, resultCode,
               certList.getErrorMessage().getString());
      return resultCode;
    }
    entry.Clear();
    entry.AddItem(serial.toHex());
    FormatTime(revocationDate, text);
    entry.AddItem(text);
    entry.AddItem(reasonCode);
    entry.AddItem(holdInstruction);
    FormatTime(invalidityDate, text);
    entry.AddItem(text);
    entry.AddItem(certificateIssuer);
    list.AddItem(entry.Serialize());
  }
  int64_t thisUpdate = 0, nextUpdate = 0;
  certList.getThisUpdate(thisUpdate);
  certList.getNextUpdate(nextUpdate);
  if (versionOut != nullptr) *versionOut = certList.getVersion();
  certList.getIssuerDN(issuerDNOut);
  FormatTime(thisUpdate, thisUpdateOut);
  FormatTime(nextUpdate, nextUpdateOut);
  certList.getSignature(signatureAlgorithmOut, nullptr);
  if (revokedCountOut != nullptr) *revokedCountOut = count;
  revokedListOut = list.Serialize();
  resultCode = 0;
  return 0;
}

int CLCertListProcess::FormatTime(int64_t time, ByteString& out) {
  resultCode = clfacade::FormatLocalTime(time, clfacade::kDashedTime, out);
  return resultCode;
}
