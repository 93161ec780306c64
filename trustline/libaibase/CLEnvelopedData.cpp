#include "CLEnvelopedData.h"

#include "ClientTexts.h"
#include "PEnvelopedData.h"
#include "PEnvelopedDataProcess.h"
#include "WQAlgID.h"

CLEnvelopedData::CLEnvelopedData() = default;

CLEnvelopedData::~CLEnvelopedData() = default;

int CLEnvelopedData::Envelop(int option, const ByteString& recipientCertificate, const ByteString& data) {
  PEnvelopedData envelope;
  if (option == kOptionContentInfo) envelope.setMakeOption(ENVELOP_OPTION_CONTENT_INFO);
  envelope.choiceRecipientType(KEY_TRANS_RECIPIENT_INFO);
  envelope.choiceRecipientIdentifier(ISSUERANDSERIALNUMBER);
  // Mode 0 is the builder's default, CBC; no OAEP bit, so an RSA recipient
  // gets PKCS#1 v1.5 key transport, which every reader of ours takes.
  envelope.setSymmetricAlgorithm(ALGID_DES_EDE3, 0);
  envelope.setTobeEnvelopedData(data);
  resultCode = envelope.addRecipientByCert(recipientCertificate);
  if (resultCode > 0) {
    CL_TRACE(cltext::kEnvelop, cltext::kStepAddRecipient, 30, envelope.getErrorMessage().getString());
    return 30;
  }
  ByteString out;
  resultCode = envelope.makeEnvelopedData(out);
  if (resultCode > 0) {
    CL_TRACE(cltext::kEnvelop, cltext::kStepMakeEnveloped, 31, envelope.getErrorMessage().getString());
    return 31;
  }
  m_bsOutput = out;
  return 0;
}

int CLEnvelopedData::OpenEnvelop(const ByteString& envelopedData, const ByteString& certificate,
                                 const ByteString& privateKeyInfo) {
  PEnvelopedDataProcess opener;
  resultCode = opener.setRecipientIdentifier(certificate, privateKeyInfo);
  if (resultCode > 0) {
    CL_TRACE(cltext::kOpenEnvelop, cltext::kStepSetRecipient, 32, opener.getErrorMessage().getString());
    return 32;
  }
  resultCode = opener.parseEnvelopedData(envelopedData);
  if (resultCode > 0) {
    CL_TRACE(cltext::kOpenEnvelop, cltext::kStepParseEnveloped, 33, opener.getErrorMessage().getString());
    return 33;
  }
  // The content goes through a local (wiped when it goes) so that a failed
  // decryption neither leaves a wrong plaintext nor replaces an earlier one.
  ByteString content;
  resultCode = opener.getContent(content);
  if (resultCode > 0) {
    CL_TRACE(cltext::kOpenEnvelop, cltext::kStepGetContent, 34, opener.getErrorMessage().getString());
    return 34;
  }
  m_bsOutput = content;
  return 0;
}
