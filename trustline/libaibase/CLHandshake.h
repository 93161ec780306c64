// The handshake record of the secured exchange: a handshake type, then the payload.
#pragma once

#include "CLRecord.h"

class CLHandshake : public CLRecord {
 public:
  static constexpr int kLengthError = 111;

  CLHandshake();
  ~CLHandshake() override;

  // 0, kBadVersion or kBadHandshakeType.
  int MakeHandshake(int version, int handshakeType, const ByteString& payload);
  // 0, or kLengthError with a trace line; the payload lands in GetBody().
  int ParseHandshake(const ByteString& record);

  int& GetHandshakeType() { return m_nHandshakeType; }
};
