/*
 * Generates key pairs, or takes raw ones, and wraps them as DER PrivateKeyInfo and
 * SubjectPublicKeyInfo. One table maps each caller key-pair code to a generator algorithm, a
 * generator kind, a key family and, for EC, a named curve; every lookup helper and both wrappers
 * read only that table. genKeyPair generates through WQSign or WQKey and wraps the private half
 * before the public one. Attribute flags set beforehand become keyUsage and randomNum attributes
 * inside every PrivateKeyInfo built afterwards.
 */
#include "PGenKeyPair.h"

#include "ASN1BitString.h"
#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RAttribute.h"
#include "RDSAPrivateKey.h"
#include "RDSAPublicKey.h"
#include "RECPrivateKey.h"
#include "RPKCS12Attributes.h"
#include "RPrivateKeyInfo.h"
#include "RRSAPrivateKey.h"
#include "RSubjectPublicKeyInfo.h"
#include "RecpkParameters.h"
#include "WQAlgID.h"
#include "WQKey.h"
#include "WQRandom.h"
#include "WQSign.h"

namespace {

constexpr const char kClass[] = "PGenKeyPair";

constexpr const char kRsaOid[] = "1 2 840 113549 1 1 1";
constexpr const char kKcdsaOid[] = "1 2 410 200004 1 21";
constexpr const char kEcOid[] = "1 2 840 10045 2 1";
// Curve identifiers are kept as text and passed to RecpkParameters unchanged by
// NamedCurveParameters.
constexpr const char kSecp160r1[] = "1 3 132 0 8";
constexpr const char kC2pnb163v1[] = "1 2 840 10045 3 0 1";
constexpr const char kSect163k1[] = "1 3 132 0 1";
constexpr const char kKeyUsageOid[] = "2 5 29 15";
constexpr const char kRandomNumOid[] = "1 2 410 200004 10 1 1 3";
// Octet count of a randomNum value; makeAttributes fails when the generator returns any other
// length.
constexpr int kRandomNumLength = 20;

// The texts callers see, word for word as they have always read them (the
// double negative included).
constexpr const char kNeedPqg[] = "This algorithm need a PQG value.";
constexpr const char kUnknownAlgo[] = "nAlgo(%d) is unknown algorithm.";
constexpr const char kNotUnknownAlgo[] = "nAlgo(%d) is not unknown algorithm.";
constexpr const char kEmptyBitString[] = "The BIT STRING value is empty.";

// One of the texts above with the code filled in.
ByteString CodeText(const char* format, int code) {
  // format fills in the %d of the given text. For example, kUnknownAlgo with 7 reads "nAlgo(7) is
  // unknown algorithm."
  ByteString text;
  text.format(format, code);
  return text;
}

enum class Family { kRsa, kKcdsa, kEc };

struct AlgoRow {
  int code;
  int algId;  // 0: wrapping only
  // kGeneratorSign sends genKeyPair to WQSign and kGeneratorKey sends it to WQKey; wrapping-only
  // rows leave this 0.
  int generator;
  Family family;
  const char* curve;  // null outside EC
};

// Codes absent from this table are unknown to every method. The three wrapping-only EC rows can be
// wrapped from raw keys but not generated, because GetAlgIDbyAlgorithm gives 0 for them.
constexpr AlgoRow kAlgos[] = {
    {KEYPAIR_RSA512, ALGID_RSA512, PGenKeyPair::kGeneratorSign, Family::kRsa, nullptr},
    {KEYPAIR_RSA1024, ALGID_RSA1024, PGenKeyPair::kGeneratorSign, Family::kRsa, nullptr},
    {KEYPAIR_RSA2048, ALGID_RSA2048, PGenKeyPair::kGeneratorSign, Family::kRsa, nullptr},
    {KEYPAIR_RSA1024_3PRIME, ALGID_RSA1024_3PRIME, PGenKeyPair::kGeneratorSign, Family::kRsa, nullptr},
    {KEYPAIR_RSA2048_4PRIME, ALGID_RSA2048_4PRIME, PGenKeyPair::kGeneratorSign, Family::kRsa, nullptr},
    {KEYPAIR_KCDSA512_SHA1, ALGID_KCDSA512_SHA1, PGenKeyPair::kGeneratorSign, Family::kKcdsa, nullptr},
    {KEYPAIR_KCDSA1024_SHA1, ALGID_KCDSA1024_SHA1, PGenKeyPair::kGeneratorSign, Family::kKcdsa, nullptr},
    {KEYPAIR_KCDSA2048_SHA1, ALGID_KCDSA2048_SHA1, PGenKeyPair::kGeneratorSign, Family::kKcdsa, nullptr},
    {KEYPAIR_KCDSA_PQG, ALGID_KCDSA, PGenKeyPair::kGeneratorSign, Family::kKcdsa, nullptr},
    {KEYPAIR_ECDSA_SECP160R1, ALGID_ECDSA_SHA1_SECP160R1, PGenKeyPair::kGeneratorSign, Family::kEc, kSecp160r1},
    {KEYPAIR_ECDSA_C2PNB163V1, ALGID_ECDSA_SHA1_C2PNB163V1, PGenKeyPair::kGeneratorSign, Family::kEc, kC2pnb163v1},
    {KEYPAIR_ECDSA_SECT163K1, ALGID_ECDSA_SHA1_SECT163K1, PGenKeyPair::kGeneratorSign, Family::kEc, kSect163k1},
    {KEYPAIR_EC_SECP160R1, 0, 0, Family::kEc, kSecp160r1},
    {KEYPAIR_EC_C2PNB163V1, 0, 0, Family::kEc, kC2pnb163v1},
    {KEYPAIR_EC_SECT163K1, 0, 0, Family::kEc, kSect163k1},
    {KEYPAIR_ECDH_SECP160R1, ALGID_ECDH_SECP160R1, PGenKeyPair::kGeneratorKey, Family::kEc, kSecp160r1},
    {KEYPAIR_ECDH_C2PNB163V1, ALGID_ECDH_C2PNB163V1, PGenKeyPair::kGeneratorKey, Family::kEc, kC2pnb163v1},
    {KEYPAIR_ECDH_SECT163K1, ALGID_ECDH_SECT163K1, PGenKeyPair::kGeneratorKey, Family::kEc, kSect163k1},
};

// Linear search that returns the first row with the code, or null for an unknown code.
const AlgoRow* FindAlgo(int code) {
  for (const AlgoRow& row : kAlgos) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// All EC rows share one algorithm identifier; the curve goes into the parameters instead.
const char* FamilyOid(Family family) {
  switch (family) {
    case Family::kRsa:
      return kRsaOid;
    case Family::kKcdsa:
      return kKcdsaOid;
    case Family::kEc:
      break;
  }
  return kEcOid;
}

// The AlgorithmIdentifier parameters of rsaEncryption.
const ByteString& RsaNullParameters() {
  // DER NULL is tag 0x05 with length 0. The length of 2 is given explicitly because the text holds
  // a zero octet.
  static const ByteString kNull("\x05\x00", 2);
  return kNull;
}

// The namedCurve EcpkParameters of an EC code, or an empty string with the
// record's trace in `detail`.
ByteString NamedCurveParameters(const AlgoRow& row, ByteString& detail) {
  // Every failure returns an empty string, and callers treat an empty result as failure.
  RecpkParameters parameters;
  if (parameters.setNamedCurve(row.curve) != 0) {
    detail = parameters.getErrorMessage();
    return ByteString();
  }
  ByteString der = parameters.toASN1Object();
  if (parameters.getError() != 0) {
    detail = parameters.getErrorMessage();
    return ByteString();
  }
  return der;
}

// A BIT STRING of whole octets with 0 unused bits, as DER; empty with the
// object's trace in `detail` when it does not encode.
ByteString WholeOctetBitString(const ByteString& octets, ByteString& detail) {
  // With zero unused bits, n input octets carry exactly 8n bits.
  ASN1BitString bits;
  bits.setBitString(octets, 0);
  ByteString der = bits.toASN1Object();
  if (bits.getError() != 0) {
    detail = bits.getErrorMessage();
    return ByteString();
  }
  return der;
}

// One Attribute with a single value, as DER. 0, or 1 when the type is
// refused and 2 when the attribute does not encode (trace in `detail`).
int MakeAttribute(const char* type, const ByteString& value, ByteString& der, ByteString& detail) {
  // Refusal of the type is kept apart from failure of the value or encoding, so makeAttributes can
  // report distinct codes for each.
  RAttribute attribute;
  if (attribute.setAttrType(type) != 0) {
    detail = attribute.getErrorMessage();
    return 1;
  }
  if (attribute.addAttrValue(value) != 0) {
    detail = attribute.getErrorMessage();
    return 2;
  }
  const ByteString& encoded = attribute.toASN1Object();
  if (attribute.getError() != 0) {
    detail = attribute.getErrorMessage();
    return 2;
  }
  // der is assigned only after the encoding checks out, so a failing call leaves it as it was.
  der = encoded;
  return 0;
}

}  // namespace

// With no flags, PrivateKeyInfo adds no attributes.
PGenKeyPair::PGenKeyPair() : m_nAttributeFlags(0) {}
PGenKeyPair::~PGenKeyPair() = default;

// Flags are ORed in, and the shown code never clears them. Each call adds to the earlier ones for
// the object's whole life.
void PGenKeyPair::setAttributeFlags(int flags) { m_nAttributeFlags |= flags; }

// Returns 0 for codes not in the table and for wrapping-only rows, leaving generatorKind untouched
// in both cases; otherwise it sets generatorKind from the row.
int PGenKeyPair::GetAlgIDbyAlgorithm(int nAlgo, int& generatorKind) {
  const AlgoRow* row = FindAlgo(nAlgo);
  if (row == nullptr || row->algId == 0) return 0;
  generatorKind = row->generator;
  return row->algId;
}

// Succeeds for every table row, the wrapping-only ones included. An unknown code gives 1 and
// leaves oid untouched.
int PGenKeyPair::GetOIDbyAlgorithm(int nAlgo, ByteString& oid) {
  const AlgoRow* row = FindAlgo(nAlgo);
  if (row == nullptr) return 1;
  oid = FamilyOid(row->family);
  return 0;
}

// Gives 1 for unknown codes and for non-EC rows, whose curve is null.
int PGenKeyPair::GetEccOID(int nAlgo, ByteString& oid) {
  const AlgoRow* row = FindAlgo(nAlgo);
  if (row == nullptr || row->curve == nullptr) return 1;
  oid = row->curve;
  return 0;
}

int PGenKeyPair::genKeyPair(int nAlgo, const ByteString& pqg, ByteString& privateKeyInfo, ByteString& publicKeyInfo) {
  static const char kMethod[] = "genKeyPair";
  // Only the PQG code requires parameters. For every other signature code, pqg is still passed on
  // to WQSign as given, empty or not.
  if (nAlgo == KEYPAIR_KCDSA_PQG && pqg.getLength() == 0) return SET_ERROR(kClass, kMethod, "this", 1, kNeedPqg);
  int kind = 0;
  const int algId = GetAlgIDbyAlgorithm(nAlgo, kind);
  // Also rejects the wrapping-only EC codes, since their algId is 0.
  if (algId == 0) return SET_ERROR(kClass, kMethod, "this", 2, CodeText(kUnknownAlgo, nAlgo));
  // Both halves are wiped when they go, and explicitly once wrapped.
  ByteString rawPrivate;
  ByteString rawPublic;
  if (kind == kGeneratorSign) {
    WQSign sign;
    if (sign.GenerateKeyPair(algId, rawPrivate, rawPublic, &pqg) != 0) {
      SET_ERROR(kClass, kMethod, "WQSign::GenerateKeyPair", 1, sign.getErrorMessage().getString());
      // Fails with 9 whichever generator failed; the trace's code, 1 or 2, tells which one it was.
      return 9;
    }
  } else {
    WQKey key;
    if (key.GenerateKeyPair(algId, rawPrivate, rawPublic) != 0) {
      SET_ERROR(kClass, kMethod, "WQKey::GenerateKeyPair", 2, key.getErrorMessage().getString());
      return 9;
    }
  }
  // The private half is wrapped first and wiped straight after. If wrapping the public half then
  // fails, privateKeyInfo already holds the new key's DER.
  const int privateResult = PrivateKeyInfo(nAlgo, rawPrivate, privateKeyInfo);
  rawPrivate.wipe();
  // m_bsErrorMsg carries the wrapper's trace, which is chained into this one.
  if (privateResult != 0) return SET_ERROR(kClass, kMethod, "this", 10, m_bsErrorMsg);
  if (PublicKeyInfo(nAlgo, rawPublic, publicKeyInfo) != 0) return SET_ERROR(kClass, kMethod, "this", 11, m_bsErrorMsg);
  return 0;
}

int PGenKeyPair::makeKeyPairWithGeneratedKey(int nAlgo, const ByteString& rawPrivateKey, const ByteString& rawPublicKey,
                                             ByteString& privateKeyInfo, ByteString& publicKeyInfo) {
  static const char kMethod[] = "makeKeyPairWithGeneratedKey";
  // Raw keys are read in the generators' forms: an RSAPrivateKey, an EC OCTET STRING, or what
  // RDSAPrivateKey reads. Because the private half is done first, a public failure leaves
  // privateKeyInfo already written.
  if (PrivateKeyInfo(nAlgo, rawPrivateKey, privateKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 1, m_bsErrorMsg);
  }
  if (PublicKeyInfo(nAlgo, rawPublicKey, publicKeyInfo) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 2, m_bsErrorMsg);
  }
  return 0;
}

int PGenKeyPair::makePrivateKeyInfoWithGeneratedKey(int nAlgo, const ByteString& rawPrivateKey,
                                                    ByteString& privateKeyInfo) {
  if (PrivateKeyInfo(nAlgo, rawPrivateKey, privateKeyInfo) == 0) return 0;
  return SET_ERROR(kClass, "makePrivateKeyInfoWithGeneratedKey", "this", 1, m_bsErrorMsg);
}

int PGenKeyPair::makePublicKeyInfoWithGeneratedKey(int nAlgo, const ByteString& rawPublicKey,
                                                   ByteString& publicKeyInfo) {
  if (PublicKeyInfo(nAlgo, rawPublicKey, publicKeyInfo) == 0) return 0;
  return SET_ERROR(kClass, "makePublicKeyInfoWithGeneratedKey", "this", 1, m_bsErrorMsg);
}

int PGenKeyPair::PrivateKeyInfo(int nAlgo, const ByteString& rawPrivateKey, ByteString& privateKeyInfo) {
  static const char kMethod[] = "PrivateKeyInfo";
  RPrivateKeyInfo info;
  info.setVersion(0);
  ByteString oid;
  if (GetOIDbyAlgorithm(nAlgo, oid) != 0) {
    return SET_ERROR(kClass, kMethod, "this->GetOIDbyAlgorithm", 1, CodeText(kNotUnknownAlgo, nAlgo));
  }
  // GetOIDbyAlgorithm succeeded, so the row exists.
  const AlgoRow& row = *FindAlgo(nAlgo);
  RAlgorithmIdentifier algorithm;
  if (algorithm.setAlgorithm(oid, true) != 0) {
    return SET_ERROR(kClass, kMethod, "algorithmId", 2, algorithm.getErrorMessage());
  }

  switch (row.family) {
    case Family::kRsa: {
      // rsaEncryption carries NULL parameters. The raw key is decoded only to check that it is an
      // RSAPrivateKey, then set unchanged.
      algorithm.setParameters(RsaNullParameters());
      if (info.setPrivateKeyAlgorithm(algorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "privateKeyInfo", 3, info.getErrorMessage());
      }
      RRSAPrivateKey check;
      if (check.fromASN1Object(rawPrivateKey) != 0) {
        return SET_ERROR(kClass, kMethod, "rsaPrivateKey", 4, check.getErrorMessage());
      }
      if (info.setPrivateKey(rawPrivateKey) != 0) {
        return SET_ERROR(kClass, kMethod, "privateKeyInfo", 5, info.getErrorMessage());
      }
      break;
    }
    case Family::kEc: {
      ByteString detail;
      const ByteString curve = NamedCurveParameters(row, detail);
      // An empty result means the curve did not encode; the record's trace is passed on.
      if (curve.getLength() == 0) return SET_ERROR(kClass, kMethod, "ecpkParams", 19, detail);
      algorithm.setParameters(curve);
      if (info.setPrivateKeyAlgorithm(algorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "privateKeyInfo", 20, info.getErrorMessage());
      }
      // The raw EC private key is a DER OCTET STRING. Its value is rewrapped as an ECPrivateKey,
      // and the curve is carried only in the AlgorithmIdentifier.
      ASN1OctetString d;
      if (d.fromASN1Object(rawPrivateKey) != 0) return SET_ERROR(kClass, kMethod, "asnOct", 21, d.getErrorMessage());
      RECPrivateKey ecKey;
      ecKey.setPrivateKey(d.getValue());
      const ByteString& ecDer = ecKey.toASN1Object();
      if (ecKey.getError() != 0) return SET_ERROR(kClass, kMethod, "ecPrivateKey", 22, ecKey.getErrorMessage());
      if (info.setPrivateKey(ecDer) != 0) {
        return SET_ERROR(kClass, kMethod, "privateKeyInfo", 23, info.getErrorMessage());
      }
      break;
    }
    case Family::kKcdsa: {
      RDSAPrivateKey dsa;
      // KCDSA parameters are taken from the raw key itself, and only its key part goes into the
      // private key field.
      if (dsa.fromASN1Object(rawPrivateKey) != 0) {
        return SET_ERROR(kClass, kMethod, "dsaPrivateKey", 25, dsa.getErrorMessage());
      }
      const ByteString parameters = dsa.getParam();
      // Code 25 covers both the decoding and the parameter read.
      if (dsa.getError() != 0) return SET_ERROR(kClass, kMethod, "dsaPrivateKey", 25, dsa.getErrorMessage());
      algorithm.setParameters(parameters);
      if (info.setPrivateKeyAlgorithm(algorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "privateKeyInfo", 26, info.getErrorMessage());
      }
      const ByteString& x = dsa.getKey();
      if (dsa.getError() != 0) return SET_ERROR(kClass, kMethod, "kcdsaPrivateKey", 27, dsa.getErrorMessage());
      if (info.setPrivateKey(x) != 0) return SET_ERROR(kClass, kMethod, "privateKeyInfo", 28, info.getErrorMessage());
      break;
    }
  }

  // Adds nothing when no flags are set. Otherwise any attribute failure fails the whole
  // PrivateKeyInfo with codes 31 to 33, and the DER is never produced.
  if (const int code = setKeyAttributes(info)) return code;
  const ByteString& der = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "privateKeyInfo", 34, info.getErrorMessage());
  privateKeyInfo = der;
  return 0;
}

// Builds the attribute list as DER through makeAttributes and reads it back as RPKCS12Attributes,
// the form RPrivateKeyInfo takes. Traces name PrivateKeyInfo and continue its codes.
int PGenKeyPair::setKeyAttributes(RPrivateKeyInfo& info) {
  static const char kMethod[] = "PrivateKeyInfo";
  if (m_nAttributeFlags == 0) return 0;
  ByteString attributesDer;
  if (makeAttributes(attributesDer) != 0) return SET_ERROR(kClass, kMethod, "this", 31, m_bsErrorMsg);
  RPKCS12Attributes attributes;
  if (attributes.fromASN1Object(attributesDer) != 0) {
    return SET_ERROR(kClass, kMethod, "attributes", 32, attributes.getErrorMessage());
  }
  // Flags that hold none of the three known bits give an empty list, which is left unset.
  if (attributes.getCount() > 0 && info.setAttributes(attributes) != 0) {
    return SET_ERROR(kClass, kMethod, "privateKeyInfo", 33, info.getErrorMessage());
  }
  return 0;
}

// Mirrors PrivateKeyInfo with its own codes. An RSA public key, however, goes in without any
// decoding check.
int PGenKeyPair::PublicKeyInfo(int nAlgo, const ByteString& rawPublicKey, ByteString& publicKeyInfo) {
  static const char kMethod[] = "PublicKeyInfo";
  RSubjectPublicKeyInfo info;
  ByteString oid;
  if (GetOIDbyAlgorithm(nAlgo, oid) != 0) {
    return SET_ERROR(kClass, kMethod, "this->GetOIDbyAlgorithm", 1, CodeText(kUnknownAlgo, nAlgo));
  }
  const AlgoRow& row = *FindAlgo(nAlgo);
  RAlgorithmIdentifier algorithm;
  if (algorithm.setAlgorithm(oid, true) != 0) {
    return SET_ERROR(kClass, kMethod, "algorithmId", 2, algorithm.getErrorMessage());
  }

  switch (row.family) {
    case Family::kRsa:
      algorithm.setParameters(RsaNullParameters());
      if (info.setAlgorithm(algorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 3, info.getErrorMessage());
      }
      if (info.setSubjectPublicKey(rawPublicKey) != 0) {
        return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 4, info.getErrorMessage());
      }
      break;
    case Family::kEc: {
      ByteString detail;
      const ByteString curve = NamedCurveParameters(row, detail);
      if (curve.getLength() == 0) return SET_ERROR(kClass, kMethod, "ecpkParams", 17, detail);
      algorithm.setParameters(curve);
      if (info.setAlgorithm(algorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 18, info.getErrorMessage());
      }
      ASN1BitString point;
      // The raw EC public key is a DER BIT STRING holding the point; an empty one fails with code
      // 20.
      if (point.fromASN1Object(rawPublicKey) != 0) {
        return SET_ERROR(kClass, kMethod, "asnBitStr", 19, point.getErrorMessage());
      }
      if (point.getValueLength() == 0) {
        return SET_ERROR(kClass, kMethod, "asnBitStr", 20, ByteString(kEmptyBitString));
      }
      // The point's octets go in whole: its unused-bit count is not carried.
      int unusedBits = 0;
      const ByteString octets = point.getBitString(unusedBits);
      if (info.setSubjectPublicKey(octets) != 0) {
        return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 23, info.getErrorMessage());
      }
      break;
    }
    case Family::kKcdsa: {
      // Parameters and the key value come from the raw structure, as they do for the private key.
      RDSAPublicKey dsa;
      if (dsa.fromASN1Object(rawPublicKey) != 0) {
        return SET_ERROR(kClass, kMethod, "kcdsaPublicKey", 25, dsa.getErrorMessage());
      }
      const ByteString parameters = dsa.getParam();
      if (dsa.getError() != 0) return SET_ERROR(kClass, kMethod, "kcdsaPublicKey", 25, dsa.getErrorMessage());
      algorithm.setParameters(parameters);
      if (info.setAlgorithm(algorithm) != 0) {
        return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 26, info.getErrorMessage());
      }
      const ByteString y = dsa.getKey();
      if (dsa.getError() != 0) return SET_ERROR(kClass, kMethod, "kcdsaPublicKey", 27, dsa.getErrorMessage());
      if (info.setSubjectPublicKey(y) != 0) {
        return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 28, info.getErrorMessage());
      }
      break;
    }
  }
  const ByteString& der = info.toASN1Object();
  if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "subjectPublicKeyInfo", 31, info.getErrorMessage());
  // publicKeyInfo is written only on full success.
  publicKeyInfo = der;
  return 0;
}

int PGenKeyPair::makeAttributes(ByteString& attributes) {
  static const char kMethod[] = "makeAttributes";
  RPKCS12Attributes list;
  ByteString detail;
  // Either usage flag yields one keyUsage attribute whose value is a one-octet BIT STRING.
  if (m_nAttributeFlags & (kDigitalSignature | kKeyEncipherment)) {
    // One bit only: digitalSignature wins when both are asked for.
    const unsigned char usage = (m_nAttributeFlags & kDigitalSignature) ? 0x80 : 0x20;
    const ByteString value = WholeOctetBitString(ByteString(&usage, 1), detail);
    if (value.getLength() == 0) return SET_ERROR(kClass, kMethod, "keyUsage", 3, detail);
    ByteString attribute;
    const int made = MakeAttribute(kKeyUsageOid, value, attribute, detail);
    // MakeAttribute's 1 is reported here as 1 and its 2 as 4; the randomNum branch maps them to 5
    // and 8. Code 9 serves every list failure.
    if (made != 0) return SET_ERROR(kClass, kMethod, "keyUsageAttr", made == 1 ? 1 : 4, detail);
    if (list.add(attribute) != 0) return SET_ERROR(kClass, kMethod, "attributes", 9, list.getErrorMessage());
  }
  if (m_nAttributeFlags & kRandomNum) {
    // A randomNum is only worth writing when it is fresh: a failing
    // generator fails the attributes rather than leave empty or old bytes.
    WQRandom random;
    ByteString octets;
    // The short-circuit test covers both a failing call and a result of the wrong length.
    if (random.GenerateRandom(ALGID_RANDOM_SHA1, kRandomNumLength, octets) != 0 ||
        octets.getLength() != kRandomNumLength) {
      return SET_ERROR(kClass, kMethod, "random", 6, random.getErrorMessage());
    }
    const ByteString value = WholeOctetBitString(octets, detail);
    if (value.getLength() == 0) return SET_ERROR(kClass, kMethod, "randomNum", 7, detail);
    ByteString attribute;
    const int made = MakeAttribute(kRandomNumOid, value, attribute, detail);
    if (made != 0) return SET_ERROR(kClass, kMethod, "randomNumAttr", made == 1 ? 5 : 8, detail);
    if (list.add(attribute) != 0) return SET_ERROR(kClass, kMethod, "attributes", 9, list.getErrorMessage());
  }
  // When neither branch runs, the list stays empty and is still encoded; setKeyAttributes then
  // sets nothing.
  const ByteString& der = list.toASN1Object();
  if (list.getError() != 0) return SET_ERROR(kClass, kMethod, "attributes", 9, list.getErrorMessage());
  attributes = der;
  return 0;
}
