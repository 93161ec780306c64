/*
 * Reads a binary WTLS certificate field by field from a caller's buffer, checks each field as it
 * goes and keeps the values in members. It then hands the key out as DER or in WTLS form, and
 * verifies the signature with an issuer's key. parseWTLSCertificate has to run first, since
 * getPublicKeyInfo, checkSignature and the getters only use the members it fills. Reading starts
 * at m_nIndex, and a successful parse leaves that at the certificate's end, so reset() must come
 * between two certificates. The curve table links a WTLS parameter index to the key-pair code,
 * OID, signature AlgID and scalar width that the key export and the verification both use.
 */
#include "WCertUtil.h"

#include "ASN1BitString.h"
#include "ASN1ObjectIdentifier.h"
#include "KeySelection.h"
#include "PGenKeyPair.h"
#include "RECDSA_Sig_Value.h"
#include "RRSAPublicKey.h"
#include "RSubjectPublicKeyInfo.h"
#include "WQAlgID.h"
#include "WQSign.h"
#include "internal/ByteCursor.h"

namespace {

using trustline_base::ByteCursor;

constexpr const char kClass[] = "WCertUtil";

// The texts callers see, typos as they know them.
const char kInputError[] = "Input Data Error.";
const char kVersionInvalid[] = "value = %d is invalid";
const char kUnknownSignAlg[] = "m_eSignAlg(%d) is unknown signature algorithm.";
const char kNullDef[] = "WGenCert_IDENTIFIER_TYPE_NULL_DEF is not supported.";
const char kBinary[] = "WGenCert_IDENTIFIER_TYPE_BINARY is not supported.";
const char kKeyHash[] = "WGenCert_IDENTIFIER_TYPE_KEY_HASH_SHA is not supported.";
const char kX509Name[] = "WGenCert_IDENTIFIER_TYPE_X509_NAME is not supported.";
const char kIssuerUnknown[] = "m_eIssuer(%d) is unknown identifier type.";
const char kSubjectUnknown[] = "m_eSubject(%d) is unknown idendifier type.";
const char kIssuerTooLarge[] = "Issuer Length Value = %d is too large";
const char kSubjectTooLarge[] = "Subject Length Value = %d is too large";
const char kValidity[] = "m_nBefore(%lld) >= m_nAfter(%lld)";
const char kUnknownPublicType[] = "m_ePublicType(%d) is unknown idendifier type.";
const char kUnknownParameterIndex[] = "m_nParameterIndex(%d) is unknown ParameterIndex";
const char kEccExplicit[] = "m_ePublicType(%d) m_nParameterIndex(%d) is not supported.";
const char kRsaParameterSet[] = "WTLS RSA Parameter set Length must zero(%0x %0x)";
const char kExponentTooLarge[] = "Exponent Length Value = %d is too large";
const char kModulusTooLarge[] = "Modulus Length Value = %d is too large";
const char kPointTooLarge[] = "ECC Public Key Length Value = %d is too large";
const char kSignatureTooLarge[] = "Signature Length Value = %d is too large";
const char kTrailing[] = "Input Data error.";
const char kModulusLength[] = "Unsupported RSA Pubkey's modulus length(%d).";
const char kParameterInvalid[] = "m_nParameterIndex(%d) is invalid";
const char kSignatureLength[] = "Signature length error.";
const char kUnsupportedKey[] = "Unsupported public key.";
const char kBadSignature[] = "Signature verification failed.";

// The WTLS curves by parameter index: the key-pair number of their
// SubjectPublicKeyInfo, their OID, their ECDSA-with-SHA-1 AlgID and the
// octets of r and s in a bare signature.
struct Curve {
  int index;
  int keyPairAlgo;
  const char* oid;
  int signAlgId;
  // A bare signature is split into r and s only when it is exactly twice this long, e.g. 40 octets
  // for secp160r1's 20.
  int scalarOctets;
};
constexpr Curve kCurves[] = {
    {3, KEYPAIR_ECDSA_SECT163K1, "1 3 132 0 1", ALGID_ECDSA_SHA1_SECT163K1, 21},
    {5, KEYPAIR_ECDSA_C2PNB163V1, "1 2 840 10045 3 0 1", ALGID_ECDSA_SHA1_C2PNB163V1, 21},
    {7, KEYPAIR_ECDSA_SECP160R1, "1 3 132 0 8", ALGID_ECDSA_SHA1_SECP160R1, 20},
};

// A linear scan of kCurves that returns nullptr for any index not listed, such as 0 or 4; each
// caller turns that into its own error code.
const Curve* curveByIndex(int index) {
  for (const Curve& c : kCurves) {
    if (c.index == index) return &c;
  }
  return nullptr;
}

// An identifier type other than text: its code (issuer codes; the subject's
// are 7 higher) and text.
int identifierFailure(int type, const char** message) {
  // The code returned is the issuer's and the caller adds 7 for the subject, so type 0 gives 4 for
  // an issuer and 11 for a subject. Unknown types get no fixed text (nullptr) and code 9, and the
  // caller formats the type number into its own message.
  switch (type) {
    case 0:
      *message = kNullDef;
      return 4;
    case 2:
      *message = kBinary;
      return 6;
    case 254:
      *message = kKeyHash;
      return 7;
    case 255:
      *message = kX509Name;
      return 8;
    default:
      *message = nullptr;
      return 9;
  }
}

}  // namespace

WCertUtil::WCertUtil()
    : m_nIndex(0),
      m_nCertLen(0),
      m_pCertData(nullptr),
      m_nVersion(0),
      m_eSignAlg(0),
      m_eIssuer(0),
      m_nBefore(0),
      m_nAfter(0),
      m_eSubject(0),
      m_ePublicType(0),
      m_nParameterIndex(0) {}

WCertUtil::~WCertUtil() = default;

// Clears only the read position, length, buffer pointer, version and parameter index; the other
// fields keep the last certificate's values until a parse overwrites them. Zeroing m_nIndex is
// what lets the next parse start at the first byte.
int WCertUtil::reset() {
  m_nIndex = 0;
  m_nCertLen = 0;
  m_pCertData = nullptr;
  m_nVersion = 0;
  m_nParameterIndex = 0;
  return 0;
}

// The fields come in this order: version, signature algorithm, issuer identifier, two 32-bit
// validity times, subject identifier, key type, parameter index (plus two zero octets for RSA
// index 255), the key, a 16-bit signature length and the signature, with nothing after it. The
// first failing check returns, and the fields read before it stay in their members.
int WCertUtil::parseWTLSCertificate(const ByteString& certificate) {
  static const char kMethod[] = "parseWTLSCertificate";
  ByteString text;
  ByteCursor cursor;
  bool reading = false;
  // Each failure: its code and member label, the text formatted before;
  // the read position stays where the failing field began or ended.
  auto fail = [&](const char* member, int code) {
    SET_ERROR(kClass, kMethod, member, code, text.getString());
    // During the length check the cursor is not yet set up, so m_nIndex is left alone; after that
    // it records the cursor position at the failure.
    if (reading) m_nIndex = static_cast<int>(cursor.position());
    // The caller's buffer is only referenced during this call, so the pointer is dropped on every
    // exit.
    m_pCertData = nullptr;
    return code;
  };
  const int length = certificate.getLength();
  // An empty certificate or one over kMaxCertificateLength fails with 1, e.g. one of 1501 bytes.
  if (length <= 0 || length > kMaxCertificateLength) {
    text = kInputError;
    return fail("bsWTLSCert", 1);
  }
  m_pCertData = certificate.getBytes();
  m_nCertLen = length;
  // A certificate that ends inside a fixed-size field, or a read position
  // already past the end, has bytes missing where the layout needs them.
  auto cut = [&]() {
    text = kTrailing;
    return fail("m_nIndex != m_nCertLen", 26);
  };
  cursor = ByteCursor(m_pCertData, static_cast<size_t>(length));
  // Reading starts m_nIndex bytes in, and a negative or past-the-end index ends as 26. A
  // successful parse leaves m_nIndex at the old certificate's length, which is why reset() must
  // come first.
  if (m_nIndex < 0 || !cursor.skip(static_cast<size_t>(m_nIndex))) return cut();
  reading = true;
  uint8_t byte = 0;
  uint16_t word = 0;
  uint32_t seconds = 0;

  if (!cursor.takeByte(&byte)) return cut();
  m_nVersion = byte;
  // Only version 1 passes; any other byte gives 2 with its value in the text.
  if (m_nVersion != 1) {
    text.format(kVersionInvalid, m_nVersion);
    return fail("m_nVersion", 2);
  }
  if (!cursor.takeByte(&byte)) return cut();
  m_eSignAlg = byte;
  if (m_eSignAlg != kSignEcdsaSha && m_eSignAlg != kSignRsaSha) {
    text.format(kUnknownSignAlg, m_eSignAlg);
    return fail("m_eSignAlg", 3);
  }

  // An identifier (issuer: codes 4 to 9; subject: 11 to 16): type, two
  // octets of character set, a length and the name.
  auto identifier = [&](int& type, ByteString& name, bool issuer) {
    if (!cursor.takeByte(&byte)) return cut();
    type = byte;
    const char* label = issuer ? "m_eIssuer" : "m_eSubject";
    const int shift = issuer ? 0 : 7;
    if (type != kIdentifierText) {
      const char* message = nullptr;
      const int code = identifierFailure(type, &message);
      if (message != nullptr) {
        text = message;
      } else {
        text.format(issuer ? kIssuerUnknown : kSubjectUnknown, type);
      }
      return fail(label, code + shift);
    }
    // The two character-set octets are skipped unchecked, and the name length is one octet, so a
    // name holds at most 255 bytes.
    if (!cursor.skip(2) || !cursor.takeByte(&byte)) return cut();
    // The name must leave at least one byte after it because more fields follow: with 10 bytes
    // left, a length of 10 fails (5 for the issuer, 12 for the subject) and 9 passes.
    if (byte >= cursor.remaining()) {
      text.format(issuer ? kIssuerTooLarge : kSubjectTooLarge, byte);
      return fail("nLen", 5 + shift);
    }
    cursor.takeBytes(byte, &name);
    return 0;
  };
  if (int code = identifier(m_eIssuer, m_bsIssuer, true)) return code;

  if (!cursor.takeU32(&seconds)) return cut();
  // The times are unsigned 32-bit seconds widened to int64_t, so values of 2^31 and above stay
  // positive.
  m_nBefore = seconds;
  if (!cursor.takeU32(&seconds)) return cut();
  m_nAfter = seconds;
  // Equal times fail too: before 1000 and after 1000 gives 10.
  if (m_nBefore >= m_nAfter) {
    text.format(kValidity, static_cast<long long>(m_nBefore), static_cast<long long>(m_nAfter));
    return fail("Validity", 10);
  }
  if (int code = identifier(m_eSubject, m_bsSubject, false)) return code;

  if (!cursor.takeByte(&byte)) return cut();
  m_ePublicType = byte;
  if (m_ePublicType != kKeyRsa && m_ePublicType != kKeyEcdh && m_ePublicType != kKeyEcdsa) {
    text.format(kUnknownPublicType, m_ePublicType);
    return fail("m_ePublicType", 17);
  }
  if (!cursor.takeByte(&byte)) return cut();
  m_nParameterIndex = byte;
  const bool rsa = m_ePublicType == kKeyRsa;
  // An index of 0 is accepted only with an RSA key; for ECDH or ECDSA it fails with 18.
  if (m_nParameterIndex == 0 && !rsa) {
    text.format(kUnknownParameterIndex, m_nParameterIndex);
    return fail("m_nParameterIndex", 18);
  }
  // Index 255 fails with 19 for EC keys. For RSA it must be followed by the two-octet parameter
  // length 0x00 0x00, otherwise it fails with 20.
  if (m_nParameterIndex == 255) {
    if (!rsa) {
      text.format(kEccExplicit, m_ePublicType, m_nParameterIndex);
      return fail("m_nParameterIndex", 19);
    }
    uint8_t high = 0, low = 0;
    if (!cursor.takeByte(&high) || !cursor.takeByte(&low)) return cut();
    if (high != 0 || low != 0) {
      text.format(kRsaParameterSet, high, low);
      return fail("m_nParameterIndex", 20);
    }
  } else if (m_nParameterIndex != 0 && curveByIndex(m_nParameterIndex) == nullptr) {
    text.format(kUnknownParameterIndex, m_nParameterIndex);
    return fail("m_nParameterIndex", 21);
  }

  if (rsa) {
    // RSA key layout: a 16-bit exponent length, the exponent, a 16-bit modulus length, the
    // modulus. A modulus that takes every remaining byte passes this check and then ends as 26
    // when the signature length cannot be read.
    if (!cursor.takeU16(&word)) return cut();
    if (word >= cursor.remaining()) {
      text.format(kExponentTooLarge, word);
      return fail("nLen", 22);
    }
    cursor.takeBytes(word, &m_bsExponent);
    if (!cursor.takeU16(&word)) return cut();
    if (word > cursor.remaining()) {
      text.format(kModulusTooLarge, word);
      return fail("nLen", 23);
    }
    cursor.takeBytes(word, &m_bsModulus);
  } else {
    // EC key layout: a one-octet length and the point, which is kept in m_bsExponent; m_bsModulus
    // is emptied so an earlier RSA modulus cannot linger.
    if (!cursor.takeByte(&byte)) return cut();
    if (byte >= cursor.remaining()) {
      text.format(kPointTooLarge, byte);
      return fail("nLen", 24);
    }
    cursor.takeBytes(byte, &m_bsExponent);
    m_bsModulus.clear();
  }

  if (!cursor.takeU16(&word)) return cut();
  // The signature may take every remaining byte; any byte after it fails the trailing check with
  // 26.
  if (word > cursor.remaining()) {
    text.format(kSignatureTooLarge, word);
    return fail("nLen", 25);
  }
  cursor.takeBytes(word, &m_bsSignature);
  m_nIndex = static_cast<int>(cursor.position());
  if (!cursor.empty()) {
    text = kTrailing;
    return fail("m_nIndex != m_nCertLen", 26);
  }
  // The signed part is everything before the 2-octet signature length: a 300-byte certificate with
  // a 128-byte signature gives its first 170 bytes.
  m_bsTBSCert.setData(m_pCertData, length - m_bsSignature.getLength() - 2);
  m_pCertData = nullptr;
  return 0;
}

// A nonzero flag gives the WTLS key form; flag 0 gives a DER SubjectPublicKeyInfo built through
// PGenKeyPair. Both depend on a prior parse.
int WCertUtil::getPublicKeyInfo(ByteString& out, int flag) {
  static const char kMethod[] = "getPublicKeyInfo";
  ByteString text;
  if (m_ePublicType == kKeyRsa) {
    if (flag != 0) {
      ByteString key;
      // WTLS RSA form: type 2, index 0xFF, a zero parameter length, then the exponent and the
      // modulus, each with a 16-bit length; 0xFF is written whatever index was read.
      trustline_base::AppendByte(key, kKeyRsa);
      trustline_base::AppendByte(key, 0xFF);
      trustline_base::AppendU16(key, 0);
      trustline_base::AppendU16(key, static_cast<uint16_t>(m_bsExponent.getLength()));
      key += m_bsExponent;
      trustline_base::AppendU16(key, static_cast<uint16_t>(m_bsModulus.getLength()));
      key += m_bsModulus;
      out = key;
      return 0;
    }
    RRSAPublicKey rsaKey;
    rsaKey.setModulus(m_bsModulus);
    rsaKey.setPublicExponent(m_bsExponent);
    const ByteString der = rsaKey.toASN1Object();
    if (rsaKey.getError() != 0) {
      SET_ERROR(kClass, kMethod, "RRSAPublicKey", 1, rsaKey.getErrorMessage().getString());
      return 1;
    }
    int algo = 0;
    // The key-pair code follows from the modulus octets: 64, 128 and 256 give 512, 1024 and 2048
    // bits; a 96-octet modulus fails with 2.
    switch (m_bsModulus.getLength()) {
      case 64:
        algo = KEYPAIR_RSA512;
        break;
      case 128:
        algo = KEYPAIR_RSA1024;
        break;
      case 256:
        algo = KEYPAIR_RSA2048;
        break;
      default:
        text.format(kModulusLength, m_bsModulus.getLength());
        SET_ERROR(kClass, kMethod, "nKeyLen", 2, text.getString());
        return 2;
    }
    PGenKeyPair wrap;
    if (wrap.makePublicKeyInfoWithGeneratedKey(algo, der, out) != 0) {
      SET_ERROR(kClass, kMethod, "genKeyPair", 3, wrap.getErrorMessage().getString());
      return 3;
    }
    return 0;
  }
  // A key type other than RSA, ECDH or ECDSA returns 0 and leaves out as it was.
  if (m_ePublicType != kKeyEcdh && m_ePublicType != kKeyEcdsa) return 0;
  const Curve* curve = curveByIndex(m_nParameterIndex);
  if (flag != 0) {
    if (curve == nullptr) {
      text.format(kParameterInvalid, m_nParameterIndex);
      SET_ERROR(kClass, kMethod, "m_nParameterIndex", 5, text.getString());
      return 5;
    }
    ByteString key;
    // WTLS EC form: type byte kKeyEcdh for both EC types, the index, a one-octet point length and
    // the point.
    trustline_base::AppendByte(key, kKeyEcdh);
    trustline_base::AppendByte(key, static_cast<uint8_t>(m_nParameterIndex));
    trustline_base::AppendByte(key, static_cast<uint8_t>(m_bsExponent.getLength()));
    key += m_bsExponent;
    out = key;
    return 0;
  }
  ASN1BitString point;
  // The point is wrapped as a BIT STRING with 0 unused bits before the curve is checked, so a bad
  // point fails with 3 or 4 before an unknown index fails with 5.
  if (point.setBitString(m_bsExponent, 0) != 0) {
    SET_ERROR(kClass, kMethod, "asnBitStr", 3, point.getErrorMessage().getString());
    return 3;
  }
  const ByteString der = point.toASN1Object();
  if (point.getError() != 0) {
    SET_ERROR(kClass, kMethod, "asnBitStr", 4, point.getErrorMessage().getString());
    return 4;
  }
  if (curve == nullptr) {
    text.format(kParameterInvalid, m_nParameterIndex);
    SET_ERROR(kClass, kMethod, "m_nParameterIndex", 5, text.getString());
    return 5;
  }
  PGenKeyPair wrap;
  if (wrap.makePublicKeyInfoWithGeneratedKey(curve->keyPairAlgo, der, out) != 0) {
    SET_ERROR(kClass, kMethod, "genKeyPair", 6, wrap.getErrorMessage().getString());
    return 6;
  }
  return 0;
}

// The crypto layer's verifier on the key blob the issuer's
// SubjectPublicKeyInfo holds: an RSA key by its size, an EC key by its
// named curve; a bare r and s is written as the DER value it verifies.
int WCertUtil::checkSignature(const ByteString& issuerPublicKeyInfo) {
  static const char kMethod[] = "checkSignature";
  auto fail = [&](const char* detail) {
    SET_ERROR(kClass, kMethod, "publicKey", 1, detail);
    return 1;
  };
  // An empty signature fails before the issuer's key is read at all.
  if (m_bsSignature.getLength() == 0) return fail(kSignatureLength);
  RSubjectPublicKeyInfo info;
  if (info.fromASN1Object(issuerPublicKeyInfo) != 0) return fail(info.getErrorMessage().getString());
  const ByteString algorithm = info.getAlgorithm().getAlgorithm();
  const ByteString keyBits = info.getSubjectPublicKey();
  // Failures of the two getters above surface through info's error state, checked once here.
  if (info.getError() != 0) return fail(info.getErrorMessage().getString());
  int algId = 0;
  ByteString keyBlob;
  ByteString signature = m_bsSignature;
  if (algorithm == "1 2 840 113549 1 1 1") {
    RRSAPublicKey rsaKey;
    if (rsaKey.fromASN1Object(keyBits) != 0) return fail(rsaKey.getErrorMessage().getString());
    const int bits = rsaKey.getKeyLength();
    // Only 512-, 1024- and 2048-bit keys get an AlgID; any other size leaves 0 and fails as
    // unsupported below. The key blob is the RSAPublicKey DER taken from the BIT STRING.
    algId = bits == 512 ? ALGID_RSA512_SHA1 : bits == 1024 ? ALGID_RSA1024_SHA1 : bits == 2048 ? ALGID_RSA2048_SHA1 : 0;
    keyBlob = keyBits;
  } else if (algorithm == "1 2 840 10045 2 1") {
    ASN1ObjectIdentifier named;
    const Curve* curve = nullptr;
    // The named-curve OID is compared with kCurves. Explicit parameters or an unlisted curve leave
    // curve null and algId 0, which ends as unsupported.
    if (named.fromASN1Object(info.getAlgorithm().getParameters()) == 0) {
      const ByteString oid = named.getOID();
      for (const Curve& c : kCurves) {
        if (oid == c.oid) curve = &c;
      }
    }
    if (curve != nullptr) {
      algId = curve->signAlgId;
      ASN1BitString point;
      // The raw key bits are wrapped again as a BIT STRING element, which is the key blob the
      // verifier is given.
      point.setBitString(keyBits, 0);
      keyBlob = point.toASN1Object();
      // Only the exact width is split: a 42-octet signature on sect163k1 becomes two 21-octet
      // halves. Any other length goes to the verifier unchanged, as DER.
      if (signature.getLength() == 2 * curve->scalarOctets) {
        // Each half without its leading zero octets: the verifier takes the
        // DER value only in its one form, with minimal INTEGERs.
        RECDSA_Sig_Value value;
        value.setParam_r(key_selection::StripLeadingZeros(ByteString(signature.getBytes(), curve->scalarOctets)));
        value.setParam_s(key_selection::StripLeadingZeros(
            ByteString(signature.getBytes() + curve->scalarOctets, curve->scalarOctets)));
        signature = value.toASN1Object();
      }
    }
  }
  if (algId == 0) return fail(kUnsupportedKey);
  WQSign verifier;
  if (verifier.VerifyData(algId, keyBlob, m_bsTBSCert, signature) != 0) {
    // The verifier's own message is used when it has one, otherwise kBadSignature; the code is 1
    // either way.
    return fail(verifier.getErrorMessage().getLength() > 0 ? verifier.getErrorMessage().getString() : kBadSignature);
  }
  return 0;
}

int WCertUtil::getVersion(int& version) {
  version = m_nVersion;
  return 0;
}

int WCertUtil::getSignAlg(int& signAlg) {
  signAlg = m_eSignAlg;
  return 0;
}

int WCertUtil::getIssuer(int& type, ByteString& name) {
  type = m_eIssuer;
  name = m_bsIssuer;
  return 0;
}

int WCertUtil::getNotBefore(int64_t& time) {
  time = m_nBefore;
  return 0;
}

int WCertUtil::getNotAfter(int64_t& time) {
  time = m_nAfter;
  return 0;
}

int WCertUtil::getSubject(int& type, ByteString& name) {
  type = m_eSubject;
  name = m_bsSubject;
  return 0;
}

int WCertUtil::getPublicType(int& type) {
  type = m_ePublicType;
  return 0;
}

int WCertUtil::getParameter(int& index, ByteString& parameters) {
  index = m_nParameterIndex;
  parameters = m_bsParameter;
  return 0;
}

int WCertUtil::getSignature(ByteString& signature) {
  signature = m_bsSignature;
  return 0;
}

int WCertUtil::getTBSCertificate(ByteString& tbs) {
  tbs = m_bsTBSCert;
  return 0;
}
