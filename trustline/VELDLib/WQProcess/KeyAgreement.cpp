// The static key agreements of the key classes: the CMS key wrap for
// key-agreement recipients (RFC 3278: ECDH, the ANSI X9.63 derivation with
// SHA-1 over the ECC-CMS-SharedInfo, then the RFC 3217 wrap) and the static
// proof of possession of RFC 2875 (DhSigStatic). Both sides of each live
// here, so that sender and recipient cannot drift apart.
//
// Every secret on the way (the shared secret, the KEK, the CEK and the
// buffers hashed) lives in byte strings, which wipe what they release.
#include <cstdint>

#include "ByteCursor.h"
#include "KeySelection.h"
#include "PKEKAlgorithm.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "RAlgorithmIdentifier.h"
#include "RCertificate.h"
#include "RDHSigStatic.h"
#include "RECC_CMS_SharedInfo.h"
#include "RIssuerAndSerialNumber.h"
#include "RRDNSequence.h"
#include "RSubjectPublicKeyInfo.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "WQMac.h"
#include "internal/EnvelopedDataCommon.h"
#include "internal/SameOctets.h"

using key_selection::FormatText;
using key_selection::kEcPublicKeyOid;
using wqprocess_internal::SameOctets;

namespace env = veld::envelope;

namespace {

constexpr const char kPublicKeyClass[] = "PPublicKey";
constexpr const char kPrivateKeyClass[] = "PPrivateKey";

constexpr int kUkmOctets = 64;
constexpr int kSha1Octets = 20;

// The texts callers see, word for word as they have always read them.
constexpr char kOnlyAgreement[] = "Only support for ECDH and DH Algorithm.";
constexpr char kUkmLength[] = "partAInfo MUST contain 512 bits.";
constexpr char kEmptySecret[] = "The shared secret is empty.";
constexpr char kStr2Rdn[] = "Make RDNSequence is failed.";
constexpr char kRdn2Str[] = "Make String by RDNSequence is failed.";
constexpr char kWrongSignature[] = "Wrong signature.";

// A key-wrap code with the wrap identifier written into the SharedInfo and
// the KEK length it implies. RC2 with a 192-bit key has no row: it is
// refused like any other code.
struct WrapAlgorithm {
  int algId;
  const char* oid;
  int kekOctets;
};
constexpr WrapAlgorithm kWrapAlgorithms[] = {
    {ALGID_DES_EDE3, env::kTripleDesWrapOid, 24}, {ALGID_RC2_40, env::kRc2WrapOid, 5},
    {ALGID_RC2_64, env::kRc2WrapOid, 8},          {ALGID_RC2_128, env::kRc2WrapOid, 16},
    {ALGID_RC2_256, env::kRc2WrapOid, 32},
};

const WrapAlgorithm* FindWrap(int algId) {
  for (const WrapAlgorithm& wrap : kWrapAlgorithms) {
    if (wrap.algId == algId) return &wrap;
  }
  return nullptr;
}

// What the wrap and the unwrap share: the names their traces use.
struct WrapSide {
  bool wrapping;
  PPrivateKey& agreeing;     // runs sharedKeyWithInfo; its trace is code 4's
  const char* agreeingName;  // "privateKey" on the sender, "this" on the recipient
  const char* algorithmText;
};

// The wrap or unwrap of a CEK under the KEK agreed between the own
// PrivateKeyInfo and the peer's SubjectPublicKeyInfo.
int AgreeAndWrap(PObject& self, const char* className, const char* method, const WrapSide& side,
                 const ByteString& ownKey, const ByteString& peerKey, int wrapAlg, const ByteString& ukm,
                 const ByteString& in, ByteString& out) {
  RSubjectPublicKeyInfo peer;
  if (peer.fromASN1Object(peerKey) != 0) {
    return self.SET_ERROR(className, method, "pubKeyInfo", 1, peer.getErrorMessage());
  }
  RAlgorithmIdentifier& peerAlgorithm = peer.getAlgorithm();
  const ByteString peerOid = peerAlgorithm.getAlgorithm();
  if (peerAlgorithm.getError() != 0) {
    return self.SET_ERROR(className, method, "pubKeyInfo", 2, peerAlgorithm.getErrorMessage());
  }
  // Diffie-Hellman keys pass here and are refused by the key selection of
  // the shared-secret step.
  if (peerOid != kEcPublicKeyOid && peerOid != env::kDhOid) {
    return self.SET_ERROR(className, method, "bsPubKeyAlgorithm", 3, ByteString(kOnlyAgreement));
  }
  ByteString z;
  if (side.agreeing.sharedKeyWithInfo(ownKey, peerKey, z) != 0) {
    return self.SET_ERROR(className, method, side.agreeingName, 4, side.agreeing.getErrorMessage());
  }
  const WrapAlgorithm* wrap = FindWrap(wrapAlg);
  if (wrap == nullptr) {
    return self.SET_ERROR(className, method, "nSymmetricAlg", 5, FormatText(side.algorithmText, wrapAlg));
  }

  RAlgorithmIdentifier keyInfo;
  if (keyInfo.setAlgorithm(wrap->oid, true) != 0 || keyInfo.setParameters(ByteString("\x05\x00", 2)) != 0) {
    return self.SET_ERROR(className, method, "keyInfo", 12, keyInfo.getErrorMessage());
  }
  RECC_CMS_SharedInfo sharedInfo;
  if (sharedInfo.setKeyInfo(keyInfo) != 0) {
    return self.SET_ERROR(className, method, "sharedInfo", 13, sharedInfo.getErrorMessage());
  }
  if (ukm.getLength() != 0) {
    if (ukm.getLength() != kUkmOctets) return self.SET_ERROR(className, method, "bsUKM", 14, ByteString(kUkmLength));
    sharedInfo.setEntityUInfo(ukm);
  }
  ByteString kekBits;
  trustline_base::AppendU32(kekBits, static_cast<uint32_t>(wrap->kekOctets) * 8);
  sharedInfo.setSuppPubInfo(kekBits);
  const ByteString& encoded = sharedInfo.toASN1Object();
  if (sharedInfo.getError() != 0) {
    return self.SET_ERROR(className, method, "sharedInfo", 15, sharedInfo.getErrorMessage());
  }
  const ByteString info = encoded;

  // ANSI X9.63 with SHA-1: K(i) = SHA-1(Z || i || SharedInfo) for i = 1,
  // 2, ..., joined and cut to the KEK's length.
  ByteString kek;
  for (uint32_t counter = 1; kek.getLength() < wrap->kekOctets; ++counter) {
    ByteString block = z;
    trustline_base::AppendU32(block, counter);
    block += info;
    ByteString digest;
    WQHash hash;
    if (hash.DigestData(ALGID_SHA1, block, digest, 1) != 0) {
      return self.SET_ERROR(className, method, "hash", 16, hash.getErrorMessage());
    }
    const int take = wrap->kekOctets - kek.getLength() < kSha1Octets ? wrap->kekOctets - kek.getLength() : kSha1Octets;
    kek += digest.subString(0, take);
  }

  PKEKAlgorithm kekAlgorithm;
  kekAlgorithm.setKEK(kek);
  const bool tripleDes = wrap->algId == ALGID_DES_EDE3;
  int wrapped;
  if (tripleDes) {
    wrapped = side.wrapping ? kekAlgorithm.wrapTripleDESKey(in, out) : kekAlgorithm.unwrapTripleDESKey(in, out);
  } else {
    wrapped = side.wrapping ? kekAlgorithm.wrapRC2Key(in, wrapAlg, out) : kekAlgorithm.unwrapRC2Key(in, wrapAlg, out);
  }
  if (wrapped != 0) {
    return self.SET_ERROR(className, method, "kekAlgorithm", tripleDes ? 17 : 18, kekAlgorithm.getErrorMessage());
  }
  return 0;
}

// The proof's codes differ between making and checking only by an offset:
// `first` is the code of a subject text that is not accepted, and the
// encodings, the hash and the MAC follow it.
int ProofMac(PObject& self, const char* className, const char* method, int first, const ByteString& zz,
             const ByteString& subjectText, RCertificate& recipient, const ByteString& data, ByteString& mac) {
  RRDNSequence subject;
  if (UDNSettings::Str2RDN(subjectText, subject, 1) != 0) {
    return self.SET_ERROR(className, method, "UDNSettings::Str2RDN()", first, ByteString(kStr2Rdn));
  }
  const ByteString& leadingDer = subject.toASN1Object();
  if (subject.getError() != 0) {
    return self.SET_ERROR(className, method, "subjectDN", first + 1, subject.getErrorMessage());
  }
  const ByteString leading = leadingDer;
  RRDNSequence& recipientName = recipient.getTBSCertificate().getSubject();
  const ByteString& trailingDer = recipientName.toASN1Object();
  if (recipientName.getError() != 0) {
    return self.SET_ERROR(className, method, "pIssuerDN", first + 2, recipientName.getErrorMessage());
  }
  const ByteString trailing = trailingDer;

  // RFC 2875: K = SHA-1(LeadingInfo || ZZ || TrailingInfo), the MAC is
  // HMAC-SHA1 under K over the data.
  ByteString block = leading + zz + trailing;
  ByteString key;
  WQHash hash;
  if (hash.DigestData(ALGID_SHA1, block, key, 1) != 0) {
    return self.SET_ERROR(className, method, "hash.DigestData()", first + 3, hash.getErrorMessage());
  }
  ByteString macInput = data;
  WQMac hmac;
  if (hmac.GenerateMAC(ALGID_HMAC_SHA1, key, macInput, mac) != 0) {
    return self.SET_ERROR(className, method, "mac.GenerateMAC()", first + 4, hmac.getErrorMessage());
  }
  return 0;
}

// The encoded SubjectPublicKeyInfo of a certificate; 0, `decodeCode` or
// `encodeCode`.
int CertificateKey(PObject& self, const char* className, const char* method, const ByteString& certificate,
                   RCertificate& cert, int decodeCode, int encodeCode, const char* encodeMember,
                   ByteString& publicKeyInfo) {
  if (cert.fromASN1Object(certificate) != 0) {
    return self.SET_ERROR(className, method, "cert", decodeCode, cert.getErrorMessage());
  }
  RSubjectPublicKeyInfo& info = cert.getTBSCertificate().getSubjectPublicKeyInfo();
  const ByteString& der = info.toASN1Object();
  if (info.getError() != 0) return self.SET_ERROR(className, method, encodeMember, encodeCode, info.getErrorMessage());
  publicKeyInfo = der;
  return 0;
}

}  // namespace

int PPublicKey::encrypt(const ByteString& publicKeyInfo, const ByteString& privateKeyInfo, int keyWrapAlg,
                        const ByteString& ukm, const ByteString& cek, ByteString& wrappedKey) {
  static const char kMethod[] = "encrypt";
  // The sender's key is not this object's: a fresh one agrees, and its
  // trace is handed on when it fails.
  PPrivateKey sender;
  const WrapSide side{true, sender, "privateKey", "nSymmetricAlg(%d) is not supported."};
  return AgreeAndWrap(*this, kPublicKeyClass, kMethod, side, privateKeyInfo, publicKeyInfo, keyWrapAlg, ukm, cek,
                      wrappedKey);
}

int PPublicKey::encryptWithCert(const ByteString& certificate, const ByteString& privateKeyInfo, int keyWrapAlg,
                                const ByteString& ukm, const ByteString& cek, ByteString& wrappedKey) {
  static const char kMethod[] = "encryptWithCert";
  // Only X.509 certificates carry a key agreement's recipient.
  RCertificate cert;
  ByteString publicKeyInfo;
  const int code =
      CertificateKey(*this, kPublicKeyClass, kMethod, certificate, cert, 1, 2, "pPublicKeyInfo", publicKeyInfo);
  if (code != 0) return code;
  if (encrypt(publicKeyInfo, privateKeyInfo, keyWrapAlg, ukm, cek, wrappedKey) != 0) {
    return SET_ERROR(kPublicKeyClass, kMethod, "this", 3, m_bsErrorMsg);
  }
  return 0;
}

int PPrivateKey::decrypt(const ByteString& privateKeyInfo, const ByteString& publicKeyInfo, int keyWrapAlg,
                         const ByteString& ukm, const ByteString& wrappedKey, ByteString& cek) {
  static const char kMethod[] = "decrypt";
  const WrapSide side{false, *this, "this", "nSymmetricAlgorithm(%d) is not supported."};
  return AgreeAndWrap(*this, kPrivateKeyClass, kMethod, side, privateKeyInfo, publicKeyInfo, keyWrapAlg, ukm,
                      wrappedKey, cek);
}

int PPrivateKey::genSignature(const ByteString& privateKeyInfo, const ByteString& recipientCert,
                              const ByteString& subjectName, const ByteString& data, ByteString& dhSigStatic) {
  static const char kMethod[] = "genSignature";
  RCertificate cert;
  ByteString recipientKey;
  int code = CertificateKey(*this, kPrivateKeyClass, kMethod, recipientCert, cert, 1, 3, "pSubjectPublicKeyInfo",
                            recipientKey);
  if (code != 0) return code;
  // ZZ is the shared secret's octets as they come (RFC 2875).
  ByteString zz;
  if (sharedKeyWithInfo(privateKeyInfo, recipientKey, zz) != 0) {
    return SET_ERROR(kPrivateKeyClass, kMethod, "this", 4, m_bsErrorMsg);
  }
  if (zz.getLength() == 0) return SET_ERROR(kPrivateKeyClass, kMethod, "asnSharedSecret", 5, ByteString(kEmptySecret));
  ByteString mac;
  if ((code = ProofMac(*this, kPrivateKeyClass, kMethod, 7, zz, subjectName, cert, data, mac)) != 0) return code;

  RTBSCertificate& tbs = cert.getTBSCertificate();
  RIssuerAndSerialNumber issuerAndSerial;
  if (issuerAndSerial.setIssuer(tbs.getIssuer()) != 0) {
    return SET_ERROR(kPrivateKeyClass, kMethod, "issuerAndSerial", 12, issuerAndSerial.getErrorMessage());
  }
  const ByteString serial = tbs.getSerialNumberByteString(false);
  if (tbs.getError() != 0) return SET_ERROR(kPrivateKeyClass, kMethod, "pTBSCert", 13, tbs.getErrorMessage());
  if (issuerAndSerial.setSerialNumber(serial) != 0) {
    return SET_ERROR(kPrivateKeyClass, kMethod, "pTBSCert", 13, issuerAndSerial.getErrorMessage());
  }
  RDHSigStatic proof;
  if (proof.setIssuerAndSerial(issuerAndSerial) != 0) {
    return SET_ERROR(kPrivateKeyClass, kMethod, "dhSigStatic", 14, proof.getErrorMessage());
  }
  if (proof.setHashValue(mac) != 0) {
    return SET_ERROR(kPrivateKeyClass, kMethod, "dhSigStatic", 15, proof.getErrorMessage());
  }
  const ByteString& der = proof.toASN1Object();
  if (proof.getError() != 0) return SET_ERROR(kPrivateKeyClass, kMethod, "dhSigStatic", 16, proof.getErrorMessage());
  dhSigStatic = der;
  return 0;
}

int PPublicKey::verifySignature(const ByteString& publicKeyInfo, const ByteString& subjectName,
                                const ByteString& privateKeyInfo, const ByteString& recipientCert,
                                const ByteString& data, const ByteString& dhSigStatic) {
  static const char kMethod[] = "verifySignature";
  RCertificate cert;
  if (cert.fromASN1Object(recipientCert) != 0) {
    return SET_ERROR(kPublicKeyClass, kMethod, "cert", 1, cert.getErrorMessage());
  }
  RDHSigStatic proof;
  if (proof.fromASN1Object(dhSigStatic) != 0) {
    return SET_ERROR(kPublicKeyClass, kMethod, "dhSigStatic", 2, proof.getErrorMessage());
  }

  RIssuerAndSerialNumber& named = proof.getIssuerAndSerial();
  RTBSCertificate& tbs = cert.getTBSCertificate();
  ByteString namedIssuer, certIssuer;
  if (UDNSettings::RDN2Str(named.getIssuer(), namedIssuer) != 0) {
    return SET_ERROR(kPublicKeyClass, kMethod, "UDNSettings::RDN2Str()", 3, ByteString(kRdn2Str));
  }
  if (UDNSettings::RDN2Str(tbs.getIssuer(), certIssuer) != 0) {
    return SET_ERROR(kPublicKeyClass, kMethod, "UDNSettings::RDN2Str()", 4, ByteString(kRdn2Str));
  }
  const ByteString namedSerial = named.getSerialNumber();
  if (named.getError() != 0) return SET_ERROR(kPublicKeyClass, kMethod, "pIssuerAndSerial", 5, named.getErrorMessage());
  const ByteString certSerial = tbs.getSerialNumberByteString(false);
  if (tbs.getError() != 0) return SET_ERROR(kPublicKeyClass, kMethod, "pTBSCert", 6, tbs.getErrorMessage());
  if (UDNSettings::CompareDN(namedIssuer, certIssuer) != 0 || namedSerial != certSerial) {
    ByteString text = ByteString("You input certificate such that IssuerDN = ") + namedIssuer + ", SerialNo = ";
    text += namedSerial.toHex();
    return SET_ERROR(kPublicKeyClass, kMethod, "Certificate", 7, text);
  }

  PPrivateKey recipient;
  ByteString zz;
  if (recipient.sharedKeyWithInfo(privateKeyInfo, publicKeyInfo, zz) != 0) {
    return SET_ERROR(kPublicKeyClass, kMethod, "this", 8, recipient.getErrorMessage());
  }
  if (zz.getLength() == 0) return SET_ERROR(kPublicKeyClass, kMethod, "asnSharedSecret", 9, ByteString(kEmptySecret));
  ByteString mac;
  const int code = ProofMac(*this, kPublicKeyClass, kMethod, 11, zz, subjectName, cert, data, mac);
  if (code != 0) return code;
  const ByteString hashValue = proof.getHashValue();
  if (proof.getError() != 0) return SET_ERROR(kPublicKeyClass, kMethod, "dhSigStatic", 16, proof.getErrorMessage());
  if (!SameOctets(hashValue, mac)) {
    return SET_ERROR(kPublicKeyClass, kMethod, "Signature", 17, ByteString(kWrongSignature));
  }
  return 0;
}
