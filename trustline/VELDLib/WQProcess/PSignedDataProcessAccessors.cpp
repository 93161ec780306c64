// The read-outs of PSignedDataProcess: content, digest algorithms,
// certificates, SignerInfos and their fields and attributes, the signing
// time and the CRLs of the parsed SignedData.
#include "ASN1Object.h"
#include "PSignedDataProcess.h"
#include "RAttribute.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
#include "RCertificates.h"
#include "RPCaPubs.h"
#include "RTime.h"
#include "UDNSettings.h"
#include "internal/SignedDataCommon.h"

namespace {

using signed_data_common::text;

// Class name put first in every error trace this file sets.
constexpr const char kClass[] = "PSignedDataProcess";
// Message for read-outs called before any parse has stored SignerInfos or digest algorithms.
constexpr const char kFirstParse[] = "First, Use parseSignedData().";
constexpr const char kNoCrls[] = "The CRLs does not exist.";
// The attribute type getSigningTime matches against the type text that getAttrType returns, in
// this space-separated form.
constexpr const char kSigningTimeAttr[] = "1 2 840 113549 1 9 5";


}  // namespace

int PSignedDataProcess::getContentType(ByteString& out) {
  out = m_bsContentType;
  return 0;
}

// Copies the content of the last parse into out and returns out so the call can be chained.
ByteString& PSignedDataProcess::getContent(ByteString& out) {
  out = m_bsContent;
  return out;
}

// 0 until a parse has decoded the digestAlgorithms set.
int PSignedDataProcess::getDigestAlgorithmCnt() {
  return m_pDigestAlgorithmIds ? m_pDigestAlgorithmIds->getCount() : 0;
}

int PSignedDataProcess::getDigestAlgorithmIdentifier(int index, ByteString& out) {
  const char* method = "getDigestAlgorithmIdentifier";
  // One check covers both no parse and an index outside 0..count-1; a parsed message with 3
  // algorithms refuses index 3 with code 1.
  if (!m_pDigestAlgorithmIds || index < 0 || index >= m_pDigestAlgorithmIds->getCount()) {
    return SET_ERROR(kClass, method, "m_pDigestAlgorithmIds", 1,
                     m_pDigestAlgorithmIds ? text(*m_pDigestAlgorithmIds) : kFirstParse);
  }
  out = m_pDigestAlgorithmIds->getDigestAlgorithmIdentifier(index);
  return 0;
}

// Gives only the algorithm OID of the n-th identifier; its parameters are dropped.
int PSignedDataProcess::getDigestAlgorithm(int index, ByteString& out) {
  const char* method = "getDigestAlgorithm";
  ByteString der;
  // Any failure of the lookup comes back as code 1, with the lookup's own message as its text.
  if (getDigestAlgorithmIdentifier(index, der) != 0) {
    return SET_ERROR(kClass, method, "m_pDigestAlgorithmIds", 1, m_bsErrorMsg.getString());
  }
  RAlgorithmIdentifier algId;
  if (algId.fromASN1Object(der) != 0) return SET_ERROR(kClass, method, "algId", 2, text(algId));
  const ByteString oid = algId.getAlgorithm();
  if (algId.getError() != 0) return SET_ERROR(kClass, method, "algId", 3, text(algId));
  out = oid;
  return 0;
}

// 0 before a parse, so loops bounded by it run no times.
int PSignedDataProcess::getSignerInfoCnt() { return m_pSignerInfos ? m_pSignerInfos->getCount() : 0; }

int PSignedDataProcess::getSignerInfos(ByteString& out) {
  const char* method = "getSignerInfos";
  if (!m_pSignerInfos) return SET_ERROR(kClass, method, "m_pSignerInfos", 1, kFirstParse);
  // The whole SignerInfos set, encoded again from its decoded form.
  const ByteString der = m_pSignerInfos->toASN1Object();
  if (m_pSignerInfos->getError() != 0) return SET_ERROR(kClass, method, "m_pSignerInfos", 2, text(*m_pSignerInfos));
  out = der;
  return 0;
}

int PSignedDataProcess::getSignerInfo(int index, ByteString& out) {
  const char* method = "getSignerInfo";
  if (!m_pSignerInfos) return SET_ERROR(kClass, method, "m_pSignerInfos", 1, kFirstParse);
  // Range checks on index are left to RSignerInfos; a bad index shows as its error state and code
  // 2.
  const ByteString der = m_pSignerInfos->getSignerInfo(index);
  if (m_pSignerInfos->getError() != 0) return SET_ERROR(kClass, method, "m_pSignerInfos", 2, text(*m_pSignerInfos));
  out = der;
  return 0;
}

// Shared by every per-signer read-out: the failing step is traced under the caller's method name,
// so the code keeps meaning 1 no parse, 2 no such SignerInfo, 3 undecodable.
int PSignedDataProcess::decodeSignerInfo(const char* method, int index, RSignerInfo& info) {
  ByteString der;
  const int code = getSignerInfo(index, der);
  if (code != 0) {
    // Code 1 gets the fixed first-parse text; code 2 carries the message getSignerInfo set.
    return SET_ERROR(kClass, method, "m_pSignerInfos", code, code == 1 ? kFirstParse : m_bsErrorMsg.getString());
  }
  if (info.fromASN1Object(der) != 0) return SET_ERROR(kClass, method, "signerInfo", 3, text(info));
  return 0;
}

// 0 when the message had no CRLs, since the list is created only when CRLs are found.
int PSignedDataProcess::getCRLCnt() { return m_pCRLs ? static_cast<int>(m_pCRLs->size()) : 0; }

int PSignedDataProcess::getCRL(int index, ByteString& out) {
  const char* method = "getCRL";
  // No CRL list means the message carried none, or nothing has been parsed.
  if (!m_pCRLs) return SET_ERROR(kClass, method, "m_bsCRLs", 1, kNoCrls);
  // With 2 CRLs, index 2 fails here with code 2 and the text "Component No(2) <= index(2) Error".
  if (index < 0 || index >= static_cast<int>(m_pCRLs->size())) {
    ByteString message;
    message.format("Component No(%d) <= index(%d) Error", static_cast<int>(m_pCRLs->size()), index);
    return SET_ERROR(kClass, method, "m_pCRLs", 2, message.getString());
  }
  out = (*m_pCRLs)[static_cast<size_t>(index)];
  return 0;
}

int PSignedDataProcess::getCRLs(ByteString& out) {
  // An empty buffer is taken to mean the message had no CRLs field.
  if (m_bsCRLs.getLength() == 0) return SET_ERROR(kClass, "getCRLs", "m_bsCRLs", 1, kNoCrls);
  out = m_bsCRLs;
  return 0;
}

// ---- Certificates ----

int PSignedDataProcess::getCerts(ByteString& out) {
  // The certificates field exactly as stored at parse time; certificates added with addSignerCert
  // are not in it.
  if (m_bsCertSet.getLength() == 0) {
    return SET_ERROR(kClass, "getCerts", "m_bsCertSet", 1, "The SignedData does not have certificates.");
  }
  out = m_bsCertSet;
  return 0;
}

// The n-th CertificateChoices of the message's own set; the stored set is decoded again on each
// call.
int PSignedDataProcess::getCerts(int index, ByteString& out) {
  const char* method = "getCerts";
  if (m_bsCertSet.getLength() == 0) {
    return SET_ERROR(kClass, method, "m_pCertSet", 1, "SignedData does not have certificates.");
  }
  RCertificateSet set;
  if (set.fromASN1Object(m_bsCertSet) != 0) return SET_ERROR(kClass, method, "certSet", 2, text(set));
  // Index range is checked by RCertificateSet; a bad index shows as its error and code 3.
  const ByteString choice = set.getCertificateChoices(index);
  if (set.getError() != 0) return SET_ERROR(kClass, method, "certSet", 3, text(set));
  out = choice;
  return 0;
}

int PSignedDataProcess::getCert(int index, ByteString& out) {
  const char* method = "getCert";
  ByteString choice;
  // Only message certificates are reachable here, never added ones.
  if (getCerts(index, choice) != 0) return SET_ERROR(kClass, method, "this", 1, m_bsErrorMsg.getString());
  RCertificateChoices choices;
  if (choices.fromASN1Object(choice) != 0) return SET_ERROR(kClass, method, "certChoices", 3, text(choices));
  switch (choices.getBitMask()) {
    case RCertificateChoices::kCertificate:
      out = choices.getCertificate();
      return 0;
    // For this choice the certificate given out is the user certificate that RCertificates holds.
    case RCertificateChoices::kCertificates: {
      RCertificates certs;
      if (certs.fromASN1Object(choices.getCertificates()) != 0) {
        return SET_ERROR(kClass, method, "certs", 6, text(certs));
      }
      out = certs.getUserCertificate().getEncodedCertificate();
      return 0;
    }
    default:
      // Nothing written for an extendedCertificate would read as success
      // with an empty certificate.
      return SET_ERROR(kClass, method, "certChoices", 9, "extenedCert is not supported.");
  }
}

// Counts the certificates marked as signers during verification; 0 before processSignerInfos has
// run.
int PSignedDataProcess::getSignerCertCnt() {
  int count = 0;
  for (unsigned char marked : m_isSigner) count += marked;
  return count;
}

// Returns a buffer rather than a code, so the code goes to m_nErrorCode; check it or the buffer's
// length before use.
ByteString& PSignedDataProcess::getSignerCert(int index) {
  const char* method = "getSignerCert";
  // Cleared first so that every failure path hands back an empty buffer.
  m_bsResult.clear();
  RSignerInfo info;
  int code = decodeSignerInfo(method, index, info);
  if (code != 0) {
    // The decode step has already set the trace; only the code is stored here.
    m_nErrorCode = code;
    return m_bsResult;
  }
  int certIndex = 0;
  ByteString publicKeyInfo;
  // Finds the certificate the SignerInfo's sid names, in message certificates first and then added
  // ones.
  code = haveValidSignerIdentifier(info.getSid(), certIndex, publicKeyInfo);
  if (code != 0) {
    m_nErrorCode = SET_ERROR(kClass, method, "this", 4, m_bsErrorMsg.getString());
    return m_bsResult;
  }
  // The certificate's DER as sent or added, not an encoding built again from a decoding.
  m_bsResult = certificateAt(certIndex);
  m_nErrorCode = 0;
  return m_bsResult;
}

// Collects the message's own certificates that signed nothing, such as CA certificates, into one
// RPCaPubs encoding.
int PSignedDataProcess::getCaPubs(ByteString& out) {
  const char* method = "getCaPubs";
  // The signer marks used below are only meaningful after processSignerInfos has run.
  if (!m_bSignersProcessed) return SET_ERROR(kClass, method, "m_pCerts", 1, "You must processSignerInfos.");
  RPCaPubs caPubs;
  int added = 0;
  // Only m_certs is walked, so certificates added by the caller never appear in the result.
  for (size_t i = 0; i < m_certs.size(); ++i) {
    // Certificates marked as signers are skipped.
    if (m_isSigner[i]) continue;
    RCertificate cert;
    if (cert.fromASN1Object(m_certs[i]) != 0) return SET_ERROR(kClass, method, "cert", 2, text(cert));
    if (caPubs.add(cert) != 0) return SET_ERROR(kClass, method, "caPubs", 3, text(caPubs));
    ++added;
  }
  // A message whose every certificate is a signer's fails here with 5 rather than giving an empty
  // structure.
  if (added == 0) return SET_ERROR(kClass, method, "caPubs", 5, "The CaPubs does not exist.");
  const ByteString der = caPubs.toASN1Object();
  if (caPubs.getError() != 0) return SET_ERROR(kClass, method, "caPubs", 4, text(caPubs));
  out = der;
  return 0;
}

// Returns the first certificate, message ones before added ones, whose KeyBitsSha1 digest equals
// keyIdentifier byte for byte.
int PSignedDataProcess::getCertsBySubjectkey(const ByteString& keyIdentifier, ByteString& out) {
  const char* method = "getCertsBySubjectkey";
  // Any certificate that fails to decode ends the search with 4, even when a later one would
  // match.
  for (int i = 0; i < certificateCount(); ++i) {
    RCertificate cert;
    if (cert.fromASN1Object(certificateAt(i)) != 0) return SET_ERROR(kClass, method, "cert", 4, text(cert));
    ByteString digest, detail;
    const int code = signed_data_common::KeyBitsSha1(cert.getTBSCertificate(), digest, detail);
    // KeyBitsSha1 code 1 is a key-info failure, reported as 5; any other code is a digest failure,
    // reported as 6.
    if (code != 0) {
      return SET_ERROR(kClass, method, code == 1 ? "pPubKeyInfo" : "hash.DigestData()", code == 1 ? 5 : 6,
                       detail.getString());
    }
    if (digest == keyIdentifier) {
      out = certificateAt(i);
      return 0;
    }
  }
  return SET_ERROR(kClass, method, "m_pCerts", 7, "There is not a certificate match for publickey.");
}

// Takes the issuer as DN text, as getSignerInfo_SID_IssAndSerialNum gives it, and the serial as
// raw bytes.
int PSignedDataProcess::getCertsByIssueandSerialNumber(const ByteString& issuer, const ByteString& serial,
                                                       ByteString& out) {
  const char* method = "getCertsByIssueandSerialNumber";
  for (int i = 0; i < certificateCount(); ++i) {
    RCertificate cert;
    if (cert.fromASN1Object(certificateAt(i)) != 0) return SET_ERROR(kClass, method, "cert", 3, text(cert));
    RTBSCertificate& tbs = cert.getTBSCertificate();
    ByteString issuerText;
    // Each certificate's issuer is turned into text so that CompareDN can match it against the
    // caller's string.
    if (UDNSettings::RDN2Str(tbs.getIssuer(), issuerText) != 0) {
      return SET_ERROR(kClass, method, "UDNSettings::RDN2Str", 4, "Making DN string is failed.");
    }
    if (UDNSettings::CompareDN(issuerText, issuer) != 0) continue;
    // Serial bytes as getSerialNumberByteString(false) gives them; they must equal serial exactly,
    // so a serial with a different number of leading zero bytes does not match.
    const ByteString certSerial = tbs.getSerialNumberByteString(false);
    if (tbs.getError() != 0) return SET_ERROR(kClass, method, "pTBSCert", 5, text(tbs));
    if (certSerial == serial) {
      out = certificateAt(i);
      return 0;
    }
  }
  return SET_ERROR(kClass, method, "m_pCertSet", 6, "There is not a certificate match for issuer and serialnumber.");
}

// ---- SignerInfo fields ----

int PSignedDataProcess::getSignerInfo_Version(int index, int& version) {
  RSignerInfo info;
  const int code = decodeSignerInfo("getSignerInfo_Version", index, info);
  if (code != 0) return code;
  version = info.getVersion();
  return 0;
}

// kind is 0 for issuerAndSerialNumber and 1 for subjectKeyIdentifier; any other form fails with 3
// and leaves kind unchanged.
int PSignedDataProcess::getSignerInfo_SID(int index, int& kind) {
  const char* method = "getSignerInfo_SID";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  switch (info.getSid().getBitMask()) {
    case RSignerIdentifier::kIssuerAndSerialNumber:
      kind = 0;
      return 0;
    case RSignerIdentifier::kSubjectKeyIdentifier:
      kind = 1;
      return 0;
    default:
      return SET_ERROR(kClass, method, "ucBitMask", 3, "Unknown SignerIdentifierType.");
  }
}

// Gives the issuer as DN text and the serial as stored in the sid.
int PSignedDataProcess::getSignerInfo_SID_IssAndSerialNum(int index, ByteString& issuer, ByteString& serial) {
  const char* method = "getSignerInfo_SID_IssAndSerialNum";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  RSignerIdentifier& sid = info.getSid();
  if (sid.getBitMask() != RSignerIdentifier::kIssuerAndSerialNumber) {
    return SET_ERROR(kClass, method, "ucBitMask", 3, "The signerIdentifierType is not IssuerAndSerialNumber.");
  }
  RIssuerAndSerialNumber& ias = sid.getIssuerAndSerialNumber();
  ByteString issuerText;
  // Code 3 is used both for a sid of the wrong form and for an issuer that cannot be written as
  // text.
  if (UDNSettings::RDN2Str(ias.getIssuer(), issuerText) != 0) {
    return SET_ERROR(kClass, method, "UDNSettings::RDN2Str", 3, "The Issuer name is wrong fomat.");
  }
  // Outputs are written only after every step has succeeded, so on failure they keep their earlier
  // values.
  issuer = issuerText;
  serial = ias.getSerialNumber();
  return 0;
}

int PSignedDataProcess::getSignerInfo_SID_SubjectKeyID(int index, ByteString& keyIdentifier) {
  const char* method = "getSignerInfo_SID_SubjectKeyID";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  RSignerIdentifier& sid = info.getSid();
  if (sid.getBitMask() != RSignerIdentifier::kSubjectKeyIdentifier) {
    return SET_ERROR(kClass, method, "ucBitMask", 5, "The signerIdentifierType is not SubjectKeyIdentifier.");
  }
  keyIdentifier = sid.getSubjectKeyIdentifier();
  return 0;
}

int PSignedDataProcess::getSignerInfo_DigestAlg(int index, ByteString& oid) {
  const char* method = "getSignerInfo_DigestAlg";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  RAlgorithmIdentifier& algId = info.getDigestAlgorithm();
  const ByteString value = algId.getAlgorithm();
  if (algId.getError() != 0) return SET_ERROR(kClass, method, "pDigestAlg", 4, text(algId));
  oid = value;
  return 0;
}

int PSignedDataProcess::getSignerInfo_SignAlg(int index, ByteString& oid) {
  const char* method = "getSignerInfo_SignAlg";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  RAlgorithmIdentifier& algId = info.getSignatureAlgorithm();
  const ByteString value = algId.getAlgorithm();
  if (algId.getError() != 0) return SET_ERROR(kClass, method, "pSignAlg", 4, text(algId));
  oid = value;
  return 0;
}

// The raw signature octets; nothing is verified here.
int PSignedDataProcess::getSignerInfo_Signature(int index, ByteString& signature) {
  RSignerInfo info;
  const int code = decodeSignerInfo("getSignerInfo_Signature", index, info);
  if (code != 0) return code;
  signature = info.getSignature();
  return 0;
}

// Gives the signed attributes as a complete DER SET, ready to be digested or compared.
int PSignedDataProcess::getSignerInfo_SignedAttributes(int index, ByteString& attributes) {
  const char* method = "getSignerInfo_SignedAttributes";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  // A SignerInfo without signed attributes yields an empty SET, 31 00, with success rather than an
  // error.
  if (!(info.getBitMask() & RSignerInfo::kSignedAttrs)) {
    const unsigned char emptySet[] = {0x31, 0x00};
    attributes.setData(emptySet, 2);
    return 0;
  }
  RAttributes& attrs = info.getSignedAttrs();
  ByteString der = attrs.toASN1Object();
  if (attrs.getError() != 0 || der.getLength() == 0) return SET_ERROR(kClass, method, "pSignedAttrs", 4, text(attrs));
  // The first byte, the tag, is set to the universal SET tag, the form over which CMS signed
  // attributes are digested, whatever tag the SignerInfo carries them under.
  der.setAt(0, 0x31);
  attributes = der;
  return 0;
}

// ---- Attributes ----

int PSignedDataProcess::getSignerAttribute(int kind, int index, int attribute, int* count, ByteString& type,
                                           ByteString& value) {
  const char* method = "getSignerAttribute";
  RSignerInfo info;
  const int code = decodeSignerInfo(method, index, info);
  if (code != 0) return code;
  // kind 1 picks the signed attributes; 0 or any other value picks the unsigned ones.
  const bool isSigned = kind == 1;
  const unsigned char bit = isSigned ? RSignerInfo::kSignedAttrs : RSignerInfo::kUnsignedAttrs;
  RAttributes& attrs = isSigned ? info.getSignedAttrs() : info.getUnsignedAttrs();
  // An absent attribute set counts as 0, so a count query succeeds with 0 and any index fails with
  // 4.
  const int available = (info.getBitMask() & bit) ? attrs.getCount() : 0;
  // A count query ignores attribute and leaves type and value untouched.
  if (count != nullptr) {
    *count = available;
    return 0;
  }
  if (attribute < 0 || attribute >= available) {
    ByteString message;
    message.format("Component No(%d) <= index(%d) Error", available, attribute);
    return SET_ERROR(kClass, method, "pAttrs", 4, message.getString());
  }
  RAttribute attr;
  // For attribute 2 of 2 (available 2), the range check above has already failed with "Component
  // No(2) <= index(2) Error".
  if (attr.fromASN1Object(attrs.get(attribute)) != 0) return SET_ERROR(kClass, method, "attr", 5, text(attr));
  const ByteString oid = attr.getAttrType();
  if (attr.getError() != 0) return SET_ERROR(kClass, method, "attr", 6, text(attr));
  // Only the first value of the attribute is given out; any further values are not reachable here.
  const ByteString first = attr.getAttrValue(0);
  if (attr.getError() != 0) return SET_ERROR(kClass, method, "attr", 7, text(attr));
  type = oid;
  value = first;
  return 0;
}

// The attribute index passed here is unused, because a count pointer is given.
int PSignedDataProcess::getSignedAttributeCnt(int index, int& count) {
  ByteString type, value;
  return getSignerAttribute(1, index, 0, &count, type, value);
}

int PSignedDataProcess::getSignedAttribute(int index, int attribute, ByteString& type, ByteString& value) {
  return getSignerAttribute(1, index, attribute, nullptr, type, value);
}

// Same path as the signed count, with kind 0 for the unsigned set.
int PSignedDataProcess::getUnsignedAttributeCnt(int index, int& count) {
  ByteString type, value;
  return getSignerAttribute(0, index, 0, &count, type, value);
}

int PSignedDataProcess::getUnsignedAttribute(int index, int attribute, ByteString& type, ByteString& value) {
  return getSignerAttribute(0, index, attribute, nullptr, type, value);
}

// Each attribute read decodes the SignerInfo again, so the cost grows with the number of signed
// attributes.
int PSignedDataProcess::getSigningTime(int index, int64_t& time) {
  const char* method = "getSigningTime";
  // Zeroed first, so a signer without a signingTime succeeds with 0.
  time = 0;
  int count = 0;
  if (getSignedAttributeCnt(index, count) != 0) return SET_ERROR(kClass, method, "index", 1, m_bsErrorMsg.getString());
  for (int a = 0; a < count; ++a) {
    ByteString type, value;
    if (getSignedAttribute(index, a, type, value) != 0) {
      return SET_ERROR(kClass, method, "index", 2, m_bsErrorMsg.getString());
    }
    // Types are compared as OID text against the constant above.
    if (type != kSigningTimeAttr) continue;
    RTime when;
    if (when.fromASN1Object(value) != 0) return SET_ERROR(kClass, method, "time", 3, text(when));
    // The loop keeps going, so if the attribute occurs more than once, the last one read sets
    // time.
    time = when.getTime();
  }
  return 0;
}

// Returns the first SignerInfo, in message order, whose sid is a subjectKeyIdentifier equal to
// keyIdentifier byte for byte.
int PSignedDataProcess::getSubKeyIdentSignerInfo(const ByteString& keyIdentifier, ByteString& out) {
  const char* method = "getSubKeyIdentSignerInfo";
  for (int i = 0; i < getSignerInfoCnt(); ++i) {
    RSignerInfo info;
    const int code = decodeSignerInfo(method, i, info);
    if (code != 0) return code;
    RSignerIdentifier& sid = info.getSid();
    if (sid.getBitMask() != RSignerIdentifier::kSubjectKeyIdentifier) continue;
    // The SignerInfo is given out as stored, not encoded again from the decoding used to match it.
    if (sid.getSubjectKeyIdentifier() == keyIdentifier) return getSignerInfo(i, out);
  }
  // Reached with no match; before a parse the count is 0, so the loop did not run and this gives
  // code 1.
  if (!m_pSignerInfos) return SET_ERROR(kClass, method, "m_pSignerInfos", 1, kFirstParse);
  return SET_ERROR(kClass, method, "bsSubKey", 5, "Signer info can not found.");
}

int PSignedDataProcess::getIssuerAndSerialNumSignerInfo(const ByteString& issuer, const ByteString& serial,
                                                        ByteString& out) {
  const char* method = "getIssuerAndSerialNumSignerInfo";
  // Same walk as above, matching on the issuerAndSerialNumber form; signers identified by key are
  // skipped.
  for (int i = 0; i < getSignerInfoCnt(); ++i) {
    RSignerInfo info;
    const int code = decodeSignerInfo(method, i, info);
    if (code != 0) return code;
    RSignerIdentifier& sid = info.getSid();
    if (sid.getBitMask() != RSignerIdentifier::kIssuerAndSerialNumber) continue;
    RIssuerAndSerialNumber& ias = sid.getIssuerAndSerialNumber();
    ByteString issuerText;
    if (UDNSettings::RDN2Str(ias.getIssuer(), issuerText) != 0) {
      return SET_ERROR(kClass, method, "UDNSettings::RDN2Str", 4, "Making DN sequence is failed.");
    }
    // The issuer is compared as DN text with CompareDN, so the caller passes the string form, not
    // DER.
    if (UDNSettings::CompareDN(issuerText, issuer) != 0) continue;
    // The serial must equal the stored bytes exactly.
    if (ias.getSerialNumber() == serial) return getSignerInfo(i, out);
  }
  // Code 1 before a parse; after one, code 6 means that no signer matched.
  if (!m_pSignerInfos) return SET_ERROR(kClass, method, "m_pSignerInfos", 1, kFirstParse);
  return SET_ERROR(kClass, method, "DN&Serial", 6, "Not found");
}
