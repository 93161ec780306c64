// The plain record: its payload is the roaming message, as it is.
#pragma once

#include "CLRecord.h"

class CLPlain : public CLRecord {
 public:
  static constexpr int kLengthError = 130;

  CLPlain();
  ~CLPlain() override;

  // 0, or kBadVersion.
  int MakePlain(int version, const ByteString& payload);
  // 0, or kLengthError with a trace line; the payload lands in GetBody().
  int ParsePlain(const ByteString& record);
  // True when the record's first byte is this kind's content type.
  bool IsPlain(const ByteString& record) const;
};
