// Counter-signatures of PSignedData (RFC 5652 section 11.4): a new
// counter-signer at the end of the chain under the first counterSignature
// attribute of the first SignerInfo, and the chain rebuilt around it.
#include "ASN1OctetString.h"
#include "PAlgorithmUtil.h"
#include "PSignedData.h"
#include "RAttribute.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
#include "RIssuerAndSerialNumber.h"
#include "RPrivateKeyInfo.h"
#include "RSignerIdentifier.h"
#include "RSignerInfo.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "internal/SignedAttributes.h"
#include "internal/SignedDataCommon.h"
#include "internal/SignerSignature.h"

#include <ctime>

namespace {

using signed_data_common::text;

constexpr const char kClass[] = "PSignedData";
// Key algorithm OID compared against the private key's algorithm to decide whether RSASSA-PSS may
// be used.
constexpr const char kRsaEncryption[] = "1 2 840 113549 1 1 1";
constexpr const char kRsassaPss[] = "1 2 840 113549 1 1 10";
// A chain is walked in a loop, never by recursion; this bounds the levels
// rebuilt in memory at once.
constexpr int kMaxDepth = 64;


// Position of the first counterSignature attribute of a SignerInfo's
// unsigned attributes, or -1; 1 or 2 (undecodable, type) on failure.
int FirstCounterSignature(RSignerInfo& info, int& position, ByteString& value, ByteString& detail) {
  // Set to -1 first, so a SignerInfo without unsigned attributes, or with no counterSignature
  // among them, reports none with code 0.
  position = -1;
  if (!(info.getBitMask() & RSignerInfo::kUnsignedAttrs)) return 0;
  RAttributes& attrs = info.getUnsignedAttrs();
  for (int a = 0; a < attrs.getCount(); ++a) {
    RAttribute attr;
    if (attr.fromASN1Object(attrs.get(a)) != 0) {
      detail = attr.getErrorMessage();
      return 1;
    }
    const ByteString type = attr.getAttrType();
    if (attr.getError() != 0) {
      detail = attr.getErrorMessage();
      return 2;
    }
    // Only the first counterSignature attribute is followed, and only its first value (a
    // SignerInfo DER) is handed back; later ones are left as they are.
    if (type != signed_attributes::kCounterSignature) continue;
    value = attr.getAttrValue(0);
    if (attr.getError() != 0) {
      detail = attr.getErrorMessage();
      return 1;
    }
    position = a;
    return 0;
  }
  return 0;
}

// The unsigned attributes with the one at `position` replaced.
int ReplaceAt(RAttributes& attrs, int position, const ByteString& replacement, RAttributes& out) {
  // Copies every attribute in order and swaps in the replacement at `position`. For example,
  // position 2 of four attributes replaces the third; a position outside the list gives a plain
  // copy.
  for (int a = 0; a < attrs.getCount(); ++a) {
    if (out.add(a == position ? replacement : attrs.get(a)) != 0) return 1;
  }
  return 0;
}

}  // namespace

// Follows the chain from `top` through the first counterSignature of each level. `depth` counts
// the SignerInfos visited, including the last: a top with no counterSignature gives depth 1 and
// its own signature, and one nested level gives depth 2.
int PSignedData::getLastCounterSignature(const ByteString& top, ByteString& lastSignature, int& depth) {
  const char* method = "getLastCounterSignature";
  depth = 0;
  ByteString current = top;
  for (;;) {
    RSignerInfo info;
    if (info.fromASN1Object(current) != 0) return SET_ERROR(kClass, method, "counterSignature", 1, text(info));
    int position = -1;
    ByteString next, detail;
    const int code = FirstCounterSignature(info, position, next, detail);
    // FirstCounterSignature's 1 and 2 become codes 2 and 3 here.
    if (code != 0) return SET_ERROR(kClass, method, "attribute", code + 1, detail.getString());
    ++depth;
    if (position < 0) {
      lastSignature = info.getSignature();
      return 0;
    }
    // Refuses to go on from a 64th level that has another counterSignature, so a depth given back
    // is never above kMaxDepth, the bound insertCounterSignature checks.
    if (depth >= kMaxDepth) {
      return SET_ERROR(kClass, method, "counterSignature", 1, "The counter-signature chain is too deep.");
    }
    current = next;
  }
}

// Decodes `depth` levels from the top while recording where each one's first counterSignature
// sits. It then appends `attribute` to the last level and, going back up, replaces each level's
// attribute with one wrapping the level below as re-encoded. The result is the counterSignature
// attribute of the new top, in m_bsResult, with the outcome in m_nErrorCode.
ByteString& PSignedData::insertCounterSignature(const ByteString& top, const ByteString& attribute, int depth) {
  const char* method = "insertCounterSignature";
  m_bsResult.clear();
  if (depth < 1 || depth > kMaxDepth) {
    m_nErrorCode = SET_ERROR(kClass, method, "pCounterSignatures[i]", 1, "The counter-signature chain is too deep.");
    return m_bsResult;
  }
  std::vector<RSignerInfo> levels(static_cast<size_t>(depth));
  std::vector<int> positions(static_cast<size_t>(depth), -1);
  ByteString current = top;
  for (int i = 0; i < depth; ++i) {
    RSignerInfo& level = levels[static_cast<size_t>(i)];
    if (level.fromASN1Object(current) != 0) {
      m_nErrorCode = SET_ERROR(kClass, method, "pCounterSignatures[i]", 1, text(level));
      return m_bsResult;
    }
    // The last level does not need a counterSignature of its own; its position stays -1.
    if (i == depth - 1) break;
    ByteString detail;
    const int code = FirstCounterSignature(level, positions[static_cast<size_t>(i)], current, detail);
    // Code 3 when a level above the last has no counterSignature, that is when `depth` exceeds the
    // actual chain.
    if (code != 0 || positions[static_cast<size_t>(i)] < 0) {
      m_nErrorCode = SET_ERROR(kClass, method, "attribute", code != 0 ? code + 1 : 3, detail.getString());
      return m_bsResult;
    }
  }
  ByteString below;
  for (int i = depth - 1; i >= 0; --i) {
    RSignerInfo& level = levels[static_cast<size_t>(i)];
    RAttributes rebuilt;
    if (i == depth - 1) {
      if ((level.getBitMask() & RSignerInfo::kUnsignedAttrs)) {
        RAttributes& attrs = level.getUnsignedAttrs();
        // The last level keeps its unsigned attributes in order, and the new counter-signature
        // attribute goes at their end.
        for (int a = 0; a < attrs.getCount(); ++a) rebuilt.add(attrs.get(a));
      }
      if (rebuilt.add(attribute) != 0) {
        m_nErrorCode = SET_ERROR(kClass, method, "pUnsignedAttrs", 4, text(rebuilt));
        return m_bsResult;
      }
    } else {
      ByteString replacement, detail;
      // `below` holds level i+1 as re-encoded in the previous pass, so each level above takes in
      // the changes made under it.
      if (signed_attributes::MakeAttribute(signed_attributes::kCounterSignature, below, replacement, detail) !=
          0) {
        m_nErrorCode = SET_ERROR(kClass, method, "counterSignAttr", 6, detail.getString());
        return m_bsResult;
      }
      if (ReplaceAt(level.getUnsignedAttrs(), positions[static_cast<size_t>(i)], replacement, rebuilt) != 0) {
        m_nErrorCode = SET_ERROR(kClass, method, "newUnsignedAttrs", 8, text(rebuilt));
        return m_bsResult;
      }
    }
    if (level.setUnsignedAttrs(rebuilt) != 0) {
      m_nErrorCode = SET_ERROR(kClass, method, "pCounterSignatures[i]", 10, text(level));
      return m_bsResult;
    }
    below = level.toASN1Object();
    if (level.getError() != 0 || below.getLength() == 0) {
      m_nErrorCode = SET_ERROR(kClass, method, "pCounterSignatures[i]", 11, text(level));
      return m_bsResult;
    }
  }
  ByteString result, detail;
  // The rebuilt top is wrapped as an attribute for the caller to put in place of the first
  // signer's counterSignature at its recorded position.
  if (signed_attributes::MakeAttribute(signed_attributes::kCounterSignature, below, result, detail) != 0) {
    m_nErrorCode = SET_ERROR(kClass, method, "attribute", 13, detail.getString());
    return m_bsResult;
  }
  m_nErrorCode = 0;
  m_bsResult = result;
  return m_bsResult;
}

ByteString& PSignedData::addCounterSignature(const ByteString& certificate, const ByteString& privateKey,
                                             const ByteString& signedData, int hashAlg, int method,
                                             int attrOption) {
  m_nErrorCode = 0;
  // insertCounterSignature, called inside counterSign, also writes m_nErrorCode; this assignment
  // leaves the overall outcome of counterSign.
  m_nErrorCode = counterSign(certificate, privateKey, signedData, hashAlg, method, attrOption);
  return m_bsResult;
}

// What the steps of counterSign hand on to each other.
struct PSignedData::CounterSigning {
  RSignedData signedData;
  RSignerInfo first;         // the first signer, whose attributes take the new one
  int position = -1;         // its first counterSignature attribute, or -1
  int depth = 0;             // the levels of the chain under that attribute
  ByteString top;            // that attribute's value
  ByteString counterSigned;  // the signature the new counter-signer signs
  RSignerInfo counter;       // the new counter-signer
  ByteString keyOid;         // its private key's algorithm
  // Shared between the digest and signature algorithm steps.
  PAlgorithmUtil algUtil;
  // The hash actually used, with 0 already turned into SHA-1 by counterDigestAlgorithm.
  int hash = 0;
  // The octets the new counter-signer signs: the counter-signed signature, or its signed
  // attributes as a SET.
  ByteString toBeSigned;
  ByteString attribute;  // the counterSignature attribute holding `counter`
  // Error text handed up from the helpers for SET_ERROR.
  ByteString detail;
};

namespace {
// Every step reports its code under the public method's name.
constexpr const char kCounterMethod[] = "addCounterSignature";
}  // namespace

int PSignedData::counterSign(const ByteString& certificate, const ByteString& privateKey,
                             const ByteString& signedDataDer, int hashAlg, int idMethod, int attrOption) {
  // Cleared first, so a failing step leaves an empty result; each step reads what the earlier ones
  // left in `c`, and the first nonzero code ends the chain.
  m_bsResult.clear();
  CounterSigning c;
  int code = counterTarget(signedDataDer, c);
  if (code == 0) code = counterSignerId(certificate, privateKey, idMethod, c);
  if (code == 0) code = counterDigestAlgorithm(hashAlg, c);
  if (code == 0) code = counterSignedAttributes(attrOption, c);
  if (code == 0) code = counterSignature(certificate, privateKey, c);
  if (code == 0) code = counterRebuild(certificate, c);
  return code;
}

// The first signer and the signature the new counter-signer signs: the
// first signer's own, or the last of the chain under its first
// counterSignature attribute. Codes 1 to 7.
int PSignedData::counterTarget(const ByteString& signedDataDer, CounterSigning& c) {
  const char* method = kCounterMethod;
  if (c.signedData.fromASN1Object(signedDataDer) != 0) {
    return SET_ERROR(kClass, method, "signedData", 1, text(c.signedData));
  }
  RSignerInfos& infos = c.signedData.getSignerInfos();
  // A SignedData without signers fails with code 2.
  if (infos.getCount() == 0) return SET_ERROR(kClass, method, "pSignerinfos", 2, "No Signers..");
  if (c.first.fromASN1Object(infos.getSignerInfo(0)) != 0) {
    return SET_ERROR(kClass, method, "signerInfo", 4, text(c.first));
  }
  const int found = FirstCounterSignature(c.first, c.position, c.top, c.detail);
  // FirstCounterSignature's 1 and 2 become codes 5 and 6.
  if (found != 0) return SET_ERROR(kClass, method, "attribute", found + 4, c.detail.getString());
  if (c.position < 0) {
    // Without a chain the new counter-signer counter-signs the first signer's own signature, and
    // depth stays 0.
    c.counterSigned = c.first.getSignature();
    return 0;
  }
  // With a chain it counter-signs the signature of the last SignerInfo; the depth is kept for
  // insertCounterSignature, and the nested failure text is reported again as code 7.
  if (getLastCounterSignature(c.top, c.counterSigned, c.depth) != 0) {
    return SET_ERROR(kClass, method, "attribute", 7, m_bsErrorMsg.getString());
  }
  return 0;
}

// The signer's certificate and key, and the new counter-signer's version
// and identifier: issuer and serial number (idMethod 1) or the certificate's
// subjectKeyIdentifier. Codes 8 to 20.
int PSignedData::counterSignerId(const ByteString& certificate, const ByteString& privateKey, int idMethod,
                                 CounterSigning& c) {
  const char* method = kCounterMethod;
  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, method, "cert", 8, text(cert));
  RTBSCertificate& tbs = cert.getTBSCertificate();
  RPrivateKeyInfo keyInfo;
  if (keyInfo.fromASN1Object(privateKey) != 0) return SET_ERROR(kClass, method, "priKeyInfo", 9, text(keyInfo));
  // The key's algorithm OID decides later between the plain signature algorithm and RSASSA-PSS.
  c.keyOid = keyInfo.getPrivateKeyAlgorithm().getAlgorithm();
  if (keyInfo.getPrivateKeyAlgorithm().getError() != 0) {
    return SET_ERROR(kClass, method, "pPriKeyAlg", 10, text(keyInfo.getPrivateKeyAlgorithm()));
  }

  RSignerIdentifier sid;
  // idMethod 1 gives version 1 with issuer and serial number; any other value gives version 3 with
  // the certificate's subjectKeyIdentifier.
  if (idMethod == 1) {
    c.counter.setVersion(1);
    RIssuerAndSerialNumber ias;
    if (ias.setIssuer(tbs.getIssuer()) != 0) return SET_ERROR(kClass, method, "pTBSCert", 11, text(ias));
    const ByteString serial = tbs.getSerialNumberByteString(false);
    if (tbs.getError() != 0) return SET_ERROR(kClass, method, "pTBSCert", 12, text(tbs));
    ias.setSerialNumber(serial);
    if (sid.setIssuerAndSerialNumber(ias) != 0) return SET_ERROR(kClass, method, "signerId", 13, text(sid));
    if (c.counter.setSid(sid) != 0) return SET_ERROR(kClass, method, "counterSignature", 14, text(c.counter));
    return 0;
  }
  c.counter.setVersion(3);
  ByteString keyId;
  // 1 (no subjectKeyIdentifier) maps to code 20, 2 to code 15, and any other failure to code 17.
  switch (signed_data_common::SubjectKeyIdentifierOf(tbs, keyId, c.detail)) {
    case 0:
      break;
    case 1:
      return SET_ERROR(kClass, method, "certExtensions", 20,
                       "Signer Cert Extensions does not have SubjectKeyIdentifer.");
    case 2:
      return SET_ERROR(kClass, method, "extension", 15, c.detail.getString());
    default:
      return SET_ERROR(kClass, method, "asnObject", 17, c.detail.getString());
  }
  if (sid.setSubjectKeyIdentifier(keyId) != 0) return SET_ERROR(kClass, method, "signerId", 18, text(sid));
  if (c.counter.setSid(sid) != 0) return SET_ERROR(kClass, method, "counterSignature", 19, text(c.counter));
  return 0;
}

// The hash (SHA-1 when the caller names none) as the counter-signer's
// digestAlgorithm. Codes 21 to 23.
int PSignedData::counterDigestAlgorithm(int hashAlg, CounterSigning& c) {
  const char* method = kCounterMethod;
  // Hash 0 means SHA-1; the algorithm code is turned into OID text and then into an
  // AlgorithmIdentifier.
  c.hash = hashAlg != 0 ? hashAlg : ALGID_SHA1;
  ByteString hashOid;
  if (c.algUtil.code2oid(c.hash, hashOid, 0) != 0) return SET_ERROR(kClass, method, "algUtil", 21, text(c.algUtil));
  RAlgorithmIdentifier digestAlg;
  if (c.algUtil.makeDigestAlgID(hashOid, digestAlg) != 0) {
    return SET_ERROR(kClass, method, "algUtil", 22, text(c.algUtil));
  }
  if (c.counter.setDigestAlgorithm(digestAlg) != 0) {
    return SET_ERROR(kClass, method, "counterSignature", 23, text(c.counter));
  }
  return 0;
}

// What is signed: the counter-signed signature itself, or (attrOption not
// 0) signed attributes with its messageDigest and, with 0x02, the signing
// time, DER-sorted and signed as a SET. Codes 25 to 32.
int PSignedData::counterSignedAttributes(int attrOption, CounterSigning& c) {
  using namespace signed_attributes;
  const char* method = kCounterMethod;
  // With attrOption 0 no signed attributes are made and the signature value octets themselves are
  // signed.
  c.toBeSigned = c.counterSigned;
  if (attrOption == 0) return 0;
  WQHash hasher;
  ByteString digest;
  // messageDigest is the hash of the counter-signed signature value, as RFC 5652 section 11.4 has
  // it for counter-signatures.
  if (hasher.DigestData(c.hash, c.counterSigned, digest, 1) != 0) {
    return SET_ERROR(kClass, method, "hash", 25, hasher.getErrorMessage().getString());
  }
  std::vector<ByteString> list(1);
  ASN1OctetString octets;
  octets.setValue(digest);
  if (MakeAttribute(kMessageDigest, octets.toASN1Object(), list[0], c.detail) != 0) {
    return SET_ERROR(kClass, method, "messageDigestAttr", 27, c.detail.getString());
  }
  if (attrOption & 0x02) {
    ByteString value, attr;
    // The signing time is the current time when the counter-signature is made.
    if (SigningTimeValue(static_cast<int64_t>(std::time(nullptr)), value, c.detail) != 0) {
      return SET_ERROR(kClass, method, "asnUTCTime", 29, c.detail.getString());
    }
    if (MakeAttribute(kSigningTime, value, attr, c.detail) != 0) {
      return SET_ERROR(kClass, method, "signingTimeAttr", 30, c.detail.getString());
    }
    list.push_back(attr);
  }
  // Sorted into DER SET OF order before the attributes are stored, so the encoding stored and the
  // one signed agree.
  SortDer(list);
  RAttributes attrs;
  for (const ByteString& a : list) attrs.add(a);
  if (c.counter.setSignedAttres(attrs) != 0) {
    return SET_ERROR(kClass, method, "counterSignature", 31, text(c.counter));
  }
  c.toBeSigned = attrs.toASN1Object();
  if (attrs.getError() != 0 || c.toBeSigned.getLength() == 0) {
    return SET_ERROR(kClass, method, "attributes", 32, text(attrs));
  }
  // The first octet is set to the SET OF tag 0x31, because the signature covers the attributes
  // encoded as a SET, whatever tag the encoder wrote.
  c.toBeSigned.setAt(0, 0x31);
  return 0;
}

// The signature algorithm (RSASSA-PSS for an RSA key when the make option
// asks for it), the signature and the counterSignature attribute holding
// the new counter-signer. Codes 33 to 39.
int PSignedData::counterSignature(const ByteString& certificate, const ByteString& privateKey, CounterSigning& c) {
  const char* method = kCounterMethod;
  // PSS is used only when the kRsaPss make option is set and the key is rsaEncryption; for any
  // other key the option has no effect.
  const bool pss = (m_ucMakeOption & kRsaPss) != 0 && c.keyOid == kRsaEncryption;
  RAlgorithmIdentifier signatureAlg;
  if (c.algUtil.makeSignAlgID(pss ? ByteString(kRsassaPss) : c.keyOid, c.hash, signatureAlg) != 0) {
    return SET_ERROR(kClass, method, "algUtil", 33, text(c.algUtil));
  }
  if (c.counter.setSignatureAlgorithm(signatureAlg) != 0) {
    return SET_ERROR(kClass, method, "counterSignature", 34, text(c.counter));
  }
  ByteString signature;
  if (signer_signature::Sign(privateKey, c.hash, c.toBeSigned, certificate, 1, pss, signature, c.detail) != 0) {
    // Code 35 for a failed PSS signature, 36 otherwise.
    return SET_ERROR(kClass, method, "privateKey", pss ? 35 : 36, c.detail.getString());
  }
  c.counter.setSignature(signature);
  const ByteString counterDer = c.counter.toASN1Object();
  if (c.counter.getError() != 0 || counterDer.getLength() == 0) {
    return SET_ERROR(kClass, method, "counterSignature", 37, text(c.counter));
  }
  // The complete counter-signer SignerInfo becomes the value of a new counterSignature attribute.
  if (signed_attributes::MakeAttribute(signed_attributes::kCounterSignature, counterDer, c.attribute, c.detail) !=
      0) {
    return SET_ERROR(kClass, method, "counterSignatureAttr", 39, c.detail.getString());
  }
  return 0;
}

// The first signer's unsigned attributes with the new attribute added (or
// put at the end of the chain), the signer infos and certificates anew and
// the SignedData encoded into the result. Codes 40 to 51.
int PSignedData::counterRebuild(const ByteString& certificate, CounterSigning& c) {
  const char* method = kCounterMethod;
  RAttributes unsignedAttrs;
  // With no chain the attribute is appended to the first signer's unsigned attributes, which are
  // created if it had none.
  if (c.position < 0) {
    if (c.first.getBitMask() & RSignerInfo::kUnsignedAttrs) {
      RAttributes& old = c.first.getUnsignedAttrs();
      for (int a = 0; a < old.getCount(); ++a) unsignedAttrs.add(old.get(a));
    }
    if (unsignedAttrs.add(c.attribute) != 0) {
      return SET_ERROR(kClass, method, "pUnsignedAttrs", 44, text(unsignedAttrs));
    }
  } else {
    // With a chain the whole chain is rebuilt around the new attribute, and the first signer's
    // counterSignature at c.position is replaced by the rebuilt one. insertCounterSignature's
    // failure text is passed on as code 40.
    const ByteString rebuilt = insertCounterSignature(c.top, c.attribute, c.depth);
    if (m_nErrorCode != 0) return SET_ERROR(kClass, method, "this", 40, m_bsErrorMsg.getString());
    if (ReplaceAt(c.first.getUnsignedAttrs(), c.position, rebuilt, unsignedAttrs) != 0) {
      return SET_ERROR(kClass, method, "newUnsignedAttrs", 41, text(unsignedAttrs));
    }
  }
  if (c.first.setUnsignedAttrs(unsignedAttrs) != 0) return SET_ERROR(kClass, method, "signerInfo", 43, text(c.first));
  RSignerInfos& infos = c.signedData.getSignerInfos();
  // The signer infos are rebuilt with the updated first signer followed by the others, each
  // decoded again, in their original order.
  RSignerInfos newInfos;
  if (newInfos.addSignerInfo(c.first) != 0) return SET_ERROR(kClass, method, "pSignerInfos", 45, text(newInfos));
  for (int i = 1; i < infos.getCount(); ++i) {
    RSignerInfo other;
    if (other.fromASN1Object(infos.getSignerInfo(i)) != 0) {
      return SET_ERROR(kClass, method, "signerInfo", 46, text(other));
    }
    if (newInfos.addSignerInfo(other) != 0) return SET_ERROR(kClass, method, "newSignerInfos", 47, text(newInfos));
  }
  RSignedData& signedData = c.signedData;
  // The counter-signer's certificate is added to the SignedData's certificates as the caller gave
  // it.
  RCertificateSet certs = signedData.getCertificates();
  RCertificateChoices choices;
  choices.setCertificate(certificate);
  if (certs.addCertificateChoices(choices) != 0) return SET_ERROR(kClass, method, "pCertificates", 48, text(certs));
  if (signedData.setCertificates(certs) != 0) return SET_ERROR(kClass, method, "signedData", 49, text(signedData));
  if (signedData.setSignerInfos(newInfos) != 0) return SET_ERROR(kClass, method, "signedData", 50, text(signedData));
  const ByteString out = signedData.toASN1Object();
  if (signedData.getError() != 0 || out.getLength() == 0) {
    return SET_ERROR(kClass, method, "signedData", 51, text(signedData));
  }
  // The result is the bare SignedData; no ContentInfo wrapping is applied here.
  m_bsResult = out;
  return 0;
}
