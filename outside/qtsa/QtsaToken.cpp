// qtsa.dll
#include "qtsa.h"

#include <new>
#include <string>

#include "Settings.h"
#include "TokenCheck.h"

// Checks a time-stamp token against the data it covers. `info` may be null; when given, it is
// filled even for a failed check, with that status. A token length of zero or less, or a negative
// data length, returns QTSA_ERR_ARGUMENT without checking.
extern "C" int QTSAVerifyTimeStampTokenEx(const unsigned char* token, int tokenLen, const unsigned char* data,
                                          int dataLen, QTSA_TOKEN_INFO* info) {
  int r = QTSA_ERR_ARGUMENT;
  try {
    if (tokenLen > 0 && dataLen >= 0) {
      qtsa::TokenFacts facts;
      r = qtsa::CheckToken(token, static_cast<size_t>(tokenLen), data, static_cast<size_t>(dataLen), true, facts);
      if (info) qtsa::FillTokenInfo(facts, r, *info);
    }
  } catch (const std::bad_alloc&) {
    r = QTSA_ERR_INTERNAL;
  }
  qtsa::Trace({"QTSAVerifyTimeStampTokenEx", std::to_string(tokenLen), std::to_string(dataLen), "->" + std::to_string(r)});
  return r;
}
