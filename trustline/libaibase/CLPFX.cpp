/*
 * Reads and writes a PKCS#12 file through a new PPKCS12 object on each call. ParsePFX fills
 * m_bsCert and m_bsPrivateKeyInfo, and MakePFX fills m_bsPFX. Each step's status goes to
 * resultCode, and a positive status ends the call with its own code and a trace line.
 */
#include "CLPFX.h"

#include "ClientTexts.h"
#include "PPKCS12.h"

CLPFX::CLPFX() = default;

CLPFX::~CLPFX() = default;

int CLPFX::ParsePFX(const ByteString& pfx, const ByteString& password) {
  PPKCS12 pkcs12;
  pkcs12.setPassword(password.getString());
  resultCode = pkcs12.setPKCS12Data(pfx);
  if (resultCode > 0) {
    CL_TRACE(cltext::kPfxParse, cltext::kStepPkcs12Read, 50, pkcs12.getErrorMessage().getString());
    return 50;
  }
  // The client signs with one identity: a file of several, or of
  // certificates alone, names none.
  if (pkcs12.getKeyAndCertCnt() != 1) {
    CL_TRACE(cltext::kPfxParse, cltext::NotOnePair(), 51, nullptr);
    return 51;
  }
  resultCode = pkcs12.getKeyAndCert(0, m_bsPrivateKeyInfo, m_bsCert);
  if (resultCode > 0) {
    CL_TRACE(cltext::kPfxParse, cltext::kStepPkcs12GetPair, 52, pkcs12.getErrorMessage().getString());
    return 52;
  }
  return 0;
}

int CLPFX::MakePFX(const ByteString& certificate, const ByteString& privateKeyInfo, const ByteString& password) {
  PPKCS12 pkcs12;
  pkcs12.setPassword(password.getString());
  resultCode = pkcs12.setKeyAndCert(privateKeyInfo, certificate);
  if (resultCode > 0) {
    CL_TRACE(cltext::kPfxMake, cltext::kStepPkcs12SetPair, 53, pkcs12.getErrorMessage().getString());
    return 53;
  }
  // Built in a local, so a failure with code 54 leaves an earlier m_bsPFX as it was.
  ByteString pfx;
  resultCode = pkcs12.makePKCS12Data(pfx);
  if (resultCode > 0) {
    CL_TRACE(cltext::kPfxMake, cltext::kStepPkcs12Make, 54, pkcs12.getErrorMessage().getString());
    return 54;
  }
  m_bsPFX = pfx;
  return 0;
}
