/*
 * Parses a time-stamp token through the response processor and copies its fields into members. On
 * failure it returns kParseFailed with a trace line and leaves the earlier fields as they were.
 * The generation time becomes local slashed time followed by a dot and the fraction.
 */
#include "CLTimeStampToken.h"

#include <cstdint>

#include "ClientTexts.h"
#include "PTimeStampResponseProcess.h"
#include "internal/FacadeTime.h"

CLTimeStampToken::CLTimeStampToken() = default;

CLTimeStampToken::~CLTimeStampToken() = default;

int CLTimeStampToken::ParseTimeStampToken(const ByteString& token) {
  PTimeStampResponseProcess process;
  if (process.parseTimeStampToken(token) != 0) {
    resultCode = kParseFailed;
    CL_TRACE(cltext::kTsParse, cltext::kStepTsParse, resultCode, process.getErrorMessage().getString());
    return resultCode;
  }
  m_bsPolicy = process.getPolicy();
  m_bsHashAlg = process.getHashAlg();
  m_bsHashedMsg = process.getHashedMsg();
  m_bsSerialNum = process.getSerialNum();
  int64_t genTime = 0;
  int fraction = 0;
  ByteString digits;
  process.getGenTime(genTime, fraction, &digits);
  // The fraction as written: read as an integer, ".05" would show as ".5".
  if (digits.getLength() == 0) digits = "0";
  // For example, fraction digits "05" end the text with ".05", and a token without digits ends
  // with ".0".
  clfacade::FormatLocalTime(genTime, clfacade::kSlashedTime, m_bsGenTime);
  m_bsGenTime += ".";
  m_bsGenTime += digits;
  m_bsNonce = process.getNonce();
  m_bsTSACert = process.getTSACert();
  resultCode = 0;
  return 0;
}
