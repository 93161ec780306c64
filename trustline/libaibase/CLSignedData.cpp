/*
 * Wraps the signed-data library objects behind fixed return codes. The make paths share
 * openContentInfo and addSignerAndMake, which store the built SignedData only after the signer is
 * added and the build succeeds. The read paths share parseVerified, then check the signer count
 * and keep the signer's certificate, the content or the formatted signing time. Each failing step
 * stores the library's own value in resultCode, writes one trace line with the library's message
 * and returns the class code, so resultCode and the return value can differ. Members change only
 * on success.
 */
#include "CLSignedData.h"

#include <climits>
#include <cstdint>

#include "ClientTexts.h"
#include "PPrivateKey.h"
#include "PPublicKey.h"
#include "PSignedData.h"
#include "PSignedDataProcess.h"
#include "internal/FacadeTime.h"

CLSignedData::CLSignedData() = default;

CLSignedData::~CLSignedData() = default;

int CLSignedData::openContentInfo(const char* location, int format, PSignedData& builder) {
  // Any format other than kFormatContentInfo (4) stops with 70 before the builder is configured.
  if (format != kFormatContentInfo) {
    CL_TRACE(location, cltext::UnsupportedSignedFormat(), 70, nullptr);
    return 70;
  }
  builder.setMakeOption(PSignedData::kContentInfo);
  builder.setSigningTime(nullptr);
  return 0;
}

int CLSignedData::addSignerAndMake(const char* location, PSignedData& builder, const ByteString& certificate,
                                   const ByteString& privateKeyInfo, int hashAlgorithm) {
  // resultCode keeps the library's value even on success, where it is 0 or below.
  resultCode = builder.addSignerCert(certificate, privateKeyInfo, hashAlgorithm);
  if (resultCode > 0) {
    CL_TRACE(location, cltext::kStepAddSigner, 72, builder.getErrorMessage().getString());
    return 72;
  }
  ByteString out;
  resultCode = builder.makeSignedData(out);
  if (resultCode > 0) {
    CL_TRACE(location, cltext::kStepMakeSignedData, 73, builder.getErrorMessage().getString());
    return 73;
  }
  // Replaced only after both calls succeed, so a failure leaves an earlier SignedData in place.
  m_bsSignedData = out;
  return 0;
}

int CLSignedData::MakeSignedData(int format, const ByteString& certificate, const ByteString& privateKeyInfo,
                                 const ByteString& data) {
  const char* const here = cltext::kSignedMake;
  PSignedData builder;
  if (const int code = openContentInfo(here, format, builder)) return code;
  resultCode = builder.setTobeSignedData(data, nullptr);
  if (resultCode > 0) {
    CL_TRACE(here, cltext::kStepSetContent, 71, builder.getErrorMessage().getString());
    return 71;
  }
  // The whole content goes to the builder, and the signer is added with hash algorithm 0.
  return addSignerAndMake(here, builder, certificate, privateKeyInfo, 0);
}

int CLSignedData::MakeSignedData_Hash(unsigned char option, const ByteString& certificate,
                                      const ByteString& privateKeyInfo, const ByteString& hash, int hashAlgorithm) {
  const char* const here = cltext::kSignedMakeHash;
  PSignedData builder;
  // The caller's option stands in for the one openContentInfo would set; no format is checked on
  // this path.
  builder.setMakeOption(option);
  // The digest is declared with the algorithm it was made with, and the
  // signer hashes its attributes with the same one: a SHA-256 digest is not
  // labelled SHA-1.
  resultCode = builder.setTobeSignedData_Hash(hash, hashAlgorithm);
  if (resultCode > 0) {
    // A rejected digest returns 73, the same code as a failed build.
    CL_TRACE(here, cltext::kStepSetContentHash, 73, builder.getErrorMessage().getString());
    return 73;
  }
  builder.setSigningTime(nullptr);
  return addSignerAndMake(here, builder, certificate, privateKeyInfo, hashAlgorithm);
}

int CLSignedData::AddSignedData(int format, const ByteString& certificate, const ByteString& privateKeyInfo,
                                const ByteString& signedData) {
  const char* const here = cltext::kSignedAdd;
  PSignedData builder;
  if (const int code = openContentInfo(here, format, builder)) return code;
  resultCode = builder.setSignedData(signedData, nullptr);
  if (resultCode > 0) {
    CL_TRACE(here, cltext::kStepSetSignedData, 71, builder.getErrorMessage().getString());
    return 71;
  }
  // One signer, with algorithm 0, is added to the SignedData that setSignedData loaded.
  return addSignerAndMake(here, builder, certificate, privateKeyInfo, 0);
}

int CLSignedData::parseVerified(const char* location, PSignedDataProcess& process, const ByteString& signedData) {
  resultCode = process.parseSignedData(signedData, 1);
  if (resultCode > 0) {
    CL_TRACE(location, cltext::kStepParseSignedData, 74, process.getErrorMessage().getString());
    return 74;
  }
  return 0;
}

int CLSignedData::requireSigners(const char* location, PSignedDataProcess& process, int least, int most) {
  const int count = process.getSignerCertCnt();
  // Both bounds are inclusive. ParseSignedDataMultiCert passes 1 and 3, so 0 or 4 certificates
  // give 75; the other callers pass INT_MAX, leaving only the lower bound.
  if (count < least || count > most) {
    CL_TRACE(location, cltext::NoSignerCertificate(), 75, nullptr);
    return 75;
  }
  return 0;
}

int CLSignedData::keepSignerCert(const char* location, PSignedDataProcess& process) {
  // The certificate that signed, not the first of the set: anyone who builds
  // a SignedData chooses the order of its certificates.
  const ByteString& cert = process.getSignerCert(0);
  // Either a process error or an empty certificate counts as no signer.
  if (process.getError() != 0 || cert.getLength() == 0) {
    CL_TRACE(location, cltext::NoSignerCertificate(), 75, nullptr);
    return 75;
  }
  m_bsCert = cert;
  return 0;
}

int CLSignedData::VerifySignedData(const ByteString& signedData) {
  PSignedDataProcess process;
  if (const int code = parseVerified(cltext::kSignedVerify, process, signedData)) return code;
  ByteString content;
  // Only the content is kept here; no signer count is checked and no certificate is stored.
  process.getContent(content);
  m_bsContent = content;
  return 0;
}

int CLSignedData::VerifySignedData_Hash(const ByteString& signedData, const ByteString& hash) {
  PSignedDataProcess process;
  process.setContentHash(hash);
  if (const int code = parseVerified(cltext::kSignedVerifyHash, process, signedData)) return code;
  if (const int code = requireSigners(cltext::kSignedVerifyHash, process, 1, INT_MAX)) return code;
  return keepSignerCert(cltext::kSignedVerifyHash, process);
}

int CLSignedData::ParseSignedData(const ByteString& signedData) {
  PSignedDataProcess process;
  if (const int code = parseVerified(cltext::kSignedParse, process, signedData)) return code;
  if (const int code = requireSigners(cltext::kSignedParse, process, 1, INT_MAX)) return code;
  return keepSignerCert(cltext::kSignedParse, process);
}

int CLSignedData::ParseSignedDataMultiCert(const ByteString& signedData) {
  PSignedDataProcess process;
  if (const int code = parseVerified(cltext::kSignedParseMulti, process, signedData)) return code;
  // The count check's result is returned directly, and no certificate is stored.
  return requireSigners(cltext::kSignedParseMulti, process, 1, 3);
}

int CLSignedData::GetSigningTime(const ByteString& signedData) {
  const char* const here = cltext::kSignedSigningTime;
  PSignedDataProcess process;
  if (const int code = parseVerified(here, process, signedData)) return code;
  int64_t time = 0;
  // Reads signer index 0. Both a library failure and a zero time give 74.
  resultCode = process.getSigningTime(0, time);
  if (resultCode > 0) {
    CL_TRACE(here, cltext::kStepGetSigningTime, 74, process.getErrorMessage().getString());
    return 74;
  }
  // No signingTime is no time at all, not the first second of 1970.
  if (time == 0) {
    CL_TRACE(here, cltext::kStepGetSigningTime, 74, cltext::kDetailNoSigningTime);
    return 74;
  }
  ByteString text;
  resultCode = clfacade::FormatMemberTime(*this, here, cltext::kStepFormatSigningTime, time, text);
  // A formatting failure returns FormatMemberTime's own code and leaves m_bsSigningTime unchanged.
  if (resultCode != 0) return resultCode;
  m_bsSigningTime = text;
  return 0;
}

int CLSignedData::MakeSignature(int hashAlgorithm, const ByteString& certificate, const ByteString& privateKeyInfo,
                                const ByteString& data, ByteString& signatureOut) {
  PPrivateKey key;
  ByteString signature;
  resultCode = key.genSignature(privateKeyInfo, hashAlgorithm, data, signature, &certificate, 1, 0);
  if (resultCode > 0) {
    CL_TRACE(cltext::kSignedMakeSignature, cltext::kStepGenSignature, 74, key.getErrorMessage().getString());
    return 74;
  }
  // signatureOut is written only on success, and none of the object's members change.
  signatureOut = signature;
  return 0;
}

int CLSignedData::VerifySignature(const ByteString& certificate, const ByteString& data, const ByteString& signature,
                                  int hashAlgorithm, int usePSS) {
  PPublicKey key;
  // Any positive library result becomes 76, whatever its cause.
  resultCode = key.verifySignatureWithCert(certificate, data, signature, hashAlgorithm, usePSS);
  if (resultCode > 0) {
    CL_TRACE(cltext::kSignedVerifySignature, cltext::kStepVerifySignature, 76,
             key.getErrorMessage().getString());
    return 76;
  }
  return 0;
}
