/*
 * Reads one certificate through PCertUtil into member texts and instants, then answers validity
 * checks and derived texts from those members. ParseCertificate is the only writer of the summary,
 * so GetDNComponent, MakeIssuerURL, FormatNotBefore/After and the parameterless
 * CheckTermOfValidaty read whatever the last successful parse left. The two checks that take a
 * certificate parse it first and so replace that summary. A parse that fails at decoding or at the
 * policy test leaves the previous certificate's members in place.
 */
#include "CLCertificate.h"

#include <ctime>

#include "ClientTexts.h"
#include "PCRLDistPointsUtil.h"
#include "PCertUtil.h"
#include "PIdentifyDataUtil.h"
#include "internal/DnComponent.h"
#include "internal/FacadeTime.h"

CLCertificate::CLCertificate() : m_nStartDate(0), m_nEndDate(0), m_bHasValidity(false) {}

CLCertificate::~CLCertificate() = default;

int CLCertificate::VerifyCertificate(const ByteString& certificate) {
  (void)certificate;
  resultCode = kNotSupported;
  CL_TRACE(cltext::kCertVerify, cltext::kStepNotSupported, resultCode, nullptr);
  return resultCode;
}

int CLCertificate::VerifyVID(const ByteString& certificate, const ByteString& randomNumber,
                             const ByteString& identityNumber) {
  PIdentifyDataUtil idUtil;
  resultCode = idUtil.verifyVIDWithCert(identityNumber, randomNumber, certificate);
  if (resultCode != 0) {
    resultCode = kVIDFailed;
    CL_TRACE(cltext::kCertVerifyVID, cltext::kStepIdUtilVerifyVID, resultCode, idUtil.getErrorMessage().getString());
    return resultCode;
  }
  return 0;
}

int CLCertificate::ParseCertificate(const ByteString& certificate) {
  PCertUtil certUtil;
  resultCode = certUtil.parseCertificate(certificate);
  if (resultCode != 0) {
    resultCode = kParseFailed;
    CL_TRACE(cltext::kCertParse, cltext::kStepCertUtilParse, resultCode,
             certUtil.getErrorMessage().getString());
    return resultCode;
  }
  int policies = 0;
  // This test comes before any member is written, so a certificate that decodes but has no policy,
  // or whose policy count cannot be read, leaves the previous summary untouched.
  if (certUtil.getcertPolicyCNT(policies) != 0 || policies <= 0) {
    resultCode = kNoPolicy;
    CL_TRACE(cltext::kCertParse, cltext::NoPolicyStep(), resultCode, nullptr);
    return resultCode;
  }
  m_bsVersion.format("%d", certUtil.getVersion());
  m_bsPolicyOID = certUtil.getPolicyIdentifier(0);
  m_bsSignAlgOID = certUtil.getCertSignatureAlgorithmValue(m_bsSignAlgName);
  m_bsIssuerDN = certUtil.getIssuerDN();
  m_bsSubjectDN = certUtil.getSubjectDN();
  // A certificate without distribution points, or with ones that do not
  // read, simply has no CRL address.
  PCRLDistPointsUtil distPoints;
  ByteString pointsText;
  distPoints.parseCRLDistributionPoint(certUtil.getCRLDistributionPoints(), pointsText);
  m_bsCRLDP = distPoints.getDistributionPointURL();
  m_bsSerialNo = certUtil.getSerialNo(false);
  m_bsLookupSerial = certUtil.getSerialNo(true);
  // Only one octet is dropped: 00 FF 80 becomes FF 80. A one-octet serial such as 00 is kept whole
  // by the length test.
  if (m_bsLookupSerial.getLength() > 1 &&
      (m_bsLookupSerial.getBytes()[0] == 0x00 || m_bsLookupSerial.getBytes()[0] == 0xFF)) {
    m_bsLookupSerial = m_bsLookupSerial.subString(1, m_bsLookupSerial.getLength() - 1);
  }
  m_nStartDate = certUtil.getValidityNotBefore_value();
  m_nEndDate = certUtil.getValidityNotAfter_value();
  // This is set before the times are formatted, so a formatter failure below still leaves the
  // range that the validity checks compare with.
  m_bHasValidity = true;

  resultCode = clfacade::FormatMemberTime(*this, cltext::kCertParse, cltext::kStepStartDateFormat, m_nStartDate,
                                          m_bsStartDate);
  // The end text is formatted only when the start text succeeded; otherwise the start's code is
  // returned.
  if (resultCode == 0) {
    resultCode = clfacade::FormatMemberTime(*this, cltext::kCertParse, cltext::kStepEndDateFormat, m_nEndDate,
                                            m_bsEndDate);
  }
  return resultCode;
}

ByteString& CLCertificate::FormatValidity(int64_t time, ByteString& text, const char* format) {
  // A format the six ints cannot fill safely is refused before it reaches
  // the formatter.
  resultCode = clfacade::IsSixIntFormat(format) ? clfacade::FormatLocalTime(time, format, text)
                                                : static_cast<int>(ByteString::kOutOfRange);
  // For both callers the text is a member, so a refused or failed format also clears the stored
  // start or end text.
  if (resultCode != 0) text = "";
  return text;
}

ByteString& CLCertificate::FormatNotBefore(const char* format) {
  return FormatValidity(m_nStartDate, m_bsStartDate, format);
}

ByteString& CLCertificate::FormatNotAfter(const char* format) {
  return FormatValidity(m_nEndDate, m_bsEndDate, format);
}

ByteString& CLCertificate::GetDNComponent(int which) {
  m_bsDNValue = "";
  // Any other index yields no key, which leaves the empty value set just above.
  const char* key = which == 0 ? "cn=" : which == 1 ? "o=" : nullptr;
  if (key != nullptr) clfacade::CopyDnComponent(m_bsIssuerDN, key, m_bsDNValue);
  return m_bsDNValue;
}

int CLCertificate::MakeIssuerURL(ByteString& out) {
  int slash = -1;
  for (int i = m_bsCRLDP.getLength() - 1; i > 0; --i) {
    if (m_bsCRLDP.getBytes()[i] == '/') {
      slash = i;
      break;
    }
  }
  if (slash < 0) {
    resultCode = kNotValid;
    CL_TRACE(cltext::kCertMakeIssuerURL, cltext::kStepCheckCrlDp, resultCode, cltext::NoCrlDpDetail());
    return resultCode;
  }
  ByteString url;
  // The range 0 to slash+1 lies within the address, so the copy's out-of-range refusal cannot
  // occur.
  CopyBytes(0, slash + 1, m_bsCRLDP, url);
  url += m_bsIssuerDN;
  out = url;
  resultCode = 0;
  return 0;
}

int CLCertificate::CheckTermOfValidaty() {
  const int64_t now = static_cast<int64_t>(time(nullptr));
  if (!m_bHasValidity || now < m_nStartDate || now > m_nEndDate) {
    resultCode = kNotValid;
    CL_TRACE(cltext::kCertCheckTerm, cltext::kStepCheckValidity, resultCode, nullptr);
    return resultCode;
  }
  resultCode = 0;
  return 0;
}

int CLCertificate::CheckTermOfValidaty(const ByteString& certificate) {
  // Every parse failure, kNoPolicy included, is reported as kParseFailed; the parse's own trace
  // line stays beneath this one.
  if (ParseCertificate(certificate) != 0) {
    resultCode = kParseFailed;
    CL_TRACE(cltext::kCertCheckTerm, cltext::kStepParseCertificate, resultCode, nullptr);
    return resultCode;
  }
  return CheckTermOfValidaty();
}

int CLCertificate::CheckValidityTermAtSpecialDate(const ByteString& certificate, int64_t time) {
  if (ParseCertificate(certificate) != 0) {
    resultCode = kParseFailed;
    CL_TRACE(cltext::kCertCheckAtDate, cltext::kStepParseCertificate, resultCode, nullptr);
    return resultCode;
  }
  // A successful parse has just set the range, so no m_bHasValidity test is needed here.
  if (time < m_nStartDate || time > m_nEndDate) {
    resultCode = kNotValid;
    CL_TRACE(cltext::kCertCheckAtDate, cltext::kStepCheckValidity, resultCode, cltext::NotInValidityDetail());
    return resultCode;
  }
  resultCode = 0;
  return 0;
}
