// The base of every class of the validation client: a result code and an
// error trace of lines, newest first, that reads from the outermost failing
// method down to the innermost cause. The trace of a client handle is what
// callers get as the detail message, so the line format is part of the
// library's outside behaviour.
#pragma once

#include "ByteString.h"

class CLErrorBase {
 public:
  CLErrorBase();
  virtual ~CLErrorBase();

  // Puts "<location> - <step>(<code>)\r\n" and then `detail` (a text, may be
  // null) in front of the trace. The source file and line are taken for the
  // debugger's sake and do not appear in the text.
  void AddErrorTrace(const char* file, int line, const char* location, const char* step, int code,
                     const char* detail);

  void SetErrorTrace(const char* text);
  void SetErrorTrace(const ByteString& text);
  ByteString& GetErrorTrace();

  // Zeroes the old trace before dropping it: it may quote server texts.
  void ResetError();

  int GetStatus() const;
  int GetResultCode() const;

  // The first byte as 0 to 255; 0 for an empty string.
  static int GetFirstByte(const ByteString& bytes);

  // destination = the `length` bytes of source from `position`: 0, 2 when
  // memory runs out, or 1 (destination emptied) for a range outside source.
  static int CopyBytes(int position, int length, const ByteString& source, ByteString& destination);

 protected:
  int status;
  ByteString errorTrace;
  int resultCode;
};

// Every trace line goes through here so that file and line come along.
#define CL_TRACE(location, step, code, detail) \
  AddErrorTrace(__FILE__, __LINE__, (location), (step), (code), (detail))
