// The client's hash facade: MD5, SHA-1 or HAS-160 of a buffer, or of a file
// of any size read in chunks of 8,192 bytes, so that no more than one chunk
// is held at a time.
//
// Codes: 80 an algorithm other than those three; 81 every other failure
// (MakeHashBig tells its causes apart by the step text). A failed call adds
// one trace line and leaves the digest of an earlier success in place.
//
// Each method runs one processing or crypto object, keeps its result in a
// member (reference getters), returns 0 or a fixed code of its class and on
// failure adds one trace line with the failed object's trace as detail; the
// texts sit in `ClientTexts.h`. `CLHash` offers MD5, SHA-1 and
// HAS-160, of a buffer or of a file read in chunks of 8,192 bytes.
// Passwords end at their first zero byte; results pass through wiping byte
// strings and reach the members only on success.
#pragma once

#include "ByteString.h"
#include "CLErrorBase.h"

class CLHash : public CLErrorBase {
 public:
  enum : int { kChunk = 8192 };

  CLHash();
  ~CLHash() override;

  int MakeHash(int algorithm, const ByteString& data);
  // `path` is a file path of this host, opened for reading as binary.
  int MakeHashBig(int algorithm, const char* path);

  ByteString& GetHash() { return m_bsHash; }

 private:
  ByteString m_bsHash;
};
