// Operations with a private key given as a DER PKCS#8 PrivateKeyInfo: key
// algorithm selection (the AlgID and key blob the crypto classes take), the
// RSA private-key operation both ways, signatures (RSA PKCS#1 v1.5 and PSS,
// KCDSA, ECDSA) and the WTLS form of them, the ECDH shared secret with a
// peer's key, the random-number attribute, and KCDSA and ECDSA signature
// values between DER and their two integers.
//
// Selection knows RSA with a 512-, 1024- or 2048-bit modulus, KCDSA with a
// 512-, 1024- or 2048-bit p and SHA-1 or HAS-160, and EC keys on
// sect163k1, c2pnb163v1 and secp160r1 with SHA-1; everything else is
// refused. The object holds no key between calls; every method returns 0
// or its own failure code and leaves the trace
// "[file:line]PPrivateKey::method-member(code)" chained with the callee's.
// Key blobs and decrypted data held in locals are wiped when they go, and
// no trace carries key bytes.
//
// Both classes take keys as DER: a PKCS#8 PrivateKeyInfo, a
// SubjectPublicKeyInfo or an X.509 certificate. Selection
// (`GetPrivateKeyAlgorithm`, `GetPublicKeyAlgorithm`) knows RSA of 512,
// 1024 and 2048 bits, KCDSA with a 512-, 1024- or 2048-bit p and SHA-1 or
// HAS-160, and EC keys on sect163k1, c2pnb163v1 and secp160r1 with SHA-1,
// and turns them into the crypto classes' AlgID and key blob;
// `KeySelection` holds the tables both sides share. On top: RSA encryption
// (v1.5, OAEP with SHA-1) and the private/public operation both ways,
// signatures (RSA v1.5 and PSS with salt length 0, KCDSA, ECDSA) and their
// WTLS forms (RSA over the bare digest; ECDSA as r and s of the curve's
// width, or DER), ECDH secrets, the issuer check of a certificate over its
// TBS as encoded, and the random-number attribute. Our own choices: an ECDH
// peer of another family or curve is refused (11) before the crypto call; a
// WTLS ECDSA signature that is neither DER nor exactly two halves long is
// refused (13); WTLS certificates (first octet 0x01) give their key through
// `WCertUtil`; DER signature values are written with the shortest INTEGERs.
// RSA signing refuses hash 0 while verifying reads it as SHA-1, as callers
// expect. Key agreement (`KeyAgreement.cpp`):
// `PPublicKey::encrypt`/`encryptWithCert` and `PPrivateKey::decrypt`
// overloads wrap and unwrap a CMS content-encryption key for a
// key-agreement recipient: cofactor ECDH, the ANSI X9.63 derivation with
// SHA-1 over the ECC-CMS-SharedInfo (wrap identifier with NULL parameters,
// a UKM of 0 or 64 octets, the KEK's bits), then the Triple-DES or RC2 wrap
// (`ALGID_DES_EDE3`, `ALGID_RC2_40`/`64`/`128`/`256`; RC2-192 is refused).
// A dhpublicnumber peer passes the algorithm check and fails in the ECDH
// step. The `genSignature`/`verifySignature` overloads make and check an
// RFC 2875 DhSigStatic (HMAC-SHA1 under SHA-1(requester Name || ZZ ||
// recipient subject Name)) with ZZ the shared secret's octets as RFC 2875
// has it, so that both sides agree; the MAC is compared in full whatever
// the first difference. openssl's `pkeyutl -derive`, `kdf X963KDF` and `enc
// -des3-wrap` and a Python RFC 2875 oracle check both.
#pragma once

#include "ByteString.h"
#include "PObject.h"

class PPrivateKey : public PObject {
 public:
  PPrivateKey();
  ~PPrivateKey() override;

  // The AlgID and key blob of a private key: the key algorithm's identifier
  // text, the privateKey octets and the AlgorithmIdentifier's parameters
  // (DER). `publicKey` (a DER INTEGER y) is needed for KCDSA only; hash 0
  // counts as no hash. `algId` counts only on success.
  int GetPrivateKeyAlgorithm(int& algId, const ByteString& keyAlgorithm, const ByteString& privateKey,
                             const ByteString& parameters, ByteString& keyBlob, int hashAlg,
                             const ByteString* publicKey);

  // The random number kept as an attribute of the PrivateKeyInfo. With
  // keep 0 the key is rewritten without it.
  int getRandomNumber(ByteString& privateKeyInfo, ByteString& randomNumber, unsigned char keep);
  int setRandomNumber(ByteString& privateKeyInfo, const ByteString& randomNumber);

  // The RSA private-key operation on the data (RSA keys only).
  int encrypt(const ByteString& privateKeyInfo, const ByteString& data, ByteString& out);
  // RSA decryption; oaep 1 for OAEP (1024- and 2048-bit keys).
  int decrypt(const ByteString& privateKeyInfo, const ByteString& data, ByteString& out, int oaep);

  // The raw ECDH secret with a peer's SubjectPublicKeyInfo or X.509
  // certificate. Both keys must be EC keys on the same curve.
  int sharedKeyWithInfo(const ByteString& privateKeyInfo, const ByteString& otherPublicKeyInfo, ByteString& sharedKey);
  int sharedKeyWithCert(const ByteString& privateKeyInfo, const ByteString& certificate, ByteString& sharedKey);

  // A signature over the data. KCDSA needs its public key: `publicKey`
  // holds a certificate (isCert 1) or a SubjectPublicKeyInfo; other keys
  // ignore it. pss 1 signs RSA-PSS (SHA-1, salt length 0).
  int genSignature(const ByteString& privateKeyInfo, int hashAlg, const ByteString& data, ByteString& signature,
                   const ByteString* publicKey, unsigned char isCert, int pss);
  // The recipient's side of the CMS key agreement of PPublicKey::encrypt:
  // the CEK unwrapped under the KEK agreed with the originator's key.
  int decrypt(const ByteString& privateKeyInfo, const ByteString& publicKeyInfo, int keyWrapAlg,
              const ByteString& ukm, const ByteString& wrappedKey, ByteString& cek);
  // A static proof of possession (RFC 2875 DhSigStatic) of this key-agreement
  // key towards the static key in the recipient's certificate: an HMAC-SHA1
  // over the data under SHA-1(subject Name || ZZ || recipient subject Name),
  // ZZ being the ECDH secret. `subjectName` is the requester's DN text.
  int genSignature(const ByteString& privateKeyInfo, const ByteString& recipientCert, const ByteString& subjectName,
                   const ByteString& data, ByteString& dhSigStatic);
  // The WTLS form: RSA over the bare digest (hash 0 is SHA-1), ECDSA as r
  // and s padded to the curve's width.
  int genWTLSSignature(const ByteString& privateKeyInfo, int hashAlg, const ByteString& data, ByteString& signature);

  // DER signature values in the result buffer; failures set getError().
  ByteString& makeKCDSASignValue(const ByteString& r, const ByteString& s);
  ByteString& makeECDSASignValue(const ByteString& r, const ByteString& s);
  // 0, or 1 when the value does not decode.
  int parseKCDSASignValue(const ByteString& value, ByteString& r, ByteString& s);
  int parseECDSASignValue(const ByteString& value, ByteString& r, ByteString& s);

 private:
  struct OpenedKey;
  // Decodes the PrivateKeyInfo and reads its key algorithm; 0 or the
  // caller's code for the failing step.
  int openKey(const char* method, const ByteString& privateKeyInfo, int decodeCode, int algorithmCode, OpenedKey& key);
  // Selects with the opened key; 0 or `code` with this object's trace.
  int selectKey(const char* method, OpenedKey& key, int hashAlg, const ByteString* publicKey, int code);
};
