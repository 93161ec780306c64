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
