// The signer methods of PSignedData: the bytes a signer signs, its signed
// attributes in DER order, the SignerInfo around the signature.
#include "ASN1Object.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "PAlgorithmUtil.h"
#include "PSignedData.h"
#include "RAttribute.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
#include "RCertificates.h"
#include "RESSCertID.h"
#include "RIssuerAndSerialNumber.h"
#include "RSignerIdentifier.h"
#include "RSignerInfo.h"
#include "RSigningCertificate.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "internal/SignedAttributes.h"
#include "internal/SignedDataCommon.h"
#include "internal/SignerSignature.h"

#include <ctime>

namespace {

using signed_data_common::text;

constexpr const char kClass[] = "PSignedData";
constexpr const char kIdData[] = "1 2 840 113549 1 7 1";
constexpr const char kRsaEncryption[] = "1 2 840 113549 1 1 1";
constexpr const char kRsassaPss[] = "1 2 840 113549 1 1 10";


}  // namespace

// The signer's digest algorithm into digestAlgorithms: 1 "algUtil" when
// the hash has no identifier, 2 "this" when it cannot be added.
int PSignedData::addDigestAlgorithm(const char* method) {
  PAlgorithmUtil algUtil;
  ByteString oid;
  // A hash code of 0 falls back to SHA-1, the same fallback the SignerInfo overload uses, so
  // digestAlgorithms and the SignerInfo's digestAlgorithm name the same hash.
  if (algUtil.code2oid(m_nHashAlg != 0 ? m_nHashAlg : ALGID_SHA1, oid, 0) != 0) {
    return SET_ERROR(kClass, method, "algUtil", 1, text(algUtil));
  }
  if (addAlgToDigestAlgorithmIdentifiers(oid) != 0) {
    return SET_ERROR(kClass, method, "this", 2, m_bsErrorMsg.getString());
  }
  return 0;
}

// Sets m_nHashAlg first because addDigestAlgorithm, getTBSData and the SignerInfo builder all read
// it. The steps then run in order: digest algorithm (codes 1 and 2), signature and SignerInfo (3),
// certificate (4).
int PSignedData::addSignerCert(const ByteString& certificate, const ByteString& privateKey, int hashAlg) {
  const char* method = "addSignerCert";
  m_nHashAlg = hashAlg != 0 ? hashAlg : ALGID_SHA1;
  const int added = addDigestAlgorithm(method);
  if (added != 0) return added;
  if (addSignerInfo(certificate, privateKey) != 0) {
    return SET_ERROR(kClass, method, "this", 3, m_bsErrorMsg.getString());
  }
  // A signing failure returns before this point, so the certificate is appended only for a signer
  // whose SignerInfo was added.
  return appendCertificate(method, certificate, 4);
}

// Takes an encoded certificate list and signs with the user certificate the list yields. After the
// SignerInfo is added, the whole list goes into the SignedData's certificate set as one
// CertificateChoices.
int PSignedData::addSignerCerts(const ByteString& certificates, const ByteString& privateKey, int hashAlg) {
  const char* method = "addSignerCerts";
  m_nHashAlg = hashAlg != 0 ? hashAlg : ALGID_SHA1;
  const int added = addDigestAlgorithm(method);
  if (added != 0) return added;
  RCertificates certs;
  if (certs.fromASN1Object(certificates) != 0) return SET_ERROR(kClass, method, "certs", 3, text(certs));
  const ByteString user = certs.getUserCertificate().getEncodedCertificate();
  // An empty encoding means the list gave no user certificate, so nothing is signed.
  if (user.getLength() == 0) return SET_ERROR(kClass, method, "certs", 4, text(certs));
  if (addSignerInfo(user, privateKey) != 0) return SET_ERROR(kClass, method, "this", 6, m_bsErrorMsg.getString());
  RCertificateChoices choices;
  if (choices.setCertificates(certs) != 0) return SET_ERROR(kClass, method, "certChoices", 8, text(choices));
  RCertificateSet& set = targetCertSet();
  if (set.addCertificateChoices(choices) != 0) return SET_ERROR(kClass, method, "pCertSet", 9, text(set));
  return 0;
}

// When the RSA-PSS option is set, an rsaEncryption key OID is swapped for the RSASSA-PSS OID, so
// the identifier matches the pss flag passed to Sign. Any other key OID passes unchanged. `detail`
// is written only on failure.
int PSignedData::signatureAlgorithm(const ByteString& keyAlgorithm, int hashAlg, RAlgorithmIdentifier& out,
                                    ByteString& detail) {
  const ByteString key = (m_ucMakeOption & kRsaPss) && keyAlgorithm == kRsaEncryption ? ByteString(kRsassaPss)
                                                                                      : keyAlgorithm;
  PAlgorithmUtil algUtil;
  const int code = algUtil.makeDigestEncAlgID(key, hashAlg, out);
  if (code != 0) detail = algUtil.getErrorMessage();
  return code;
}

// getTBSData comes first: it stores the signer certificate and m_pAttributes, and gives the bytes
// to sign. The certificate is then parsed only for its public key. The other overload builds the
// SignerInfo from the TBSCertificate and the finished signature.
int PSignedData::addSignerInfo(const ByteString& certificate, const ByteString& privateKey) {
  const char* method = "addSignerInfo";
  ByteString tbs;
  if (getTBSData(certificate, tbs, m_nHashAlg) != 0) {
    return SET_ERROR(kClass, method, "this", 1, m_bsErrorMsg.getString());
  }
  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, method, "cert", 2, text(cert));
  RSubjectPublicKeyInfo& info = cert.getTBSCertificate().getSubjectPublicKeyInfo();
  const ByteString publicKeyInfo = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, method, "pSubjectPublicKeyInfo", 3, text(info));
  // A key and hash without a signatureAlgorithm (RSA-PSS with SHA-256) are
  // refused before anything is signed.
  RAlgorithmIdentifier signatureAlg;
  ByteString detail;
  if (signatureAlgorithm(info.getAlgorithm().getAlgorithm(), m_nHashAlg, signatureAlg, detail) != 0) {
    return SET_ERROR(kClass, method, "algUtil", 20, detail.getString());
  }
  ByteString signature;
  // The same option bit that chose the PSS identifier in signatureAlgorithm picks the padding
  // here, so the algorithm and the signature agree.
  const bool pss = (m_ucMakeOption & kRsaPss) != 0;
  const int code =
      signer_signature::Sign(privateKey, m_nHashAlg, tbs, publicKeyInfo, 0, pss, signature, detail);
  if (code != 0) return SET_ERROR(kClass, method, "privateKey", 4, detail.getString());
  // This overload reads the m_pAttributes that getTBSData just built, so the attributes that were
  // signed are the ones put into the SignerInfo.
  if (addSignerInfo(cert.getTBSCertificate(), signature) != 0) {
    return SET_ERROR(kClass, method, "this", 5, m_bsErrorMsg.getString());
  }
  return 0;
}

// Returns the DER signed-attribute set when bit 0x01 of m_ucAttrFlags is set, else the content
// bytes. The digest either comes from m_bsContent itself (bit 0x08 of m_ucContentFlags) or is
// computed here over the content.
int PSignedData::getTBSData(const ByteString& certificate, ByteString& out, int hashAlg) {
  const char* method = "getTBSData";
  // Stored here because makeSignedAttrs hashes it for the signing-certificate attribute, and
  // composeSignedData parses it later.
  m_bsSignerCert = certificate;
  ByteString data, digest;
  if (m_ucContentFlags & 0x08) {
    // Without signed attributes the signature would cover nothing at all.
    if (!(m_ucAttrFlags & 0x01)) {
      return SET_ERROR(kClass, method, "m_ucAttrFlags", 6, "A digest is signed only with signed attributes.");
    }
    // In this branch `data` stays empty, so without signed attributes `out` would be empty; that
    // is why the check above refuses it.
    digest = m_bsContent;
  } else {
    data = m_bsContent;
    // With the PKCS #7 option and content other than id-data, only the value of the outer ASN.1
    // element is hashed, that is, its contents without tag and length.
    if ((m_ucMakeOption & kPkcs7) && m_bsContentType != kIdData) {
      ASN1Object element;
      if (element.fromASN1Object(m_bsContent) != 0) {
        return SET_ERROR(kClass, method, "asnObj", 2, "The content is not asn.1 format.");
      }
      data = element.getValue();
    }
    m_nHashAlg = hashAlg != 0 ? hashAlg : ALGID_SHA1;
    WQHash hash;
    if (hash.DigestData(m_nHashAlg, data, digest, 1) != 0) {
      return SET_ERROR(kClass, method, "hash.DigestData()", 3, hash.getErrorMessage().getString());
    }
  }
  ByteString attrs;
  if (makeSignedAttrs(digest, attrs) != 0) return SET_ERROR(kClass, method, "this", 4, m_bsErrorMsg.getString());
  // Reset on every call so a previous signer's attributes are never attached to this one. When no
  // attributes are built, the pointer stays null and the SignerInfo gets none.
  m_pAttributes.reset();
  if (attrs.getLength() != 0) {
    m_pAttributes.reset(new RAttributes());
    if (m_pAttributes->fromASN1Object(attrs) != 0) {
      return SET_ERROR(kClass, method, "m_pAttributes", 5, text(*m_pAttributes));
    }
  }
  out = (m_ucAttrFlags & 0x01) ? attrs : data;
  return 0;
}

// Builds attributes in this order: content-type, signing-time, message-digest,
// signing-certificate, then caller attributes. BER2DER then sorts them, so this order does not
// reach the output. When no attribute is built and the caller added none, `out` stays empty and 0
// is returned.
int PSignedData::makeSignedAttrs(ByteString digest, ByteString& out) {
  const char* method = "makeSignedAttrs";
  using namespace signed_attributes;
  out.clear();
  std::vector<ByteString> list;
  ByteString attr, detail;
  if (m_ucAttrFlags & 0x01) {
    ASN1ObjectIdentifier oid;
    if (oid.setOID(m_bsContentType) != 0) return SET_ERROR(kClass, method, "asnOID", 2, text(oid));
    if (MakeAttribute(kContentType, oid.toASN1Object(), attr, detail) != 0) {
      return SET_ERROR(kClass, method, "contentTypeAttr", 4, detail.getString());
    }
    list.push_back(attr);
    if (m_ucAttrFlags & 0x02) {
      // A signing time of 0 means now. The value is kept in the member, so later signers on the
      // same object reuse the same time.
      if (m_tSigningTime == 0) m_tSigningTime = static_cast<int64_t>(std::time(nullptr));
      ByteString value;
      if (SigningTimeValue(m_tSigningTime, value, detail) != 0) {
        return SET_ERROR(kClass, method, "asnUTCTime", 6, detail.getString());
      }
      if (MakeAttribute(kSigningTime, value, attr, detail) != 0) {
        return SET_ERROR(kClass, method, "signingTimeAttr", 7, detail.getString());
      }
      list.push_back(attr);
    }
    ASN1OctetString octets;
    octets.setValue(digest);
    if (MakeAttribute(kMessageDigest, octets.toASN1Object(), attr, detail) != 0) {
      return SET_ERROR(kClass, method, "messageDigestAttr", 11, detail.getString());
    }
    list.push_back(attr);
  }
  // This bit is checked separately from 0x01; the ESSCertID holds the SHA-1 of the certificate
  // stored by getTBSData.
  if (m_ucAttrFlags & 0x04) {
    ByteString certHash;
    if (signed_data_common::Sha1(m_bsSignerCert, certHash, detail) != 0) {
      return SET_ERROR(kClass, method, "hash.DigestData", 13, detail.getString());
    }
    RESSCertID certId;
    certId.setCertHash(certHash);
    RSigningCertificate signingCert;
    if (signingCert.addCerts(certId) != 0) return SET_ERROR(kClass, method, "signingCert", 14, text(signingCert));
    const ByteString value = signingCert.toASN1Object();
    if (signingCert.getError() != 0 || MakeAttribute(kSigningCertificate, value, attr, detail) != 0) {
      // Both failures report code 14; the message comes from whichever step failed.
      return SET_ERROR(kClass, method, "signingCert", 14,
                       signingCert.getError() != 0 ? text(signingCert) : detail.getString());
    }
    list.push_back(attr);
  }
  // Attributes from addSignedAttribute follow the built ones and are sorted with them.
  list.insert(list.end(), m_callerAttributes.begin(), m_callerAttributes.end());
  if (list.empty()) return 0;
  RAttributes in, ordered;
  for (const ByteString& a : list) in.add(a);
  if (BER2DER(in, ordered) != 0) return SET_ERROR(kClass, method, "attributes", 13, m_bsErrorMsg.getString());
  ByteString der = ordered.toASN1Object();
  if (ordered.getError() != 0 || der.getLength() == 0) {
    return SET_ERROR(kClass, method, "attributesByDER", 14, text(ordered));
  }
  // Sets the first byte to 0x31, the universal SET tag, so the bytes that are hashed and signed
  // carry the SET OF tag CMS requires, whatever tag RAttributes put there.
  der.setAt(0, 0x31);
  out = der;
  return 0;
}

// Refuses more than kMaxAttributes entries. Otherwise it sorts the encodings with SortDer for DER
// SET OF order and appends them to `out` without clearing it; callers pass an empty one.
int PSignedData::BER2DER(RAttributes& in, RAttributes& out) {
  if (in.getCount() > signed_attributes::kMaxAttributes) {
    return SET_ERROR(kClass, "BER2DER", "pAttr_BER", 1, "The supported attribute maximum count is 8.");
  }
  std::vector<ByteString> encodings;
  for (int i = 0; i < in.getCount(); ++i) encodings.push_back(in.get(i));
  signed_attributes::SortDer(encodings);
  for (const ByteString& e : encodings) out.add(e);
  return 0;
}

// kind 0 takes `value` as ready DER; kind 1 takes identifier text in the blank-separated form ("1
// 2 840 ..."); kind 2 wraps raw octets in an OCTET STRING. An empty type or value gives code 1;
// any other kind gives code 7.
int PSignedData::addSignedAttribute(const ByteString& type, const ByteString& value, int kind) {
  const char* method = "addSignedAttribute";
  if (type.getLength() == 0 || value.getLength() == 0) {
    return SET_ERROR(kClass, method, "SignedAttribute", 1, "empty input!");
  }
  ByteString encoded;
  switch (kind) {
    case 0:
      encoded = value;
      break;
    case 1: {
      ASN1ObjectIdentifier oid;
      if (oid.setOID(value) != 0) return SET_ERROR(kClass, method, "asnOID", 3, text(oid));
      encoded = oid.toASN1Object();
      break;
    }
    case 2: {
      ASN1OctetString octets;
      octets.setValue(value);
      encoded = octets.toASN1Object();
      break;
    }
    default: {
      ByteString message;
      message.format("ntype(%d) is not supported.", kind);
      return SET_ERROR(kClass, method, "ntype", 7, message.getString());
    }
  }
  RAttribute attribute;
  if (attribute.setAttrType(type) != 0) return SET_ERROR(kClass, method, "attribute", 2, text(attribute));
  attribute.addAttrValue(encoded);
  const ByteString der = attribute.toASN1Object();
  if (attribute.getError() != 0 || der.getLength() == 0) {
    return SET_ERROR(kClass, method, "attribute", 8, text(attribute));
  }
  m_callerAttributes.push_back(der);
  // Turns on the built attributes, so content-type and message-digest join the caller's attribute
  // and getTBSData signs the attribute set instead of the content.
  m_ucAttrFlags |= 0x01;
  return 0;
}

int PSignedData::addUnsignedAttribute(const ByteString&, const ByteString&) {
  return SET_ERROR(kClass, "addUnsignedAttribute", "UnsignedAttribute", 1, "will be prepare!");
}

// m_nSignerIdMethod 2 names the signer by subject key identifier with version 3; any other value
// uses issuer and serial number with version 1. KeyBitsSha1 returning 1 reports a public-key
// failure (6); any other nonzero code reports a hash failure (7).
int PSignedData::addSignerInfo(RTBSCertificate& tbsCertificate, const ByteString& signature) {
  const char* method = "addSignerInfo";
  RSignerInfo signerInfo;
  RSignerIdentifier sid;
  if (m_nSignerIdMethod == 2) {
    if (signerInfo.setVersion(3) != 0) return SET_ERROR(kClass, method, "signerInfo", 5, text(signerInfo));
    m_ucContentFlags |= 0x04;
    ByteString keyId, detail;
    const int code = signed_data_common::KeyBitsSha1(tbsCertificate, keyId, detail);
    if (code != 0) {
      return SET_ERROR(kClass, method, code == 1 ? "pSubjectPublicKeyInfo" : "hash.DigestData()", code == 1 ? 6 : 7,
                       detail.getString());
    }
    if (sid.setSubjectKeyIdentifier(keyId) != 0) return SET_ERROR(kClass, method, "signerId", 8, text(sid));
    if (signerInfo.setSid(sid) != 0) return SET_ERROR(kClass, method, "signerInfo", 9, text(signerInfo));
  } else {
    if (signerInfo.setVersion(1) != 0) return SET_ERROR(kClass, method, "signerInfo", 10, text(signerInfo));
    const ByteString serial = tbsCertificate.getSerialNumberByteString(false);
    if (tbsCertificate.getError() != 0) return SET_ERROR(kClass, method, "pTBSCert", 11, text(tbsCertificate));
    RIssuerAndSerialNumber ias;
    if (ias.setIssuer(tbsCertificate.getIssuer()) != 0) {
      return SET_ERROR(kClass, method, "issuerAndSerialNum", 13, text(ias));
    }
    ias.setSerialNumber(serial);
    if (sid.setIssuerAndSerialNumber(ias) != 0) return SET_ERROR(kClass, method, "signerId", 14, text(sid));
    if (signerInfo.setSid(sid) != 0) return SET_ERROR(kClass, method, "signerInfo", 15, text(signerInfo));
  }
  PAlgorithmUtil algUtil;
  ByteString hashOid;
  // Same SHA-1 fallback as addDigestAlgorithm, so both places name the same digest.
  if (algUtil.code2oid(m_nHashAlg != 0 ? m_nHashAlg : ALGID_SHA1, hashOid, 0) != 0) {
    return SET_ERROR(kClass, method, "signerInfo", 16, text(algUtil));
  }
  RAlgorithmIdentifier digestAlg;
  if (algUtil.makeDigestAlgID(hashOid, digestAlg) != 0 || signerInfo.setDigestAlgorithm(digestAlg) != 0) {
    return SET_ERROR(kClass, method, "signerInfo", 17, text(algUtil));
  }
  // m_pAttributes comes from the latest getTBSData. A SignerInfo built without that call first
  // gets no signed attributes or stale ones.
  if (m_pAttributes && signerInfo.setSignedAttres(*m_pAttributes) != 0) {
    return SET_ERROR(kClass, method, "signerInfo", 18, text(signerInfo));
  }
  RAlgorithmIdentifier& keyAlg = tbsCertificate.getSubjectPublicKeyInfo().getAlgorithm();
  const ByteString keyOid = keyAlg.getAlgorithm();
  if (keyAlg.getError() != 0) return SET_ERROR(kClass, method, "pAlgId", 2, text(keyAlg));
  RAlgorithmIdentifier signatureAlg;
  ByteString detail;
  // Computed again here because composeSignedData reaches this overload without going through the
  // signing overload.
  if (signatureAlgorithm(keyOid, m_nHashAlg != 0 ? m_nHashAlg : ALGID_SHA1, signatureAlg, detail) != 0) {
    return SET_ERROR(kClass, method, "algUtil", 20, detail.getString());
  }
  if (signerInfo.setSignatureAlgorithm(signatureAlg) != 0) {
    return SET_ERROR(kClass, method, "signerInfo", 21, text(signerInfo));
  }
  signerInfo.setSignature(signature);
  RSignerInfos& infos = targetSignerInfos();
  if (infos.addSignerInfo(signerInfo) != 0) return SET_ERROR(kClass, method, "pSignerInfos", 23, text(infos));
  return 0;
}

// Builds the SignedData around a signature made outside this class. getTBSData must run first: it
// stores the signer certificate, the hash and the attributes this method reads. Then it adds the
// digest algorithm, the SignerInfo and the certificate, and encodes with makeSignedData.
int PSignedData::composeSignedData(const ByteString& signature, ByteString& out) {
  const char* method = "composeSignedData";
  const int added = addDigestAlgorithm(method);
  if (added != 0) return added;
  RCertificate cert;
  if (cert.fromASN1Object(m_bsSignerCert) != 0) return SET_ERROR(kClass, method, "cert", 3, text(cert));
  if (addSignerInfo(cert.getTBSCertificate(), signature) != 0) {
    return SET_ERROR(kClass, method, "this", 4, m_bsErrorMsg.getString());
  }
  if (appendCertificate(method, m_bsSignerCert, 6) != 0) return 6;
  if (makeSignedData(out) != 0) return SET_ERROR(kClass, method, "this", 7, m_bsErrorMsg.getString());
  return 0;
}
