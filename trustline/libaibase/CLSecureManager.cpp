#include "CLSecureManager.h"

#include "CLAlert.h"
#include "CLPlain.h"
#include "internal/ClientTexts.h"

namespace {

void WipeAndClear(ByteString& secret) {
  secret.wipe();
  secret.clear();
}

}  // namespace

CLSecureManager::CLSecureManager(const ByteString* peerCert, const ByteString* privateKey) {
  if (peerCert && peerCert->getLength() > 0) m_bsPeerCert = *peerCert;
  if (privateKey && privateKey->getLength() > 0) m_bsPrivateKey = *privateKey;
}

CLSecureManager::~CLSecureManager() { ClearAll(); }

bool CLSecureManager::IsAlert(const ByteString& record) {
  CLAlert alert;
  return alert.IsAlert(record);
}

bool CLSecureManager::IsPlain(const ByteString& record) {
  CLPlain plain;
  return plain.IsPlain(record);
}

int CLSecureManager::MakePlainData(const ByteString& payload) {
  CLPlain plain;
  const int r = plain.MakePlain(1, payload);
  if (r > 0) {
    resultCode = r;
    CL_TRACE(cltext::kManagerMakePlain, cltext::kStepPlainMake, r, plain.GetErrorTrace().getString());
    return r;
  }
  m_bsOutput = plain.GetRecord();
  return 0;
}

int CLSecureManager::ParsePlain(const ByteString& record) {
  CLPlain plain;
  const int r = plain.ParsePlain(record);
  if (r > 0) {
    resultCode = r;
    CL_TRACE(cltext::kManagerParsePlain, cltext::kStepPlainParse, r, plain.GetErrorTrace().getString());
    return r;
  }
  m_bsOutput = plain.GetBody();
  return 0;
}

int CLSecureManager::MakeAlert(const ByteString& text) {
  CLAlert alert;
  const int r = alert.MakeAlert(1, text);
  if (r > 0) {
    resultCode = r;
    CL_TRACE(cltext::kManagerMakeAlert, cltext::kStepAlertMake, r, alert.GetErrorTrace().getString());
    return r;
  }
  m_bsOutput = alert.GetRecord();
  return 0;
}

int CLSecureManager::ParseAlert(const ByteString& record) {
  CLAlert alert;
  const int r = alert.ParseAlert(record);
  if (r > 0) {
    resultCode = r;
    CL_TRACE(cltext::kManagerParseAlert, cltext::kStepAlertParse, r, alert.GetErrorTrace().getString());
    return r;
  }
  m_bsOutput = alert.GetBody();
  return 0;
}

void CLSecureManager::ClearAll() {
  WipeAndClear(m_bsKeyMaterial);
  m_bsOutput.clear();
  WipeAndClear(m_bsSessionKey);
  WipeAndClear(m_bsIV);
  m_bsPeerCert.clear();
  WipeAndClear(m_bsPrivateKey);
}
