// The alert record: its payload is the text with which a server refuses a request.
#pragma once

#include "CLRecord.h"

class CLAlert : public CLRecord {
 public:
  static constexpr int kLengthError = 120;

  CLAlert();
  ~CLAlert() override;

  // 0, or kBadVersion.
  int MakeAlert(int version, const ByteString& payload);
  // 0, or kLengthError with a trace line; the payload lands in GetBody().
  int ParseAlert(const ByteString& record);
  // True when the record's first byte is this kind's content type.
  bool IsAlert(const ByteString& record) const;
};
