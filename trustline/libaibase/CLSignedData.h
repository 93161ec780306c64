// The client's signed-data facade: signs data into a CMS SignedData (in a
// ContentInfo, signingTime on, the signer by issuer and serial number),
// signs a digest made elsewhere into a detached one, adds a signer to a
// SignedData, verifies one and hands out its content, the signer's
// certificate or its signing time, and makes and checks bare signatures.
//
// Codes: 70 a format other than 4; 71 the content or the SignedData taken
// over; 72 the signer (also a hash the signer cannot use); 73 the build
// (MakeSignedData_Hash also for the digest); 74 the parse and verification,
// a missing signingTime, and MakeSignature; 75 no signer certificate
// (ParseSignedDataMultiCert: not 1 to 3 of them); 76 a signature that does
// not verify. A failed call adds one trace line and leaves the results of
// an earlier success in place.
//
// Each method runs one processing or crypto object, keeps its result in a
// member (reference getters), returns 0 or a fixed code of its class and on
// failure adds one trace line with the failed object's trace as detail; the
// texts sit in `ClientTexts.h`. `CLSignedData` signs in a
// ContentInfo with signingTime, signs a digest detached under the algorithm
// that made it (0 is SHA-1), adds a signer, verifies, and hands out the
// certificate that signed (not the first of the set); a signer without
// signingTime fails with 74 rather than read as 1970. Signing times are
// local time of their own instant from 64-bit times. Passwords end at their
// first zero byte; results pass through wiping byte strings and reach the
// members only on success.
#pragma once

#include "ByteString.h"
#include "CLErrorBase.h"

class PSignedData;
class PSignedDataProcess;

class CLSignedData : public CLErrorBase {
 public:
  // The one format offered: the SignedData in a ContentInfo.
  enum : int { kFormatContentInfo = 4 };

  CLSignedData();
  ~CLSignedData() override;

  int MakeSignedData(int format, const ByteString& certificate, const ByteString& privateKeyInfo,
                     const ByteString& data);
  // `hash` is the digest of the content under hashAlgorithm (0 is SHA-1);
  // the signer uses the same algorithm. option 2 gives the bare, detached
  // SignedData.
  int MakeSignedData_Hash(unsigned char option, const ByteString& certificate, const ByteString& privateKeyInfo,
                          const ByteString& hash, int hashAlgorithm);
  int AddSignedData(int format, const ByteString& certificate, const ByteString& privateKeyInfo,
                    const ByteString& signedData);

  // Verifies every signer and keeps the content.
  int VerifySignedData(const ByteString& signedData);
  // Verifies a detached SignedData against the content's digest and keeps
  // the certificate of the first signer.
  int VerifySignedData_Hash(const ByteString& signedData, const ByteString& hash);
  int ParseSignedData(const ByteString& signedData);
  // Verifies a SignedData of one to three signer certificates; keeps none.
  int ParseSignedDataMultiCert(const ByteString& signedData);
  // The first signer's signingTime as local "YYYY/MM/DD hh:mm:ss".
  int GetSigningTime(const ByteString& signedData);

  int MakeSignature(int hashAlgorithm, const ByteString& certificate, const ByteString& privateKeyInfo,
                    const ByteString& data, ByteString& signatureOut);
  int VerifySignature(const ByteString& certificate, const ByteString& data, const ByteString& signature,
                      int hashAlgorithm, int usePSS);

  ByteString& GetCert() { return m_bsCert; }
  ByteString& GetSignedData() { return m_bsSignedData; }
  ByteString& GetContent() { return m_bsContent; }
  ByteString& GetSigningTimeText() { return m_bsSigningTime; }

 private:
  // The one format (else 70): a ContentInfo with signingTime at making.
  int openContentInfo(const char* location, int format, PSignedData& builder);
  // addSignerCert (72) and makeSignedData (73) into m_bsSignedData.
  int addSignerAndMake(const char* location, PSignedData& builder, const ByteString& certificate,
                       const ByteString& privateKeyInfo, int hashAlgorithm);
  // parseSignedData with verification; 74 and its line on failure.
  int parseVerified(const char* location, PSignedDataProcess& process, const ByteString& signedData);
  // The number of signer certificates must lie in [least, most]; else 75.
  int requireSigners(const char* location, PSignedDataProcess& process, int least, int most);
  // The first signer's certificate into m_bsCert; 75 when there is none.
  int keepSignerCert(const char* location, PSignedDataProcess& process);

  ByteString m_bsCert;
  ByteString m_bsSignedData;
  ByteString m_bsContent;
  ByteString m_bsSigningTime;
};
