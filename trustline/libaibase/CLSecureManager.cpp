#include "CLSecureManager.h"

#include "CLAlert.h"
#include "CLPlain.h"
#include "internal/ClientTexts.h"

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
  return Keep(r, plain, cltext::kManagerMakePlain, cltext::kStepPlainMake, plain.GetRecord());
}

int CLSecureManager::ParsePlain(const ByteString& record) {
  CLPlain plain;
  const int r = plain.ParsePlain(record);
  return Keep(r, plain, cltext::kManagerParsePlain, cltext::kStepPlainParse, plain.GetBody());
}

int CLSecureManager::MakeAlert(const ByteString& text) {
  CLAlert alert;
  const int r = alert.MakeAlert(1, text);
  return Keep(r, alert, cltext::kManagerMakeAlert, cltext::kStepAlertMake, alert.GetRecord());
}

int CLSecureManager::ParseAlert(const ByteString& record) {
  CLAlert alert;
  const int r = alert.ParseAlert(record);
  return Keep(r, alert, cltext::kManagerParseAlert, cltext::kStepAlertParse, alert.GetBody());
}

int CLSecureManager::Keep(int r, CLErrorBase& record, const char* location, const char* step,
                          const ByteString& result) {
  if (r > 0) {
    resultCode = r;
    CL_TRACE(location, step, r, record.GetErrorTrace().getString());
    return r;
  }
  m_bsOutput = result;
  return 0;
}

void CLSecureManager::ClearAll() {
  // Byte strings wipe every buffer they release.
  m_bsKeyMaterial.clear();
  m_bsOutput.clear();
  m_bsSessionKey.clear();
  m_bsIV.clear();
  m_bsPeerCert.clear();
  m_bsPrivateKey.clear();
}
