// The application-data record of the secured exchange: ciphertext as payload.
#pragma once

#include "CLRecord.h"

class CLApplicationData : public CLRecord {
 public:
  static constexpr int kLengthError = 101;

  CLApplicationData();
  ~CLApplicationData() override;

  // 0, or kBadVersion.
  int MakeApplicationData(int version, const ByteString& payload);
  // 0, or kLengthError with a trace line; the payload lands in GetBody().
  int ParseApplicationData(const ByteString& record);
};
