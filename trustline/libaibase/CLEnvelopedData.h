// The client's enveloped-data facade: data enveloped to one recipient
// certificate (key transport by issuer and serial number, the content under
// three-key triple DES in CBC mode), and an EnvelopedData opened with the
// own certificate and private key.
//
// Codes: Envelop 30 the recipient, 31 the build; OpenEnvelop 32 the own
// certificate or key, 33 the parse (also when the message is not for the
// caller), 34 the content. A failed call adds one trace line and leaves the
// result of an earlier success in place.
//
// Each method runs one processing or crypto object, keeps its result in a
// member (reference getters), returns 0 or a fixed code of its class and on
// failure adds one trace line with the failed object's trace as detail; the
// texts sit in `ClientTexts.h`. `CLEnvelopedData` envelops to one
// certificate (key transport by issuer and serial number, triple DES) and
// opens with the own certificate and key. Passwords end at their first zero
// byte; results pass through wiping byte strings and reach the members only
// on success.
#pragma once

#include "ByteString.h"
#include "CLErrorBase.h"

class CLEnvelopedData : public CLErrorBase {
 public:
  // Envelop's option for the result inside a ContentInfo; any other value
  // gives the bare EnvelopedData.
  enum : int { kOptionContentInfo = 2 };

  CLEnvelopedData();
  ~CLEnvelopedData() override;

  int Envelop(int option, const ByteString& recipientCertificate, const ByteString& data);
  int OpenEnvelop(const ByteString& envelopedData, const ByteString& certificate, const ByteString& privateKeyInfo);

  ByteString& GetOutput() { return m_bsOutput; }

 private:
  ByteString m_bsOutput;
};
