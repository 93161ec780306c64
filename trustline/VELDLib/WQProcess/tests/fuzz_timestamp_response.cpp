// Feeds arbitrary bytes to the time-stamp reader as an answer from a TSA:
// the parse must never crash, a refusal must come back as 0 without a
// token, a granted answer's token must be handed out, and every getter must
// answer afterwards whatever the parse found. The same bytes go in once more
// as a bare token.
// Below 10,000 inputs a second (about 2,300 on a quiet machine): each input is
// read twice (answer and bare token), and a token that keeps its signer costs
// a signature verification.
#include "PTimeStampResponseProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void readEverything(PTimeStampResponseProcess& ts) {
  ByteString name;
  ts.getFailInfo(&name);
  ts.getStatusString();
  ts.getTSACert();
  ts.getPolicy();
  ts.getHashAlg();
  ts.getHashedMsg();
  ts.getMessageImprint();
  ts.getSerialNum();
  ts.getNonce();
  int64_t time = 0;
  int fraction = 0, seconds = 0, millis = 0, micros = 0, count = 0;
  ByteString digits;
  ts.getGenTime(time, fraction, &digits);
  if (digits.getLength() > 0 && digits.getLength() <= 9 && fraction < 0) abort();
  ts.getAccuracy(seconds, millis, micros);
  ts.getOrdering();
  ts.getExtensionCnt(count);
  for (int i = -1; i <= count && i < 16; ++i) {
    ByteString oid, value;
    bool critical = false;
    const int code = ts.getExtension(i, oid, value, critical);
    if ((i < 0 || i >= count) != (code == 2)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const ByteString input(data, static_cast<int>(size));
  {
    PTimeStampResponseProcess ts;
    ByteString token;
    const int code = ts.parseTimeStampResponse(input, &token);
    if (code == 0 && ts.getStatus() < 2 && token.getLength() == 0) abort();
    if (code == 0 && ts.getStatus() >= 2 && token.getLength() != 0) abort();
    if (code < 0 || code > 18) abort();
    readEverything(ts);
  }
  {
    PTimeStampResponseProcess ts;
    const int code = ts.parseTimeStampToken(input);
    if (code < 0 || code > 16) abort();
    readEverything(ts);
  }
  return 0;
}
