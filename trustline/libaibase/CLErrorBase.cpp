/*
 * Keeps the status, result code and error trace that every client class inherits, plus two byte
 * helpers they share.
 */
#include "CLErrorBase.h"

CLErrorBase::CLErrorBase() : status(0), resultCode(0) {}

CLErrorBase::~CLErrorBase() = default;

void CLErrorBase::AddErrorTrace(const char* file, int line, const char* location, const char* step,
                                int code, const char* detail) {
  (void)file;
  (void)line;
  ByteString trace;
  // A line that would not fit the formatter's bound is left out; the detail
  // and the older trace are still kept.
  trace.format("%s - %s(%d)\r\n", location ? location : "", step ? step : "", code);
  // The new text is built first and the old trace is appended to it, so the newest line leads.
  // Adding L, S, 3 and detail D to a trace B gives "L - S(3)\r\nD" followed by B.
  if (detail) trace += detail;
  trace += errorTrace;
  errorTrace = trace;
}

void CLErrorBase::SetErrorTrace(const char* text) { errorTrace = text; }

void CLErrorBase::SetErrorTrace(const ByteString& text) { errorTrace = text; }

ByteString& CLErrorBase::GetErrorTrace() { return errorTrace; }

void CLErrorBase::ResetError() {
  errorTrace.wipe();
  errorTrace = "";
  status = 0;
  resultCode = 0;
}

int CLErrorBase::GetStatus() const { return status; }

int CLErrorBase::GetResultCode() const { return resultCode; }

int CLErrorBase::GetFirstByte(const ByteString& bytes) {
  if (bytes.getLength() <= 0) return 0;
  return bytes.getBytes()[0];
}

int CLErrorBase::CopyBytes(int position, int length, const ByteString& source, ByteString& destination) {
  // When source and destination are the same object, the destination would change while the source
  // is still being read, so a copy is taken first.
  if (&source == &destination) {
    const ByteString copy(source);
    return CopyBytes(position, length, copy, destination);
  }
  // The sum is taken in long long so that position 2147483647 with length 1 is caught as past the
  // end instead of wrapping to a negative int.
  const long long end = static_cast<long long>(position) + length;
  if (position < 0 || length < 0 || end > source.getLength()) {
    destination.clear();
    return 1;
  }
  return destination.setData(source.getData() + position, length);
}
