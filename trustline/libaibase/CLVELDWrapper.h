// The one door of the client layers into the library's cryptography: one
// method per operation, each running one facade object made for the call.
// A method copies the facade's results to the caller only on success; a
// failure adds one line, with the facade object's trace under it, and leaves
// the caller's outputs as they were. resultCode receives the facade call's
// value, except in the methods that pass a code straight through.
//
// Own codes: 90 CheckCertPolicyOID (the certificate has that policy), 91
// GetRValueFromEncPrivateKeyInfo, 92 VerifyCert, 9903 Base64Dec, 9904
// Base64Enc, 4096 GetPolicyOID with a null pointer. Everything else is the
// facade class's code.
//
// `CLVELDWrapper` is the client layers' one way into the facade classes:
// each method runs one facade object made for the call over one common body
// (the value into resultCode; results handed out only on success; otherwise
// one line over the facade object's trace). Its own codes: 90
// (`CheckCertPolicyOID`: the certificate does carry that policy, an
// inverted answer kept as callers read it), 91
// (`GetRValueFromEncPrivateKeyInfo`), 92 (`VerifyCert`, which fails because
// the certificate class refuses to claim a verification it does not do),
// 9903/9904 (Base64), 4096 (`GetPolicyOID` with a null pointer).
// `ParseCert` with a caller's time format fails when the format is refused
// instead of handing out empty times; `CheckRevocation` takes the CA
// certificate that signed the CRL.
#pragma once

#include <cstdint>

#include "ByteString.h"
#include "CLErrorBase.h"

class CLVELDWrapper : public CLErrorBase {
 public:
  enum Code {
    kHasPolicy = 90,
    kRValueFailed = 91,
    kVerifyCertFailed = 92,
    kBase64DecodeFailed = 9903,
    kBase64EncodeFailed = 9904,
    kNullArgument = 4096,
  };

  CLVELDWrapper();
  ~CLVELDWrapper() override;

  // Private keys and PFX files.
  int DecryptEncPrivateKeyInfo(const ByteString& encryptedPrivateKeyInfo, const ByteString& password,
                               ByteString& privateKeyInfoOut);
  int EncryptPrivateKey(const ByteString& privateKeyInfo, const ByteString& password,
                        ByteString& encryptedPrivateKeyInfoOut, int pbeCode);
  int MakePrivateKeyV2(const ByteString& randomNumber, ByteString& privateKeyInfo);
  int GetRValueFromEncPrivateKeyInfo(ByteString& privateKeyInfo, ByteString& randomNumberOut,
                                     unsigned char keepAttribute);
  int ParsePFX(const ByteString& pfx, const ByteString& password, ByteString& certificateOut,
               ByteString& privateKeyInfoOut);
  int MakePFX(const ByteString& certificate, const ByteString& privateKeyInfo, const ByteString& password,
              ByteString& pfxOut);

  // Enveloped and signed data, bare signatures.
  int EnvelopData(const ByteString& recipientCertificate, const ByteString& data, ByteString& envelopedDataOut);
  int OpenEnvelopedData(const ByteString& envelopedData, const ByteString& certificate,
                        const ByteString& privateKeyInfo, ByteString& contentOut);
  int MakeSignedData(const ByteString& certificate, const ByteString& privateKeyInfo, const ByteString& data,
                     ByteString& signedDataOut);
  int MakeSignedData_Hash(const ByteString& certificate, const ByteString& privateKeyInfo, const ByteString& hash,
                          int hashAlgorithm, ByteString& signedDataOut);
  int AddSignedData(const ByteString& certificate, const ByteString& privateKeyInfo, const ByteString& signedData,
                    ByteString& signedDataOut);
  int VerifySignedData(const ByteString& signedData, ByteString& contentOut);
  int VerifySignedData_Hash(const ByteString& signedData, const ByteString& hash, ByteString& certificateOut);
  int GetCertFromSignedData(const ByteString& signedData, ByteString& certificateOut);
  int GetSigningTime(const ByteString& signedData, ByteString& signingTimeOut);
  int MakeSignature(int hashAlgorithm, const ByteString& certificate, const ByteString& privateKeyInfo,
                    const ByteString& data, ByteString& signatureOut);
  int VerifySignature(const ByteString& certificate, const ByteString& data, const ByteString& signature,
                      int hashAlgorithm, int usePSS);

  // Three-key triple DES in CBC mode with PKCS#5 padding, and random bytes.
  int Encrypt(const ByteString& key, const ByteString& iv, const ByteString& data, ByteString& ciphertextOut);
  int Decrypt(const ByteString& key, const ByteString& iv, const ByteString& ciphertext, ByteString& plaintextOut);
  int Random(int length, ByteString& randomOut);

  // Digests and Base64.
  int MakeHash(const ByteString& data, ByteString& hashOut, int algorithm);
  int MakeHashBig(const char* path, ByteString& hashOut, int algorithm);
  int Base64Enc(const ByteString& input, ByteString& output);
  int Base64Dec(const ByteString& input, ByteString& output);

  // Certificates and CRLs.
  int VerifyCert(const ByteString& certificate);
  // Whether the identity number and random number reproduce the VID of the
  // certificate's identity data; neither reaches a trace.
  int VerifyVID(const ByteString& certificate, const ByteString& randomNumber, const ByteString& identityNumber);
  int CheckCertPolicyOID(const ByteString& policyOID, const ByteString& certificate);
  int GetPolicyOID(const ByteString* certificate, ByteString* policyOIDOut);
  int GetIssuerDNOrganization(const ByteString& certificate, ByteString& organizationOut);
  int GetSubjectFullDN(const ByteString& certificate, ByteString& subjectDNOut);
  int GetTermOfValidity(const ByteString& certificate, ByteString& notBeforeOut, ByteString& notAfterOut);
  int ParseCert(const ByteString& certificate, ByteString& serialNumberOut, ByteString& issuerDNOut,
                ByteString& subjectDNOut, ByteString& notBeforeOut, ByteString& notAfterOut, ByteString& crlURLOut);
  int ParseCert(const ByteString& certificate, ByteString& serialNumberOut, ByteString& issuerDNOut,
                ByteString& subjectDNOut, const char* timeFormat, ByteString& notBeforeOut, ByteString& notAfterOut,
                ByteString& crlURLOut);
  int ParseCert(const ByteString& certificate, ByteString& serialNumberOut, ByteString& issuerDNOut,
                ByteString& versionOut, ByteString& subjectDNOut, const char* timeFormat, ByteString& notBeforeOut,
                ByteString& notAfterOut, ByteString& crlURLOut, ByteString& signatureAlgorithmNameOut,
                ByteString& policyOIDOut);
  // These four pass the facade's code through, with no line of their own.
  int CheckTermOfValidity();
  int CheckTermOfValidity(const ByteString& certificate);
  int CheckValidityAtDate(const ByteString& certificate, int64_t time);
  // A revocation answer needs the CA certificate that signed the CRL.
  int CheckRevocation(const ByteString& certificate, const ByteString& caCertificate, const ByteString& crl,
                      unsigned char* revokedOut);
  int ParseCRL(const ByteString& crl, int* versionOut, ByteString& signatureAlgorithmOut, ByteString& issuerDNOut,
               ByteString& thisUpdateOut, ByteString& nextUpdateOut, int* revokedCountOut);
  // The token's fields, then the TSA certificate's subject DN text and its
  // "cn=" component as the TSA name (empty when it has none).
  int ParseTimeStampToken(const ByteString& token, ByteString& tsaNameOut, ByteString& tsaSubjectDNOut,
                          ByteString& policyOut, ByteString& hashAlgorithmOut, ByteString& hashedMessageOut,
                          ByteString& serialNumberOut, ByteString& genTimeOut, ByteString& nonceOut,
                          ByteString& tsaCertificateOut);
  int getParseCRLInfo(const ByteString& crl, int* versionOut, ByteString& issuerDNOut, ByteString& thisUpdateOut,
                      ByteString& nextUpdateOut, ByteString& signatureAlgorithmOut, int* revokedCountOut,
                      ByteString& revokedListOut);

 private:
  // The one body of every method with a trace line: make a Facade, run
  // `call` on it, keep its value in resultCode; on 0 or less hand the
  // results out with `copy` and return 0, else put the line with the
  // facade's trace under it in front of ours and return the value.
  template <class Facade, class Call, class Copy>
  int Run(const char* location, const char* step, Call call, Copy copy);
};
