// The state the server side of a CMP exchange (RFC 4210) answers from: the
// PKIStatusInfo to send (status, failure bits, free text), a key-management
// key pair generated here for the requester (its private key in a wiping
// byte string), the public key of an old signing certificate, the
// protection algorithm of a password-based MAC, room for a list of other
// certificates, and a set of byte strings and flag bytes whose roles the
// class leaves to its user. It encodes no message of its own; nothing in
// the library calls it.
//
// The failure bits are packed as the time-stamp response reader packs a
// PKIFailureInfo: bit n of the BIT STRING at bit 31-n
// (`internal/FailureInfo.h`). A negative count for the room for other
// certificates is refused (4) and changes nothing.
//
// The role-less fields are numbered in declaration order (flag bytes A to
// F, byte strings 1 to 20) and their accessors carry those numbers, since
// the class fixes no meaning for them: only their number, order and which
// of them can be set or read. Getters hand out the member itself; setters
// copy their argument in.
//
// Methods with codes return 0 or the failing step's code and write the
// trace "[file:line]PCMPSvrCodeBase::method-member(code)"; none of them
// touches the kept error code.
#pragma once

#include <memory>

#include "ByteString.h"
#include "PObject.h"
#include "internal/FailureInfo.h"

class RAlgorithmIdentifier;

class PCMPSvrCodeBase : public PObject {
 public:
  PCMPSvrCodeBase();
  ~PCMPSvrCodeBase() override;
  PCMPSvrCodeBase(const PCMPSvrCodeBase&) = delete;
  PCMPSvrCodeBase& operator=(const PCMPSvrCodeBase&) = delete;

  // PKIStatus values of RFC 4210.
  void setPKIStatusAccepted() { m_nPKIStatus = 0; }
  void setPKIStatusGrantedWithMods() { m_nPKIStatus = 1; }
  void setPKIStatusRejection() { m_nPKIStatus = 2; }
  void setPKIStatusWaiting() { m_nPKIStatus = 3; }
  void setPKIStatusRevocationWarning() { m_nPKIStatus = 4; }
  void setPKIStatusRevocationNotification() { m_nPKIStatus = 5; }
  void setPKIStatusKeyUpdateWarning() { m_nPKIStatus = 6; }

  // PKIFailureInfo bits, each ORed in (bits 10 to 13 and 23 have none).
  void setFailInfoBadAlg() { addFailure(wqprocess_internal::kBadAlg); }
  void setFailInfoBadMessageCheck() { addFailure(wqprocess_internal::kBadMessageCheck); }
  void setFailInfoBadRequest() { addFailure(wqprocess_internal::kBadRequest); }
  void setFailInfoBadTime() { addFailure(wqprocess_internal::kBadTime); }
  void setFailInfoBadCertId() { addFailure(wqprocess_internal::kBadCertId); }
  void setFailInfoBadDataFormat() { addFailure(wqprocess_internal::kBadDataFormat); }
  void setFailInfoWrongAuthority() { addFailure(wqprocess_internal::kWrongAuthority); }
  void setFailInfoIncorrectData() { addFailure(wqprocess_internal::kIncorrectData); }
  void setFailInfoMissingTimeStamp() { addFailure(wqprocess_internal::kMissingTimeStamp); }
  void setFailInfoBadPOP() { addFailure(wqprocess_internal::kBadPOP); }
  void setFailInfoTimeNotAvailable() { addFailure(wqprocess_internal::kTimeNotAvailable); }
  void setFailInfoUnacceptedPolicy() { addFailure(wqprocess_internal::kUnacceptedPolicy); }
  void setFailInfoUnacceptedExtension() { addFailure(wqprocess_internal::kUnacceptedExtension); }
  void setFailInfoAddInfoNotAvailable() { addFailure(wqprocess_internal::kAddInfoNotAvailable); }
  void setFailInfoBadSenderNonce() { addFailure(wqprocess_internal::kBadSenderNonce); }
  void setFailInfoBadCertTemplate() { addFailure(wqprocess_internal::kBadCertTemplate); }
  void setFailInfoSignerNotTrusted() { addFailure(wqprocess_internal::kSignerNotTrusted); }
  void setFailInfoTransactionIdInUse() { addFailure(wqprocess_internal::kTransactionIdInUse); }
  void setFailInfoUnsupportedVersion() { addFailure(wqprocess_internal::kUnsupportedVersion); }
  void setFailInfoSystemUnavail() { addFailure(wqprocess_internal::kSystemUnavail); }
  void setFailInfoSystemFailure() { addFailure(wqprocess_internal::kSystemFailure); }
  void setFailInfoDuplicateCertReq() { addFailure(wqprocess_internal::kDuplicateCertReq); }

  // Status 0, no failure bits, no free text.
  void resetPKIStatusInfo();
  void setFreeText(const ByteString& text) { m_bsFreeText = text; }
  int getPKIStatus() const { return m_nPKIStatus; }
  // Bit n of the PKIFailureInfo BIT STRING is bit 31-n.
  int getFailInfo() const { return m_nFailInfo; }
  const ByteString& getFreeText() const { return m_bsFreeText; }

  // A new key-management pair by the key-pair algorithm number of
  // PGenKeyPair, without domain parameters (so 13, which needs them,
  // fails). 0, or 1 "genKeyPair" with the generator's trace.
  int generateKmKeyPair(int algorithm);
  void setKmKeyPair(const ByteString& privateKeyInfo, const ByteString& publicKeyInfo);
  // The private key is held in a byte string, which wipes what it replaces
  // and what it releases at destruction.
  void setKmPrivateKeyInfo(const ByteString& privateKeyInfo) { m_bsKmPrivateKeyInfo = privateKeyInfo; }
  void setKmPublicKeyInfo(const ByteString& publicKeyInfo) { m_bsKmPublicKeyInfo = publicKeyInfo; }
  ByteString& getKmPrivateKeyInfo() { return m_bsKmPrivateKeyInfo; }
  ByteString& getKmPublicKeyInfo() { return m_bsKmPublicKeyInfo; }

  // Keeps the certificate's SubjectPublicKeyInfo; 0, or 2 "certUtil" with
  // the certificate utility's trace.
  int setOldSignCert(const ByteString& certificate);
  ByteString& getOldSignPubKeyInfo() { return m_bsOldSignPubKeyInfo; }

  // Copies the identifier through its DER; 0, 1 "m_pProtectionAlgOfPBM"
  // when the record cannot be made, 2 the same label with the record's text
  // when the copy fails.
  int setProtectionAlg(RAlgorithmIdentifier& algorithm);
  // The held identifier, or null before the first setProtectionAlg.
  RAlgorithmIdentifier* getProtectionAlg() { return m_pProtectionAlgOfPBM.get(); }

  // Makes the three lists anew, n + 1 empty byte strings each, and sets the
  // count to n. 1, 2, 3 when the first, second, third list cannot be made
  // (it and the ones after it are then null, the count unchanged); 4
  // "nCount" for a negative n, which leaves everything as it was.
  int setOtherCertCnt(int count);
  int getOtherCertCnt() const { return m_nOtherCertCnt; }
  // The lists themselves (null until setOtherCertCnt); no method fills them.
  ByteString* getOtherPubKeyInfos() { return m_pOtherPubKeyInfo.get(); }
  ByteString* getOtherCerts() { return m_pOtherCert.get(); }
  ByteString* getOtherOldCertSerialNums() { return m_pOtherOldCertSerialNum.get(); }

  // The role-less fields.
  void setFlagA(unsigned char value) { m_ucFlagA = value; }
  void setFlagB(unsigned char value) { m_ucFlagB = value; }
  void setFlagC(unsigned char value) { m_ucFlagC = value; }
  void setFlagD(unsigned char value) { m_ucFlagD = value; }
  unsigned char getFlagD() const { return m_ucFlagD; }
  // Nothing sets flag E after construction.
  unsigned char getFlagE() const { return m_ucFlagE; }
  ByteString& getBytes1() { return m_bs1; }
  void setBytes2(const ByteString& value) { m_bs2 = value; }
  ByteString& getBytes3() { return m_bs3; }
  ByteString& getBytes4() { return m_bs4; }
  ByteString& getBytes5() { return m_bs5; }
  void setBytes8(const ByteString& value) { m_bs8 = value; }
  ByteString& getBytes9() { return m_bs9; }
  void setBytes11(const ByteString& value) { m_bs11 = value; }
  void setBytes12And13(const ByteString& value12, const ByteString& value13);
  void setBytes14(const ByteString& value) { m_bs14 = value; }
  ByteString& getBytes15() { return m_bs15; }
  void setBytes16(const ByteString& value) { m_bs16 = value; }
  void setBytes17(const ByteString& value) { m_bs17 = value; }
  void setBytes19And20(const ByteString& value19, const ByteString& value20);
  void getBytes19And20(ByteString& value19, ByteString& value20) const;
  void markFlagF() { m_ucFlagF = 1; }
  unsigned char getFlagF() const { return m_ucFlagF; }

 private:
  void addFailure(int bit) { m_nFailInfo |= wqprocess_internal::FailureMask(bit); }

  unsigned char m_ucFlagA = 0;
  unsigned char m_ucFlagB = 0;
  unsigned char m_ucFlagC = 0;
  unsigned char m_ucFlagD = 0;
  unsigned char m_ucFlagE = 0;
  ByteString m_bs1;
  ByteString m_bs2;
  ByteString m_bs3;
  ByteString m_bs4;
  ByteString m_bs5;
  ByteString m_bs6;
  ByteString m_bs7;
  ByteString m_bs8;
  ByteString m_bs9;
  ByteString m_bs10;
  ByteString m_bs11;
  ByteString m_bs12;
  ByteString m_bs13;
  ByteString m_bs14;
  ByteString m_bs15;
  ByteString m_bsKmPublicKeyInfo;
  ByteString m_bsKmPrivateKeyInfo;
  ByteString m_bs16;
  ByteString m_bs17;
  ByteString m_bsOldSignPubKeyInfo;
  ByteString m_bs18;
  int m_nPKIStatus = 0;
  int m_nFailInfo = 0;
  ByteString m_bsFreeText;
  ByteString m_bs19;
  ByteString m_bs20;
  std::unique_ptr<RAlgorithmIdentifier> m_pProtectionAlgOfPBM;
  unsigned char m_ucFlagF = 0;
  std::unique_ptr<ByteString[]> m_pOtherPubKeyInfo;
  std::unique_ptr<ByteString[]> m_pOtherCert;
  std::unique_ptr<ByteString[]> m_pOtherOldCertSerialNum;
  int m_nOtherCertCnt = 0;
};
