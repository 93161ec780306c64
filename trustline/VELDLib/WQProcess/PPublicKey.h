// Operations with a public key given as a DER SubjectPublicKeyInfo or
// inside a certificate: key algorithm selection, RSA encryption (PKCS#1
// v1.5 and OAEP) and the RSA public-key operation, signature verification
// (RSA PKCS#1 v1.5 and PSS, KCDSA, ECDSA), the issuer check of a
// certificate, WTLS certificate signatures, the x coordinate of an EC
// point and the SubjectPublicKeyInfo of a certificate.
//
// The methods ending in WithCert take the key from an X.509 certificate
// (first octet 0x30); binary WTLS certificates (first octet 0x01) are not
// read here yet and fail with getPublicKeyInfoFromCert's code 3. Every
// method returns 0 or its own failure code and leaves the trace
// "[file:line]PPublicKey::method-member(code)" chained with the callee's.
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

class PPublicKey : public PObject {
 public:
  PPublicKey();
  ~PPublicKey() override;

  // The AlgID and key blob of a public key: the key algorithm's identifier
  // text, the subjectPublicKey bits and the parameters (DER). Hash 0 is
  // taken as SHA-1. `algId` counts only on success.
  int GetPublicKeyAlgorithm(int& algId, const ByteString& keyAlgorithm, const ByteString& publicKey,
                            const ByteString& parameters, ByteString& keyBlob, int hashAlg);

  // RSA encryption; oaep 1 for OAEP with SHA-1 (1024- and 2048-bit keys).
  int encrypt(const ByteString& publicKeyInfo, const ByteString& data, ByteString& out, int oaep);
  int encryptWithCert(const ByteString& certificate, const ByteString& data, ByteString& out, int oaep);
  // The RSA public-key operation: gives back what the private key made.
  int decrypt(const ByteString& publicKeyInfo, const ByteString& data, ByteString& out);
  int decryptWithCert(const ByteString& certificate, const ByteString& data, ByteString& out);

  // 0 when the signature over the data holds. Hash 0 is SHA-1; pss 1
  // verifies RSA-PSS (SHA-1, salt length 0).
  int verifySignature(const ByteString& publicKeyInfo, const ByteString& data, const ByteString& signature, int hashAlg,
                      int pss);
  int verifySignatureWithCert(const ByteString& certificate, const ByteString& data, const ByteString& signature,
                              int hashAlg, int pss);
  // 0 when `certificate` was signed with the issuer's key: a
  // SubjectPublicKeyInfo with isPublicKeyInfo 1, a certificate otherwise.
  // The TBSCertificate is verified exactly as encoded.
  int isIssuerCert(const ByteString& issuer, const ByteString& certificate, unsigned char isPublicKeyInfo);

  // WTLS certificate signatures: RSA over the bare digest (hash 0 is
  // SHA-1); ECDSA as r and s of the curve's width each, or DER.
  int verifyWTLSSignature(const ByteString& publicKeyInfo, const ByteString& data, const ByteString& signature,
                          int hashAlg);
  int verifyWTLSSignatureWithCert(const ByteString& certificate, const ByteString& data, const ByteString& signature,
                                  int hashAlg);

  // Key agreement for a CMS recipient: the CEK wrapped under a KEK agreed
  // between the originator's PrivateKeyInfo and the recipient's EC key
  // (ECDH, ANSI X9.63 with SHA-1 over the ECC-CMS-SharedInfo), with the
  // Triple-DES (ALGID_DES_EDE3) or RC2 (ALGID_RC2_40, _64, _128, _256) key
  // wrap. The UKM is empty or 64 octets. WithCert takes the recipient from
  // an X.509 certificate only.
  int encrypt(const ByteString& publicKeyInfo, const ByteString& privateKeyInfo, int keyWrapAlg,
              const ByteString& ukm, const ByteString& cek, ByteString& wrappedKey);
  int encryptWithCert(const ByteString& certificate, const ByteString& privateKeyInfo, int keyWrapAlg,
                      const ByteString& ukm, const ByteString& cek, ByteString& wrappedKey);
  // The check of a static proof of possession (RFC 2875 DhSigStatic) made
  // by PPrivateKey::genSignature: the requester's key and subject name
  // text, the recipient's private key and certificate. 7 when the proof
  // names another certificate, 17 when its MAC differs.
  int verifySignature(const ByteString& publicKeyInfo, const ByteString& subjectName,
                      const ByteString& privateKeyInfo, const ByteString& recipientCert, const ByteString& data,
                      const ByteString& dhSigStatic);

  // The x coordinate of an encoded EC point (compressed or uncompressed).
  int GetECCPubXCoordinate(const ByteString& point, ByteString& x);
  // The DER SubjectPublicKeyInfo of a certificate.
  int getPublicKeyInfoFromCert(const ByteString& certificate, ByteString& publicKeyInfo);

 private:
  struct OpenedKey;
  // Decodes the SubjectPublicKeyInfo, reads its algorithm and key and
  // selects; 0 or the caller's code for the failing step.
  int openKey(const char* method, const ByteString& publicKeyInfo, int hashAlg, const int (&codes)[4], OpenedKey& key);
};
