// Builds one CMS EnvelopedData (RFC 5652) per object: the caller picks how
// recipients are named and which kind of RecipientInfo they get, the
// content cipher and the content, adds recipients one by one (from a
// certificate, or from a key-encryption-key identifier and key), may add
// originator certificates, CRLs and unprotected attributes, and asks for
// the DER, bare or inside a ContentInfo.
//
// Recipients: key transport (RSA PKCS#1 v1.5 or RSAES-OAEP with SHA-1),
// key agreement (ephemeral-static and static-static DH, single-pass ECDH)
// and key-encryption keys (Triple-DES or RC2 key wrap). The kari and kekri
// alternatives and an originatorKey are written as the records write them:
// a constructed context tag around the whole SEQUENCE.
//
// Every method returns 0 or the code of its failing step with the trace
// "[file:line]PEnvelopedData::method-member(code)" chained with the
// callee's. The content-encryption key, its IV and the originator's
// PrivateKeyInfo live in byte strings, which wipe what they release.
//
// `PEnvelopedData` envelops content for key-transport recipients (RSA
// PKCS#1 v1.5 or OAEP with SHA-1, named by issuer and serial number or by
// the SHA-1 of the key), single-pass ECDH recipients (an originator key,
// the Triple-DES or RC2 key wrap) and key-encryption-key recipients, with
// DES, Triple DES, SEED, ARIA or RC2 content, originator certificates and
// CRLs and unprotected attributes, bare or inside a ContentInfo. It writes
// no identifier it cannot name truthfully (Triple DES or RC2 outside CBC
// fail with 5 before anything is encrypted; SEED in OFB is named but the
// engine has no such mode: 14), refuses a message without recipients (3),
// and writes the Triple-DES key wrap with NULL parameters. kari, kekri and
// originatorKey are written as the records write them, a constructed tag
// around the whole SEQUENCE.
#pragma once

#include <memory>

#include "ByteString.h"
#include "PObject.h"

class RAttributes;
class RKeyAgreeRecipientInfo;
class ROriginatorInfo;
class RRecipientInfos;
class RTBSCertificate;

// How recipients are named (choiceRecipientIdentifier).
enum : int { ISSUERANDSERIALNUMBER = 1, SUBJECT_KEY_IDENTIFIER = 2 };
// The kind of RecipientInfo the next add makes (choiceRecipientType).
enum : int { KEY_TRANS_RECIPIENT_INFO = 1, KEY_AGREE_RECIPIENT_INFO = 2, KEK_RECIPIENT_INFO = 3 };
// How a key agreement names its originator (choiceOriginatorIdentifierorKey).
enum : int { ISSUER_ANDSERIAL_NUMBER = 1, ORIGINATOR_SUBJECT_KEY_IDENTIFIER = 2, ORIGINATOR_PUBLIC_KEY = 3 };

// Bits of setMakeOption.
enum : unsigned char {
  ENVELOP_OPTION_OAEP = 0x01,          // RSAES-OAEP for rsaEncryption recipients
  ENVELOP_OPTION_CONTENT_INFO = 0x02,  // the result inside a ContentInfo
  ENVELOP_OPTION_DETACHED = 0x04,      // no encryptedContent
};

class PEnvelopedData : public PObject {
 public:
  PEnvelopedData();
  ~PEnvelopedData() override;

  // 1 for a value outside the choices, the member unchanged.
  int choiceRecipientIdentifier(int choice);
  int choiceRecipientType(int choice);
  int choiceOriginatorIdentifierorKey(int choice);

  // The kari originator: its certificate (or SubjectPublicKeyInfo when it
  // is named by its key) and its PrivateKeyInfo.
  void setOriginatorCertAndKey(const ByteString& certOrPublicKeyInfo, const ByteString& privateKeyInfo);
  // EncMode 0 means CBC.
  void setSymmetricAlgorithm(int algId, int encMode);
  // A non-empty key given here is never replaced by a drawn one.
  void setSymmetricKey(const ByteString& key, const ByteString& iv);
  void setContentType(const ByteString& oid);
  void setTobeEnvelopedData(const ByteString& content);
  // ORs the bits in; they are never cleared.
  void setMakeOption(unsigned char option);

  // One RecipientInfo of the kind chosen, appended. For kekri `cert` is the
  // key-encryption-key identifier and `keyEncryptionKey` the key.
  int addRecipientByCert(const ByteString& cert);
  int addRecipientByCert(const ByteString& cert, const ByteString* keyEncryptionKey);

  // DER of a CertificateSet / of a SET OF CertificateList; a later call
  // replaces the earlier set.
  int setOriginatorCertset(const ByteString& certSet);
  int setOriginatorCrls(const ByteString& crls);
  // One Attribute's DER, or its type and one value's DER.
  int addUnProtectedAttr(const ByteString& attribute);
  int addUnProtectedAttr(const ByteString& type, const ByteString& value);

  // The EnvelopedData (or the ContentInfo around it); written only on
  // success, and repeatable.
  int makeEnvelopedData(ByteString& out);

  void getSymmetricKey(ByteString& key, ByteString& iv);
  // A fresh key and IV of the cipher's lengths (RC4: no IV, `iv` untouched).
  int makeSymetricKey(ByteString& key, ByteString& iv, int algId);

  int recipientInfoIsKTRI(RTBSCertificate& tbsCert, ByteString& recipientInfo, const ByteString& keyAlgorithm);
  int recipientInfoIsKARI(RTBSCertificate& tbsCert, ByteString& recipientInfo);
  int recipientInfoIsKEKRI(const ByteString& keyId, const ByteString& keyEncryptionKey, ByteString& recipientInfo);

 private:
  // The kari's originator (and, for static-static DH, its keying
  // material) and the originator's key algorithm; 0 or the failing step's
  // code of recipientInfoIsKARI.
  int kariOriginator(RKeyAgreeRecipientInfo& kari, ByteString& agreementKey);
  // The originator given by its SubjectPublicKeyInfo (codes 15 to 23).
  int kariOriginatorPublicKey(RKeyAgreeRecipientInfo& kari, ByteString& agreementKey);
  // The key agreement algorithm with the key wrap as its parameters (codes
  // 24 to 35).
  int kariKeyEncryption(RKeyAgreeRecipientInfo& kari, const ByteString& agreementKey);
  // The recipient's identifier and the content key wrapped under the agreed
  // key (codes 36 to 48).
  int kariEncryptedKey(RKeyAgreeRecipientInfo& kari, RTBSCertificate& tbsCert, const ByteString& agreementKey);

  unsigned char m_ucVersionFlags;
  unsigned char m_ucMakeOption;
  int m_nRecIdentifier;
  int m_nRecipientType;
  int m_nOriginatorIdentifierorKey;
  ByteString m_bsKey;
  ByteString m_bsIv;
  int m_nSymmetricAlgorithmId;
  int m_nEncMode;
  std::unique_ptr<RRecipientInfos> m_pRecipientInfos;
  ByteString m_bsContentType;
  ByteString m_bsOriginatorCertOrPubKeyInfo;
  ByteString m_bsOriginatorPrivateKeyInfo;
  ByteString m_bsUKM;
  ByteString m_bsTobeEnvelopedData;
  std::unique_ptr<ROriginatorInfo> m_pOriginatorInfo;
  std::unique_ptr<RAttributes> m_pUnprotectedAttrs;
};
