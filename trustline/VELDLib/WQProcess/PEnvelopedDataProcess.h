// Opens a CMS EnvelopedData (RFC 5652), bare or inside a ContentInfo. The
// caller says who it is (its certificate and private key, an issuer name
// and serial number with the key, or a key-encryption-key identifier and
// key); parsing finds that recipient among the key transport, key
// agreement and key-encryption-key RecipientInfos, recovers the content
// key and keeps the cipher, mode, IV, content type and ciphertext, which
// getContent decrypts. The recipients can also be listed without
// decrypting anything, and a matching key transport recipient can leave
// its encrypted key to the caller (no private key set).
//
// Each parse starts clean: nothing of an earlier message is used. A
// malformed or foreign RecipientInfo before the caller's is passed over
// (and so is a kari for someone else whose originator certificate is
// absent); only the caller's own recipient can fail the parse. kari, kekri
// and originatorKey are read in both tag forms, the records' and RFC
// 5652's; an ECDH originator key sent without its curve takes the curve of
// the caller's own key.
//
// Every method returns 0 or its failure code with the trace
// "[file:line]PEnvelopedDataProcess::method-member(code)" chained with the
// callee's. Keys, IVs and the PrivateKeyInfo live in byte strings, which
// wipe what they release.
//
// `PEnvelopedDataProcess` opens a message for a certificate and key, an
// issuer and serial number, or a key-encryption key, and lists the
// recipients. Each parse starts clean; a malformed or foreign recipient (a
// kari for someone else whose originator certificate is absent included)
// before the caller's is passed over, and only the caller's own can fail
// the parse; kari, kekri and originatorKey are read in both tag forms; an
// ECDH originator key sent without its curve takes the curve of the
// caller's key; DES-OFB and SEED-OFB identifiers read back. The key
// operations' ECDH is the cofactor one, while the scheme both sides label
// is the standard one: on sect163k1 and c2pnb163v1 (cofactor 2) the private
// scalar is halved modulo the order before the agreement, so openssl
// agrees. The tests run `openssl cms` both ways on a fixture script's keys
// and messages (`tests/make_enveloped_data_fixtures.sh`;
// `tests/envelope_tags.py` puts our tags into RFC 5652's form for openssl);
// `fuzz_enveloped_data_process` reads arbitrary messages and recipient
// lists; `trustline_enveloped_data_benchmark` opens a 1 KB message beside
// `CMS_decrypt`.
#pragma once

#include <memory>

#include "ByteString.h"
#include "PObject.h"

class RAlgorithmIdentifier;
class RCertificateSet;
class ROriginatorIdentifierOrKey;
class RRecipientEncryptedKeys;
class RRecipientInfos;

class PEnvelopedDataProcess : public PObject {
 public:
  PEnvelopedDataProcess();
  ~PEnvelopedDataProcess() override;

  // The own certificate and PrivateKeyInfo; the key is kept only when the
  // certificate reads.
  int setRecipientIdentifier(const ByteString& certificate, const ByteString& privateKeyInfo);
  // The own issuer as DN text and serial octets (no key identifier); 0.
  int setRecipientIdentifier(const ByteString& issuerDN, const ByteString& serialNumber,
                             const ByteString& privateKeyInfo);
  void setKeyEncryptionKey(const ByteString& keyId, const ByteString& keyEncryptionKey);

  int parseEnvelopedData(const ByteString& input);
  int getContent(ByteString& out);
  int getContentType(ByteString& out);
  void getEncryptedKey(ByteString& out);
  void setContentEncryptionKey(const ByteString& key);
  void getSymmetricKey(ByteString& key, ByteString& iv);
  void getSymmetricAlgorithm(int* algId, int* encMode, ByteString& key, ByteString& iv);

  // Listing: getRecipientCnt loads the recipients of a message; the
  // per-index getters read what it loaded.
  int getRecipientCnt(const ByteString& input, int* count);
  // 1 key transport by issuer and serial number, 2 by key identifier.
  int getRecipientInfoType(int index, int* type);
  int getRecipientInfo_ktri_IssAndSerialNum(int index, ByteString& issuerDN, ByteString& serialNumber);
  int getRecipientInfo_ktri_SubjectKeyID(int index, ByteString& keyId);
  int getRecipientInfo(int index, int* type, ByteString& first, ByteString& second);

  // The EnvelopedData DER, out of a ContentInfo when the input is one.
  int getPureEnvData(const ByteString& input, ByteString& out);
  int findMyRecipientInfo(RRecipientInfos& recipients);
  int findInKeyTransRecipientInfo(const ByteString& recipientInfo, bool& found);
  int findInKeyAgreeRecipientInfo(const ByteString& recipientInfo, bool& found);
  int findInKEKRecipientInfo(const ByteString& recipientInfo, bool& found);
  // kind 1: `identifier` is an IssuerAndSerialNumber; 2: the [0] key
  // identifier alternative.
  int findOriginaterPubKey(int kind, const ByteString& identifier, ByteString& publicKeyInfo);

 private:
  // The DN text and serial octets of an IssuerAndSerialNumber, reported
  // under `method` with its codes for the decoding, the issuer's text
  // (with `dnText`) and the serial.
  int readIssuerAndSerial(const char* method, const char* label, const int (&codes)[3], const char* dnText,
                          const ByteString& der, ByteString& issuerDN, ByteString& serial);
  // Whether an issuer's DN text and serial octets name the caller's
  // certificate (never when the caller gave no issuer).
  bool isCallersIssuerAndSerial(const ByteString& issuerDN, const ByteString& serial);
  // Forgets everything an earlier parse found.
  void resetMessage();
  // The originator's key as a SubjectPublicKeyInfo that names its curve
  // (findInKeyAgreeRecipientInfo's codes 20 to 22).
  int completeOriginatorKey(const ByteString& originatorKey, ByteString& publicKeyInfo);
  // The steps of findInKeyAgreeRecipientInfo, under its codes: the
  // caller's entry among the recipient encrypted keys (9 to 18), the
  // originator's SubjectPublicKeyInfo (4 to 7, 20 to 22) and the key wrap
  // the agreement's parameters name (23 to 28).
  int findKariRecipient(RRecipientEncryptedKeys& encryptedKeys, bool& found, ByteString& encryptedKey);
  int kariOriginatorKey(ROriginatorIdentifierOrKey& originator, bool standardEcdh, ByteString& originatorKey);
  int kariWrapAlgorithm(RAlgorithmIdentifier& keyEncryption, int& algId);
  // The content-encryption algorithm and its IV (codes 8 to 16 of
  // parseEnvelopedData).
  int readContentAlgorithm(RAlgorithmIdentifier& algorithm);

  ByteString m_bsSubjectKeyId;
  ByteString m_bsIssuerDN;
  ByteString m_bsSerialNumber;
  ByteString m_bsKEKId;
  ByteString m_bsKEK;
  ByteString m_bsPrivateKeyInfo;
  ByteString m_bsEncryptedKey;
  ByteString m_bsKey;
  ByteString m_bsIv;
  int m_nSymmetricAlgorithmId;
  int m_nEncMode;
  ByteString m_bsContentType;
  ByteString m_bsEncryptedContent;
  std::unique_ptr<RCertificateSet> m_pCertSet;
  std::unique_ptr<RRecipientInfos> m_pRecInfos;
};
