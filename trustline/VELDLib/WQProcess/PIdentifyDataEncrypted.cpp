// The enciphered forms of the identity-verification data: the EncryptedVID
// structure and the EVID octets, both to a recipient certificate's RSA key
// with PKCS#1 v1.5.
#include "ByteCursor.h"
#include "KeySelection.h"
#include "PAlgorithmUtil.h"
#include "PCertUtil.h"
#include "PIdentifyDataUtil.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "RAlgorithmIdentifier.h"
#include "RCertificate.h"
#include "REncryptContent.h"
#include "REncryptedVID.h"
#include "RIssuerAndSerialNumber.h"
#include "RRSAPublicKey.h"
#include "RSubjectPublicKeyInfo.h"
#include "RVID.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQHash.h"

using key_selection::FormatText;
using key_selection::kRsaOid;

namespace {

constexpr char kClass[] = "PIdentifyDataUtil";
// Passed as the last argument of PPublicKey::encrypt, encryptWithCert and PPrivateKey::decrypt. 0
// selects PKCS#1 v1.5 padding rather than OAEP, so the making and opening sides must both pass it.
constexpr int kNoOaep = 0;
// The random number inside an EVID's plain text is exactly 20 octets. parseWEncryptedVID rejects
// fewer after the WVID with code 27 and more with code 28.
constexpr int kWRandomOctets = 20;
// Length of the SHA-1 key hash that follows identifier type 254 in an EVID.
constexpr int kSha1Octets = 20;

// EVID header values.
constexpr unsigned char kVersion0 = 0;
// Header octets: version 0, hash code 0 for SHA-1 and cipher code 0 for RSA. These are the only
// values makeWEncryptedVID writes and parseWEncryptedVID accepts.
constexpr unsigned char kSha1 = 0;
constexpr unsigned char kRsa = 0;
// The identifier-type octet after the header. The maker writes only kKeyHashSha. The parser
// accepts kNull and kKeyHashSha, answers 1, 2 and 255 with codes of their own, and answers any
// other value with code 18.
enum IdentifierType : unsigned char { kNull = 0, kText = 1, kBinary = 2, kKeyHashSha = 254, kX509Name = 255 };

// The texts callers see, word for word as they have always read them.
constexpr char kVersionNot0[] = "EncryptedVId version is not 0.";
constexpr char kRdn2Str[] = "Making DNString by RDNSequence is failed.";
constexpr char kIssuerDiffers[] = "Issuer Name and Subject Name is different.";
constexpr char kSerialDiffers[] = "SerialNumber is different.";
constexpr char kUnknownHashCode[] = "nHashAlg(%d) is unknown hash algorithm.";
constexpr char kOnlyRsa[] = "Only RSA algorithm supported.";
constexpr char kEvidEmpty[] = "The EVID data is empty.";
constexpr char kSerialTooLong[] = "The serial number is longer than 255 octets.";
constexpr char kEvidFormat[] = "The EVID format error.";
constexpr char kEvidVersion[] = "Only support version 0 EVID.";
constexpr char kEvidHash[] = "Only support SHA1 hash algorithm.";
constexpr char kEvidCipher[] = "Only support RSA encryption algorithm.";
constexpr char kTextType[] = "The text(IdentifierType) preparing.";
constexpr char kBinaryType[] = "The binary(IdentifierType) preparing.";
constexpr char kNameType[] = "The x509_name(IdentifierType) preparing.";
constexpr char kUnknownType[] = "Unknown identifier type.";
constexpr char kKeyHashDiffers[] = "Key hash value is different.";
constexpr char kEvidSerialDiffers[] = "The serial number is different.";
constexpr char kEvidTrailing[] = "encryptedVID data error.";
constexpr char kContentFormat[] = "The EncryptionContent format error.";
constexpr char kContentTrailing[] = "EncryptionContent data error.";

}  // namespace

// Hashes the certificate key's RSA modulus with SHA-1: the subjectPublicKey bits are decoded as an
// RSAPublicKey and only the modulus octets are digested. Errors take codes first to first+3 under
// the caller's method name, so makeWEncryptedVID reports 5 to 8 and checkKeyHash reports 12 to 15.
int PIdentifyDataUtil::modulusHash(const char* method, int first, RCertificate& cert, ByteString& digest) {
  RSubjectPublicKeyInfo& info = cert.getTBSCertificate().getSubjectPublicKeyInfo();
  const ByteString bits = info.getSubjectPublicKey();
  if (info.getError() != 0) return SET_ERROR(kClass, method, "pPubKeyInfo", first, info.getErrorMessage());
  RRSAPublicKey key;
  if (key.fromASN1Object(bits) != 0) return SET_ERROR(kClass, method, "rsaPubKey", first + 1, key.getErrorMessage());
  const ByteString modulus = key.getModulus();
  if (key.getError() != 0) return SET_ERROR(kClass, method, "rsaPubKey", first + 2, key.getErrorMessage());
  WQHash hash;
  if (hash.DigestData(ALGID_SHA1, modulus, digest, 1) != 0) {
    return SET_ERROR(kClass, method, "hash", first + 3, hash.getErrorMessage());
  }
  return 0;
}

// Builds the DER EncryptedVID: the hash algorithm, the certificate's key algorithm and an
// issuer-and-serial certID in the clear. These are followed by the enciphered EncryptContent,
// which holds the VID made by makeVID and randomNum itself. encryptedVID is written only when
// every step succeeds.
int PIdentifyDataUtil::makeEncryptedVID(const ByteString& certificate, const ByteString& randomNum,
                                        const ByteString& idn, int hashAlg, ByteString& encryptedVID) {
  static const char kMethod[] = "makeEncryptedVID";
  REncryptedVID record;
  RAlgorithmIdentifier hashAlgorithm;
  PAlgorithmUtil algUtil;
  // hashAlg is the library's algorithm code. The same code goes to makeVID below, so the header
  // and the VID name one hash.
  if (algUtil.makeAlgorithmID(hashAlg, hashAlgorithm) != 0) {
    return SET_ERROR(kClass, kMethod, "algUtil", 1, algUtil.getErrorMessage());
  }
  if (record.setVidHashAlg(hashAlgorithm) != 0) {
    return SET_ERROR(kClass, kMethod, "encryptedVID", 2, record.getErrorMessage());
  }

  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 4, cert.getErrorMessage());
  RTBSCertificate& tbs = cert.getTBSCertificate();
  RSubjectPublicKeyInfo& info = tbs.getSubjectPublicKeyInfo();
  // The encryption algorithm recorded is the certificate's own key algorithm, with its parameters
  // as stored.
  if (record.setVidEncAlg(info.getAlgorithm()) != 0) {
    return SET_ERROR(kClass, kMethod, "encryptedVID", 5, record.getErrorMessage());
  }
  // false is passed here as in every serial read in this file, so these octets match what
  // parseEncryptedVID later compares.
  const ByteString serial = tbs.getSerialNumberByteString(false);
  if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "pTBSCert", 6, tbs.getErrorMessage());
  RIssuerAndSerialNumber certId;
  if (certId.setIssuer(tbs.getIssuer()) != 0 || certId.setSerialNumber(serial) != 0) {
    return SET_ERROR(kClass, kMethod, "certID", 7, certId.getErrorMessage());
  }
  if (record.setCertID(certId) != 0) return SET_ERROR(kClass, kMethod, "encryptedVID", 8, record.getErrorMessage());

  ByteString vidDer;
  // makeVID's error text arrives in m_bsErrorMsg. Its checks, an empty IDN or a random number
  // shorter than 20 octets, surface here as code 10.
  if (makeVID(randomNum, idn, hashAlg, vidDer) != 0) return SET_ERROR(kClass, kMethod, "this", 10, m_bsErrorMsg);
  RVID vid;
  // The VID is decoded again so that it can be set into EncryptContent as a structure.
  if (vid.fromASN1Object(vidDer) != 0) return SET_ERROR(kClass, kMethod, "vid", 11, vid.getErrorMessage());
  REncryptContent content;
  if (content.setVid(vid) != 0) return SET_ERROR(kClass, kMethod, "encryptContent", 12, content.getErrorMessage());
  if (content.setRandomNum(randomNum) != 0) {
    return SET_ERROR(kClass, kMethod, "encryptContent", 13, content.getErrorMessage());
  }
  const ByteString& contentDer = content.toASN1Object();
  if (content.getError() != 0) return SET_ERROR(kClass, kMethod, "encryptContent", 14, content.getErrorMessage());
  const ByteString plain = contentDer;  // wiped when it goes

  // The whole SubjectPublicKeyInfo is re-encoded and copied out of the returned reference before
  // PPublicKey encrypts with it.
  const ByteString& keyDer = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "pPubKeyInfo", 15, info.getErrorMessage());
  const ByteString publicKeyInfo = keyDer;
  PPublicKey publicKey;
  ByteString enciphered;
  if (publicKey.encrypt(publicKeyInfo, plain, enciphered, kNoOaep) != 0) {
    return SET_ERROR(kClass, kMethod, "publicKey", 16, publicKey.getErrorMessage());
  }
  record.setEncryptedVID(enciphered);
  const ByteString& der = record.toASN1Object();
  if (record.getError() != 0) return SET_ERROR(kClass, kMethod, "encryptedVID", 17, record.getErrorMessage());
  encryptedVID = der;
  return 0;
}

// Checks an EncryptedVID against a certificate without decrypting it. The version must be 0, the
// issuer names are compared as RDN2Str texts through CompareDN, and the serial octets must match.
// On success only the enciphered octets are returned.
int PIdentifyDataUtil::parseEncryptedVID(const ByteString& encryptedVID, const ByteString& certificate,
                                         ByteString& enciphered) {
  static const char kMethod[] = "parseEncryptedVID";
  REncryptedVID record;
  if (record.fromASN1Object(encryptedVID) != 0) {
    return SET_ERROR(kClass, kMethod, "encryptedVID", 1, record.getErrorMessage());
  }
  if (record.getVersion() != 0) return SET_ERROR(kClass, kMethod, "encryptedVID", 2, kVersionNot0);
  RIssuerAndSerialNumber& certId = record.getCertID();
  ByteString namedIssuer, certIssuer;
  if (UDNSettings::RDN2Str(certId.getIssuer(), namedIssuer) != 0) {
    return SET_ERROR(kClass, kMethod, "UDNSettings::RDN2Str", 3, kRdn2Str);
  }
  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 4, cert.getErrorMessage());
  RTBSCertificate& tbs = cert.getTBSCertificate();
  if (UDNSettings::RDN2Str(tbs.getIssuer(), certIssuer) != 0) {
    return SET_ERROR(kClass, kMethod, "UDNSettings::RDN2Str", 5, kRdn2Str);
  }
  // Any non-zero result from CompareDN counts as different names and gives code 6.
  if (UDNSettings::CompareDN(namedIssuer, certIssuer) != 0) {
    return SET_ERROR(kClass, kMethod, "UDNSettings::RDN2Str", 6, kIssuerDiffers);
  }
  const ByteString namedSerial = certId.getSerialNumber();
  if (certId.getError() != 0) return SET_ERROR(kClass, kMethod, "pCertID", 7, certId.getErrorMessage());
  const ByteString certSerial = tbs.getSerialNumberByteString(false);
  if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "pTBSCert", 8, tbs.getErrorMessage());
  // The serials are compared as octet strings, so the same number in a different encoding counts
  // as different.
  if (namedSerial != certSerial) return SET_ERROR(kClass, kMethod, "bsSerialNum", 9, kSerialDiffers);
  enciphered = record.getEncryptedVID();
  return 0;
}

// Opens an EncryptedVID fully: the certificate check above, then RSA decryption with the private
// key info, then parseEncryptContent. The VID is returned as read, and nothing here compares it
// with an IDN. Inner errors are reported as code 1 or 3, with the inner message kept.
int PIdentifyDataUtil::parseEncryptedVID(const ByteString& encryptedVID, const ByteString& certificate,
                                         const ByteString& privateKeyInfo, ByteString& vid, ByteString& randomNum) {
  static const char kMethod[] = "parseEncryptedVID";
  ByteString enciphered;
  if (parseEncryptedVID(encryptedVID, certificate, enciphered) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 1, m_bsErrorMsg);
  }
  PPrivateKey privateKey;
  ByteString plain;
  if (privateKey.decrypt(privateKeyInfo, enciphered, plain, kNoOaep) != 0) {
    return SET_ERROR(kClass, kMethod, "privateKey", 2, privateKey.getErrorMessage());
  }
  if (parseEncryptContent(plain, vid, randomNum) != 0) return SET_ERROR(kClass, kMethod, "this", 3, m_bsErrorMsg);
  return 0;
}

// Decodes the deciphered EncryptContent and returns the VID re-encoded as DER, together with the
// random number. Both are held in locals first, so vid and randomNum change only when both reads
// succeed.
int PIdentifyDataUtil::parseEncryptContent(const ByteString& encryptContent, ByteString& vid, ByteString& randomNum) {
  static const char kMethod[] = "parseEncryptContent";
  REncryptContent content;
  if (content.fromASN1Object(encryptContent) != 0) {
    return SET_ERROR(kClass, kMethod, "encryptContent", 1, content.getErrorMessage());
  }
  RVID& record = content.getVid();
  const ByteString& vidDer = record.toASN1Object();
  if (record.getError() != 0) return SET_ERROR(kClass, kMethod, "pVid", 2, record.getErrorMessage());
  const ByteString found = vidDer;
  const ByteString random = content.getRandomNum();
  if (content.getError() != 0) return SET_ERROR(kClass, kMethod, "encryptContent", 3, content.getErrorMessage());
  vid = found;
  randomNum = random;
  return 0;
}

// Builds an EVID from the version, hash code, cipher code and identifier type 254, followed by the
// 20-octet SHA-1 of the modulus and one serial-length octet. Then come the serial, a 16-bit length
// and the RSA cipher text of the WVID followed by randomNum. For a 3-octet serial and a 256-octet
// cipher text that gives 4 + 20 + 1 + 3 + 2 + 256 = 286 octets.
int PIdentifyDataUtil::makeWEncryptedVID(const ByteString& certificate, const ByteString& randomNum,
                                         const ByteString& idn, int hashCode, ByteString& evid) {
  static const char kMethod[] = "makeWEncryptedVID";
  // Only hash code 0 is accepted; any other value, say 1, fails with code 1 and the number in the
  // text.
  if (hashCode != kSha1) return SET_ERROR(kClass, kMethod, "nHashAlg", 1, FormatText(kUnknownHashCode, hashCode));
  ByteString out;
  out += static_cast<char>(kVersion0);
  out += static_cast<char>(kSha1);

  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 2, cert.getErrorMessage());
  RTBSCertificate& tbs = cert.getTBSCertificate();
  RAlgorithmIdentifier& algorithm = tbs.getSubjectPublicKeyInfo().getAlgorithm();
  const ByteString oid = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) return SET_ERROR(kClass, kMethod, "pEncAlg", 3, algorithm.getErrorMessage());
  // The key must be RSA by its algorithm OID. out already holds two octets at this point but is
  // dropped on failure.
  if (oid != kRsaOid) return SET_ERROR(kClass, kMethod, "bsEncAlg", 4, kOnlyRsa);
  out += static_cast<char>(kRsa);

  ByteString keyHash;
  int code = modulusHash(kMethod, 5, cert, keyHash);
  if (code != 0) return code;
  const ByteString serial = tbs.getSerialNumberByteString(false);
  if (tbs.getError() != 0) return SET_ERROR(kClass, kMethod, "pTBSCert", 9, tbs.getErrorMessage());
  // Its length goes into one octet: a longer serial would make an EVID no
  // reader can take apart.
  if (serial.getLength() > 0xff) return SET_ERROR(kClass, kMethod, "pTBSCert", 9, kSerialTooLong);
  out += static_cast<char>(kKeyHashSha);
  out += keyHash;
  out += static_cast<char>(serial.getLength());
  out += serial;

  ByteString wvid;
  // makeWVID requires exactly 20 random octets and a non-empty IDN. Its failures come back as code
  // 11, so randomNum here must be 20 octets long.
  if (makeWVID(randomNum, idn, kSha1, wvid) != 0) return SET_ERROR(kClass, kMethod, "this", 11, m_bsErrorMsg);
  const ByteString plain = wvid + randomNum;  // wiped when it goes
  PPublicKey publicKey;
  ByteString enciphered;
  // encryptWithCert takes the key from the whole certificate, while makeEncryptedVID passes the
  // SubjectPublicKeyInfo.
  if (publicKey.encryptWithCert(certificate, plain, enciphered, kNoOaep) != 0) {
    return SET_ERROR(kClass, kMethod, "pubKey", 12, publicKey.getErrorMessage());
  }
  // Two length octets precede the cipher text; parseWEncryptedVID reads them with takeU16.
  trustline_base::AppendU16(out, static_cast<uint16_t>(enciphered.getLength()));
  out += enciphered;
  evid = out;
  return 0;
}

// Reads an EVID field by field through a ByteCursor, where each take or skip that runs out of data
// fails with kEvidFormat. It checks the identifier and serial against the certificate, decrypts,
// and splits the plain text into the WVID and the 20 random octets. wvid is written before the
// random-length checks, so it can change even when code 27 or 28 follows.
int PIdentifyDataUtil::parseWEncryptedVID(const ByteString& evid, const ByteString& certificate,
                                          const ByteString& privateKeyInfo, ByteString& wvid, ByteString& randomNum) {
  static const char kMethod[] = "parseWEncryptedVID";
  trustline_base::ByteCursor in(evid);
  uint8_t version = 0, hashId = 0, cipherId = 0, type = 0;
  // Empty input fails at the first octet with kEvidEmpty; truncated input fails later with
  // kEvidFormat.
  if (!in.takeByte(&version)) return SET_ERROR(kClass, kMethod, "nRemainLen", 1, kEvidEmpty);
  if (version != kVersion0) return SET_ERROR(kClass, kMethod, "ucVersion", 2, kEvidVersion);
  if (!in.takeByte(&hashId)) return SET_ERROR(kClass, kMethod, "nRemainLen", 3, kEvidFormat);
  if (hashId != kSha1) return SET_ERROR(kClass, kMethod, "ucVersion", 4, kEvidHash);
  if (!in.takeByte(&cipherId)) return SET_ERROR(kClass, kMethod, "nRemainLen", 5, kEvidFormat);
  if (cipherId != kRsa) return SET_ERROR(kClass, kMethod, "ucVersion", 6, kEvidCipher);
  if (!in.takeByte(&type)) return SET_ERROR(kClass, kMethod, "nRemainLen", 7, kEvidFormat);

  RCertificate cert;
  // The certificate is decoded before the identifier type is read, so a bad certificate fails with
  // code 8 even for types that would be refused.
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, kMethod, "cert", 8, cert.getErrorMessage());
  switch (type) {
    // Type 0 carries no identifier: no key check is made, and the serial-length octet follows at
    // once.
    case kNull:
      break;
    case kText:
      return SET_ERROR(kClass, kMethod, "IdentifierType", 9, kTextType);
    case kBinary:
      return SET_ERROR(kClass, kMethod, "IdentifierType", 10, kBinaryType);
    case kX509Name:
      return SET_ERROR(kClass, kMethod, "IdentifierType", 17, kNameType);
    case kKeyHashSha: {
      // The cursor only keeps the bounds; the 20 key-hash octets are cut from evid by this
      // position.
      const int at = static_cast<int>(in.position());
      if (!in.skip(kSha1Octets)) return SET_ERROR(kClass, kMethod, "nRemainLen", 11, kEvidFormat);
      if (const int code = checkKeyHash(evid.subString(at, kSha1Octets), cert, certificate)) return code;
      break;
    }
    default:
      return SET_ERROR(kClass, kMethod, "IdentifierType", 18, kUnknownType);
  }

  uint8_t serialLength = 0;
  if (!in.takeByte(&serialLength)) return SET_ERROR(kClass, kMethod, "nRemainLen", 19, kEvidFormat);
  const int serialAt = static_cast<int>(in.position());
  if (!in.skip(serialLength)) return SET_ERROR(kClass, kMethod, "nRemainLen", 20, kEvidFormat);
  RTBSCertificate& tbs = cert.getTBSCertificate();
  const ByteString certSerial = tbs.getSerialNumberByteString(false);
  // A failed serial read from the certificate also gives code 21.
  if (tbs.getError() != 0 || evid.subString(serialAt, serialLength) != certSerial) {
    return SET_ERROR(kClass, kMethod, "bsSerialNum", 21, kEvidSerialDiffers);
  }
  uint16_t cipherLength = 0;
  if (!in.takeU16(&cipherLength)) return SET_ERROR(kClass, kMethod, "nRemainLen", 22, kEvidFormat);
  const int cipherAt = static_cast<int>(in.position());
  if (!in.skip(cipherLength)) return SET_ERROR(kClass, kMethod, "nRemainLen", 23, kEvidFormat);

  PPrivateKey privateKey;
  ByteString plain;  // wiped when it goes
  // Only the cipherLength octets named by the length field are decrypted.
  if (privateKey.decrypt(privateKeyInfo, evid.subString(cipherAt, cipherLength), plain, kNoOaep) != 0) {
    return SET_ERROR(kClass, kMethod, "priKey", 24, privateKey.getErrorMessage());
  }
  // Octets after the enciphered part are reported only once it opened.
  if (!in.empty()) return SET_ERROR(kClass, kMethod, "bsEncryptedVID", 25, kEvidTrailing);

  const int length = plain.getLength();
  // The plain text must hold the WVID's two header octets plus as many digest octets as its second
  // octet states. For example, a 22-octet WVID (code 0, length 20, digest) plus 20 random octets
  // makes 42 octets, and 42 − 22 = 20 passes both checks below.
  if (length < 2 || length < plain.getBytes()[1] + 2) {
    return SET_ERROR(kClass, kMethod, "nRemainLen", 26, kContentFormat);
  }
  const int wvidLength = plain.getBytes()[1] + 2;
  wvid = plain.subString(0, wvidLength);
  if (length - wvidLength < kWRandomOctets) return SET_ERROR(kClass, kMethod, "nRemainLen", 27, kContentFormat);
  randomNum = plain.subString(wvidLength, kWRandomOctets);
  if (length - wvidLength > kWRandomOctets) return SET_ERROR(kClass, kMethod, "bsEncryptedVID", 28, kContentTrailing);
  return 0;
}

// Checks the 20 key-hash octets of an EVID, first against the SHA-1 of the RSA modulus (codes 12
// to 15 under parseWEncryptedVID). It then tries the SHA-1 of the whole SubjectPublicKeyInfo taken
// through PCertUtil, which parses the DER certificate anew. Every failure of this second try, a
// mismatch included, is code 16.
int PIdentifyDataUtil::checkKeyHash(const ByteString& named, RCertificate& cert, const ByteString& certificate) {
  static const char kMethod[] = "parseWEncryptedVID";
  ByteString keyHash;
  const int code = modulusHash(kMethod, 12, cert, keyHash);
  if (code != 0) return code;
  if (keyHash == named) return 0;
  // Some makers hash the whole SubjectPublicKeyInfo instead.
  PCertUtil certUtil;
  if (certUtil.parseCertificate(certificate) != 0) {
    return SET_ERROR(kClass, kMethod, "bsKeyHash", 16, certUtil.getErrorMessage());
  }
  const ByteString publicKeyInfo = certUtil.getSubjectPublicKeyInfo();
  if (certUtil.getError() != 0) return SET_ERROR(kClass, kMethod, "bsKeyHash", 16, certUtil.getErrorMessage());
  WQHash hash;
  if (hash.DigestData(ALGID_SHA1, publicKeyInfo, keyHash, 1) != 0) {
    return SET_ERROR(kClass, kMethod, "bsKeyHash", 16, hash.getErrorMessage());
  }
  if (keyHash != named) return SET_ERROR(kClass, kMethod, "bsKeyHash", 16, kKeyHashDiffers);
  return 0;
}
