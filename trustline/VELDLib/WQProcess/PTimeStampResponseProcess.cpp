/*
 * Implements the reader declared in PTimeStampResponseProcess.h. parseTimeStampResponse resets the
 * answer state, decodes the TimeStampResp and passes a granted token to parseTimeStampToken. That
 * method rebuilds the SignedData reader and TSTInfo through forgetToken, runs its checks in a
 * fixed order and keeps the decoded TSTInfo for the getters. Most getters hand back a reference to
 * the shared m_bsResult buffer, so every later getter call overwrites what an earlier one
 * returned.
 */
#include "PTimeStampResponseProcess.h"

#include "PCertUtil.h"
#include "PCertUtil2.h"
#include "PExtKeyUsageUtil.h"
#include "RContentInfo.h"
#include "RExtension.h"
#include "RGeneralName.h"
#include "RMessageImprint.h"
#include "RPKIFreeText.h"
#include "RTSTInfo.h"
#include "RTimeStampResp.h"
#include "UDNSettings.h"
#include "internal/FailureInfo.h"

namespace {

constexpr const char kClass[] = "PTimeStampResponseProcess";
constexpr const char kSignedDataOid[] = "1 2 840 113549 1 7 2";
constexpr const char kTSTInfoOid[] = "1 2 840 113549 1 9 16 1 4";
constexpr const char kTimeStampingOid[] = "1 3 6 1 5 5 7 3 8";

// The failInfo names of RFC 3161, in the order getFailInfo looks for them.
struct FailureName {
  int bit;
  const char* name;
};
// Order decides the name reported when several bits are set: with badRequest and systemFailure
// both set, getFailInfo gives "badRequest".
constexpr FailureName kFailureNames[] = {
    {wqprocess_internal::kBadAlg, "badAlg"},
    {wqprocess_internal::kBadRequest, "badRequest"},
    {wqprocess_internal::kBadDataFormat, "badDataFormat"},
    {wqprocess_internal::kTimeNotAvailable, "timeNotAvailable"},
    {wqprocess_internal::kUnacceptedPolicy, "unacceptedPolicy"},
    {wqprocess_internal::kUnacceptedExtension, "unacceptedExtension"},
    {wqprocess_internal::kAddInfoNotAvailable, "addInfoNotAvailable"},
    {wqprocess_internal::kSystemFailure, "systemFailure"},
};

// The digits after the seconds of a GeneralizedTime text
// ("YYYYMMDDhhmmss.fffZ"); empty when it has no fraction.
ByteString fractionDigits(const ByteString& text) {
  // Fourteen characters make up YYYYMMDDhhmmss (4+2+2+2+2+2), so index 14 holds the character
  // after the seconds. For a text ending in "ss.050Z", the scan stops at the 'Z' at index 18 and
  // subString(15, 3) gives "050". A comma is accepted as well as a dot.
  constexpr int kSecondsEnd = 14;
  unsigned char mark = 0;
  if (text.getAt(kSecondsEnd, mark) != 0 || (mark != '.' && mark != ',')) return ByteString();
  int end = kSecondsEnd + 1;
  unsigned char c = 0;
  while (text.getAt(end, c) == 0 && c >= '0' && c <= '9') ++end;
  return text.subString(kSecondsEnd + 1, end - kSecondsEnd - 1);
}

}  // namespace

// Both objects exist from the start, so the getters never dereference null before the first parse.
PTimeStampResponseProcess::PTimeStampResponseProcess()
    : m_nStatus(0), m_nFailInfo(0), m_signedDataProcess(new PSignedDataProcess()), m_pTSTInfo(new RTSTInfo()) {}

PTimeStampResponseProcess::~PTimeStampResponseProcess() = default;

int PTimeStampResponseProcess::parseTimeStampResponse(const ByteString& response, ByteString* token) {
  const char* method = "parseTimeStampResponse";
  // Nothing of an earlier answer may read as part of this one.
  m_nStatus = 0;
  m_bsStatusString.clear();
  m_nFailInfo = 0;
  // Also drops the previous token, so a refused answer leaves no TSTInfo or signer behind.
  forgetToken();

  RTimeStampResp resp;
  if (resp.fromASN1Object(response) != 0) {
    return SET_ERROR(kClass, method, "tsResp", 1, resp.getErrorMessage().getString());
  }
  RPKIStatusInfo& status = resp.getStatusInfo();
  const int statusValue = status.getPKIStatus();
  // A status an int cannot hold reads as 0 and a negative one is below 2:
  // neither may pass for granted, so the answer does not decode.
  if (status.getError() != 0) return SET_ERROR(kClass, method, "tsResp", 1, status.getErrorMessage().getString());
  if (statusValue < 0) return SET_ERROR(kClass, method, "tsResp", 1, "PKIStatus is negative");
  m_nStatus = statusValue;

  // Status 0 and 1 are granted and carry a token.
  if (m_nStatus < 2) {
    const ByteString tokenDer = resp.getTimeStampToken().toASN1Object();
    // Copied before parsing, so the caller gets the token even when its checks fail.
    if (token != nullptr) *token = tokenDer;
    const int code = parseTimeStampToken(tokenDer);
    // For example, a token with the wrong eContentType (5) makes this return 7.
    return code == 0 ? 0 : code + 2;
  }

  if (status.getBitMask() & RPKIStatusInfo::kStatusString) {
    RPKIFreeText& texts = status.getPKIFreeText();
    for (int i = 0; i < texts.getCount(); ++i) {
      const ByteString utf8 = texts.get(i, 0);
      if (texts.getError() != 0) {
        return SET_ERROR(kClass, method, "pPKIStatusInfo", 2, texts.getErrorMessage().getString());
      }
      if (i > 0) m_bsStatusString += "\r\n";
      m_bsStatusString += utf8;
    }
  }
  // The failure bits are read only when the status info marks them present; otherwise they stay 0
  // from the reset.
  if (status.getBitMask() & RPKIStatusInfo::kFailInfo) m_nFailInfo = status.getPKIFailureInfo();
  return 0;
}

// m_bsResult briefly holds the SignedData content; the reader parses it at once, so a later getter
// may overwrite the buffer.
int PTimeStampResponseProcess::parseTimeStampToken(const ByteString& token) {
  const char* method = "parseTimeStampToken";
  forgetToken();
  RContentInfo contentInfo;
  if (contentInfo.fromASN1Object(token) != 0) {
    return SET_ERROR(kClass, method, "tsToken", 1, contentInfo.getErrorMessage().getString());
  }
  if (contentInfo.getContentType() != kSignedDataOid) {
    return SET_ERROR(kClass, method, "m_bsContentType", 2, "contentType is not signedData");
  }
  m_bsResult = contentInfo.getContent();
  if (m_signedDataProcess->parseSignedData(m_bsResult, 1) != 0) {
    return SET_ERROR(kClass, method, "m_signedDataProcess", 3, m_signedDataProcess->getErrorMessage().getString());
  }
  ByteString eContentType;
  if (m_signedDataProcess->getContentType(eContentType) != 0) {
    return SET_ERROR(kClass, method, "m_signedDataProcess", 4, m_signedDataProcess->getErrorMessage().getString());
  }
  if (eContentType != kTSTInfoOid) {
    return SET_ERROR(kClass, method, "bsEContentType", 5, "TSTInfo eContentType is not id-ct-TSTInfo");
  }
  ByteString content;
  m_signedDataProcess->getContent(content);
  if (m_pTSTInfo->fromASN1Object(content) != 0) {
    return SET_ERROR(kClass, method, "m_pTSTInfo", 6, m_pTSTInfo->getErrorMessage().getString());
  }
  // Kept from the text because the integer fraction loses leading zeros: ".05" and ".5" differ
  // only here.
  m_bsFractionDigits = fractionDigits(m_pTSTInfo->getGenTimeText());
  if (m_pTSTInfo->getVersion() != 1) {
    return SET_ERROR(kClass, method, "SignerInfo", 7, "Only support TSTInfo version 1.");
  }
  // Exactly one SignerInfo; a token with none also fails with 8.
  if (m_signedDataProcess->getSignerInfoCnt() != 1) {
    return SET_ERROR(kClass, method, "SignerInfo", 8,
                     "The Time-stamp token MUST NOT contain any signatures other than the signature of the TSA.");
  }
  // Which signed attributes a TSA sends is its own affair once the
  // signature over them holds; the SignedData reader has decoded each of
  // them (and the SignerInfo) while verifying it.
  const ByteString signerCert = m_signedDataProcess->getSignerCert(0);
  // tsa is optional and checked only when present; any GeneralName form other than a directory
  // name is refused with 12.
  if (m_pTSTInfo->getBitMask() & RTSTInfo::kTsa) {
    RGeneralName& tsa = m_pTSTInfo->getTsa();
    if (tsa.getBitMask() != RGeneralName::kDirectoryName) {
      return SET_ERROR(kClass, method, "compare", 12,
                       "tsa field MUST correspond to one of the subject names included in the certificate.");
    }
    const ByteString tsaName = tsa.getDNformDirectoryName();
    PCertUtil2 certUtil;
    const ByteString subjectName = certUtil.getSubjectDN(signerCert);
    if (certUtil.getError() != 0) {
      return SET_ERROR(kClass, method, "certUtil", 13, certUtil.getErrorMessage().getString());
    }
    // Any nonzero result is a mismatch; the trace carries both names.
    const int compared = UDNSettings::CompareDN(tsaName, subjectName);
    if (compared != 0) {
      ByteString why;
      why.format("nRet = %d, bsTSA = [%s], bsSubjectDN = [%s]", compared, tsaName.getString(),
                 subjectName.getString());
      return SET_ERROR(kClass, method, "CompareByName", 14, why.getString());
    }
  }

  PCertUtil certUtil;
  if (certUtil.parseCertificate(signerCert) != 0) {
    return SET_ERROR(kClass, method, "certUtil", 15, certUtil.getErrorMessage().getString());
  }
  const ByteString usage = certUtil.getExtendedKeyUsage();
  PExtKeyUsageUtil usageUtil;
  int found = 0;
  // A failed parse and a certificate without the timeStamping purpose both give 16.
  if (usageUtil.parseExtKeyUsage(usage, kTimeStampingOid, found) != 0 || found != 1) {
    return SET_ERROR(kClass, method, "pExtKeyUsageUtil", 16, "This certificate is not for time stamp.");
  }
  return 0;
}

void PTimeStampResponseProcess::forgetToken() {
  // Fresh objects rather than cleared ones, so no field of the last token survives.
  m_signedDataProcess.reset(new PSignedDataProcess());
  m_pTSTInfo.reset(new RTSTInfo());
  m_bsFractionDigits.clear();
}

ByteString& PTimeStampResponseProcess::getStatusString() {
  m_nErrorCode = 0;
  return m_bsStatusString;
}

// Returns all bits whatever `name` receives; `name` is left as it was when none of the listed bits
// is set.
int PTimeStampResponseProcess::getFailInfo(ByteString* name) {
  if (name != nullptr) {
    for (const FailureName& f : kFailureNames) {
      if (m_nFailInfo & wqprocess_internal::FailureMask(f.bit)) {
        *name = f.name;
        break;
      }
    }
  }
  return m_nFailInfo;
}

ByteString& PTimeStampResponseProcess::getTSACert() {
  const char* method = "getTSACert";
  m_nErrorCode = 0;
  // The getters read signer 0 only, since a parsed token has exactly one.
  if (m_signedDataProcess->getSignerInfoCnt() == 0) {
    m_nErrorCode = SET_ERROR(kClass, method, "m_signedDataProcess", POBJECT_ABSENT, "SignerCert does not exist.");
    return m_bsResult;
  }
  m_bsResult = m_signedDataProcess->getSignerCert(0);
  if (m_signedDataProcess->getError() != 0) {
    m_nErrorCode =
        SET_ERROR(kClass, method, "m_signedDataProcess", 1, m_signedDataProcess->getErrorMessage().getString());
  }
  return m_bsResult;
}

ByteString& PTimeStampResponseProcess::handOut(const char* method, const char* member, RObject& record,
                                               const ByteString& value) {
  if (record.getError() != 0) {
    m_nErrorCode = SET_ERROR(kClass, method, member, 1, record.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = value;
  return m_bsResult;
}

ByteString& PTimeStampResponseProcess::getPolicy() {
  // The record's error is checked in handOut after the read; the value is copied only when there
  // is none.
  const ByteString& policy = m_pTSTInfo->getPolicy();
  return handOut("getPolicy", "m_pTSTInfo", *m_pTSTInfo, policy);
}

ByteString& PTimeStampResponseProcess::getHashAlg() {
  RMessageImprint& imprint = m_pTSTInfo->getMessageImprint();
  const ByteString& algorithm = imprint.getHashAlgorithm();
  return handOut("getHashAlg", "pMsgImprint", imprint, algorithm);
}

ByteString& PTimeStampResponseProcess::getHashedMsg() {
  RMessageImprint& imprint = m_pTSTInfo->getMessageImprint();
  const ByteString& hashed = imprint.getHashedMessage();
  return handOut("getHashedMsg", "pMsgImprint", imprint, hashed);
}

ByteString& PTimeStampResponseProcess::getMessageImprint() {
  RMessageImprint& imprint = m_pTSTInfo->getMessageImprint();
  // The temporary encoding is kept alive by the const reference until handOut copies it.
  const ByteString& der = imprint.toASN1Object();
  return handOut("getMessageImprint", "pMsgImprint", imprint, der);
}

ByteString& PTimeStampResponseProcess::getSerialNum() {
  ByteString serial;
  if (m_pTSTInfo->getSerialNumber(serial) != 0) {
    m_nErrorCode = SET_ERROR(kClass, "getSerialNum", "m_pTSTInfo", 1, m_pTSTInfo->getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = serial;
  return m_bsResult;
}

ByteString& PTimeStampResponseProcess::getNonce() {
  const char* method = "getNonce";
  m_nErrorCode = 0;
  // The result buffer is shared by the getters: a token without a nonce
  // must not hand out what the last getter left there (its serial number).
  m_bsResult.clear();
  if (!(m_pTSTInfo->getBitMask() & RTSTInfo::kNonce)) {
    m_nErrorCode = SET_ERROR(kClass, method, "m_pTSTInfo", POBJECT_ABSENT, "Nonce does not exist.");
    return m_bsResult;
  }
  const ByteString& nonce = m_pTSTInfo->getNonce();
  return handOut(method, "m_pTSTInfo", *m_pTSTInfo, nonce);
}

void PTimeStampResponseProcess::getGenTime(int64_t& time, int& fraction, ByteString* digits) {
  // Reads the kept TSTInfo with no error check and leaves the kept code alone.
  time = m_pTSTInfo->getGenTime();
  fraction = m_pTSTInfo->getGenTimeFraction();
  if (digits != nullptr) *digits = m_bsFractionDigits;
}

int PTimeStampResponseProcess::getAccuracy(int& seconds, int& millis, int& micros) {
  // The three outputs are left untouched when accuracy is absent.
  if (!(m_pTSTInfo->getBitMask() & RTSTInfo::kAccuracy)) {
    return SET_ERROR(kClass, "getAccuracy", "m_pTSTInfo", POBJECT_ABSENT, "Accuracy does not exist.");
  }
  RAccuracy& accuracy = m_pTSTInfo->getAccuracy();
  seconds = accuracy.getSeconds();
  millis = accuracy.getMillis();
  micros = accuracy.getMicros();
  return 0;
}

bool PTimeStampResponseProcess::getOrdering() {
  return (m_pTSTInfo->getBitMask() & RTSTInfo::kOrdering) && m_pTSTInfo->getOrdering();
}

int PTimeStampResponseProcess::getExtensionCnt(int& count) {
  // Absent extensions count as 0, so getExtension refuses every index.
  count = (m_pTSTInfo->getBitMask() & RTSTInfo::kExtensions) ? m_pTSTInfo->getExtensions().getCount() : 0;
  return 0;
}

int PTimeStampResponseProcess::getExtension(int index, ByteString& oid, ByteString& value, bool& critical) {
  const char* method = "getExtension";
  int count = 0;
  getExtensionCnt(count);
  if (index < 0 || index >= count) {
    return SET_ERROR(kClass, method, "nIndex", 2, "The index is exceed the count of extension.");
  }
  RExtensions& extensions = m_pTSTInfo->getExtensions();
  // The extension's DER passes through the shared buffer, so it replaces what the last getter
  // returned.
  m_bsResult = extensions.get(index);
  if (extensions.getError() != 0) {
    return SET_ERROR(kClass, method, "pExtensions", 3, extensions.getErrorMessage().getString());
  }
  RExtension extension;
  if (extension.fromASN1Object(m_bsResult) != 0) {
    return SET_ERROR(kClass, method, "extension", 4, extension.getErrorMessage().getString());
  }
  const ByteString& id = extension.getExtensionID();
  if (extension.getError() != 0) {
    return SET_ERROR(kClass, method, "extension", 5, extension.getErrorMessage().getString());
  }
  oid = id;
  critical = extension.getCritical();
  const ByteString& octets = extension.getExtnValue();
  if (extension.getError() != 0) {
    return SET_ERROR(kClass, method, "extension", 6, extension.getErrorMessage().getString());
  }
  value = octets;
  return 0;
}
