// Key pairs for RSA, KCDSA, ECDSA and ECDH, generated through the crypto
// classes or handed over raw, wrapped into a PKCS#8 PrivateKeyInfo and an
// X.509 SubjectPublicKeyInfo. One key-pair algorithm code (KeyPairAlgo,
// "nAlgo" in messages) picks the algorithm, the key size and the curve.
//
// Raw halves: RSA a PKCS#1 RSAPrivateKey (checked) and any public octets
// (wrapped unchanged); KCDSA SEQUENCE { p, q, g, x, y OPTIONAL } and
// SEQUENCE { p, q, g, y }; EC an OCTET STRING holding d and a BIT STRING
// holding the point. An EC private key is written as an ECPrivateKey with
// only version and d, as the holders of these keys expect it.
//
// Methods return 0 or their own failure code and leave a trace
// "[file:line]PGenKeyPair::method-member(code)" chained with the callee's;
// the object's error code field is not changed. Raw private keys and
// generated key buffers are wiped once wrapped.
//
// `PGenKeyPair` makes RSA (512 to 2048 bits, three- and four-prime), KCDSA
// (1024, 2048 or the caller's domain parameters), ECDSA and ECDH key pairs
// on the three curves through `WQSign` and `WQKey`, or takes raw halves
// made elsewhere, and writes them as PKCS#8 PrivateKeyInfo and
// SubjectPublicKeyInfo (rsaEncryption with NULL, the KCDSA OID with
// Dss-Parms, id-ecPublicKey with the named curve). EC private keys are an
// ECPrivateKey of version and d only; openssl derives the public key from
// it. Attribute flags add keyUsage (one bit: digitalSignature over
// keyEncipherment) and a randomNum of 20 fresh octets; a failing random
// generator fails the attributes (code 6) rather than write stale bytes.
// The 512-bit KCDSA code fails in the generator, as the engine has no such
// KCDSA. Raw private keys and generated buffers are wiped once wrapped.
#pragma once

#include "ByteString.h"
#include "PObject.h"

class RPrivateKeyInfo;

enum KeyPairAlgo : int {
  KEYPAIR_RSA512 = 1,
  KEYPAIR_RSA1024 = 2,
  KEYPAIR_RSA2048 = 3,
  KEYPAIR_RSA1024_3PRIME = 5,
  KEYPAIR_RSA2048_4PRIME = 6,
  KEYPAIR_KCDSA512_SHA1 = 10,  // no 512-bit KCDSA in the engine: generation fails
  KEYPAIR_KCDSA1024_SHA1 = 11,
  KEYPAIR_KCDSA2048_SHA1 = 12,
  KEYPAIR_KCDSA_PQG = 13,  // on the caller's domain parameters
  KEYPAIR_ECDSA_SECP160R1 = 17,
  KEYPAIR_ECDSA_C2PNB163V1 = 18,
  KEYPAIR_ECDSA_SECT163K1 = 19,
  KEYPAIR_EC_SECP160R1 = 20,  // 20 to 22: wrapping only
  KEYPAIR_EC_C2PNB163V1 = 21,
  KEYPAIR_EC_SECT163K1 = 22,
  KEYPAIR_ECDH_SECP160R1 = 23,
  KEYPAIR_ECDH_C2PNB163V1 = 24,
  KEYPAIR_ECDH_SECT163K1 = 25,
};

class PGenKeyPair : public PObject {
 public:
  // Bits of setAttributeFlags; others mean nothing.
  enum : int { kDigitalSignature = 1, kKeyEncipherment = 2, kRandomNum = 4 };
  // Kinds of generator GetAlgIDbyAlgorithm names.
  enum : int { kGeneratorSign = 1, kGeneratorKey = 2 };

  PGenKeyPair();
  ~PGenKeyPair() override;

  // ORs the flags in; they are never cleared. With both keyUsage bits,
  // digitalSignature is the one written.
  void setAttributeFlags(int flags);

  // Generates and wraps. `pqg` is KCDSA's Dss-Parms for code 13 (required
  // there), handed to the signature generator for every code. 1 code 13
  // without PQG, 2 a code without a generator, 9 the generator failed, 10
  // and 11 wrapping the private and public half failed (after 11 the
  // PrivateKeyInfo output is already written).
  int genKeyPair(int nAlgo, const ByteString& pqg, ByteString& privateKeyInfo, ByteString& publicKeyInfo);
  // Wraps a raw pair: 1 the private half, 2 the public half failed.
  int makeKeyPairWithGeneratedKey(int nAlgo, const ByteString& rawPrivateKey, const ByteString& rawPublicKey,
                                  ByteString& privateKeyInfo, ByteString& publicKeyInfo);
  // Wrap one half: 1 on failure.
  int makePrivateKeyInfoWithGeneratedKey(int nAlgo, const ByteString& rawPrivateKey, ByteString& privateKeyInfo);
  int makePublicKeyInfoWithGeneratedKey(int nAlgo, const ByteString& rawPublicKey, ByteString& publicKeyInfo);

  // The wrappers. The output is written only by the last step. Codes as the
  // class's error tables give them (PrivateKeyInfo 1 to 5, 19 to 23, 25 to
  // 28, 31 to 34; PublicKeyInfo 1 to 4, 17 to 20, 23, 25 to 28, 31).
  int PrivateKeyInfo(int nAlgo, const ByteString& rawPrivateKey, ByteString& privateKeyInfo);
  int PublicKeyInfo(int nAlgo, const ByteString& rawPublicKey, ByteString& publicKeyInfo);

  // The DER list of the attributes the flags select: keyUsage, then
  // randomNum with 20 fresh octets. 1, 3, 4 keyUsage; 5, 7, 8 randomNum; 6
  // the random generator failed (nothing is written); 9 the list.
  int makeAttributes(ByteString& attributes);

  // The AlgID of a code (0 for a code without a generator) and the kind of
  // its generator.
  static int GetAlgIDbyAlgorithm(int nAlgo, int& generatorKind);
  // The key algorithm's or the named curve's identifier text; 0, or 1 for a
  // code the table does not cover (GetEccOID: 17 to 25 only).
  static int GetOIDbyAlgorithm(int nAlgo, ByteString& oid);
  static int GetEccOID(int nAlgo, ByteString& oid);

 private:
  // The attributes chosen by their flags into the PrivateKeyInfo (codes 31
  // to 33 of PrivateKeyInfo).
  int setKeyAttributes(RPrivateKeyInfo& info);

  int m_nAttributeFlags;
};
