// Message digests: one-shot with an iteration count, and staged.
#pragma once

#include <memory>

#include "ECSP.h"
#include "WQCryptoBase.h"

class WQHash : public WQCryptoBase {
 public:
  WQHash();
  ~WQHash() override;
  WQHash(const WQHash&) = delete;
  WQHash& operator=(const WQHash&) = delete;

  // The digest of the input, hashed again iterations - 1 times (0 or less
  // counts as 1). 1 unknown AlgID, 3 a repeated digest failed, 4 the first
  // digest failed; the output is untouched on failure.
  int DigestData(int algId, const ByteString& input, ByteString& output, int iterations);

  // 1 no memory for the record, 2 unknown AlgID, 4 the engine refused.
  // A failed Init leaves no record: Update and Final then ask for an Init.
  int DigestData_Init(int algId);
  // 1 no record, 2 the engine failed.
  int DigestData_Update(const ByteString& input);
  int DigestData_Update(const unsigned char* data, int length);
  // 1 no record, 2 the engine failed. The record stays until the next Init.
  int DigestData_Final(ByteString& output);

 private:
  StagedRecord m_pECSPCtx;
};
