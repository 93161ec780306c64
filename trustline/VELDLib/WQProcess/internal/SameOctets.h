// The one comparison of secret check values (key-wrap ICVs, proof MACs):
// every octet is looked at, wherever the first difference lies, so the time
// taken does not tell how much of a guess was right.
#pragma once

#include "ByteString.h"

namespace wqprocess_internal {

inline bool SameOctets(const ByteString& a, const ByteString& b) {
  if (a.getLength() != b.getLength()) return false;
  unsigned char difference = 0;
  for (int i = 0; i < a.getLength(); ++i) {
    difference |= static_cast<unsigned char>(a.getBytes()[i] ^ b.getBytes()[i]);
  }
  return difference == 0;
}

}  // namespace wqprocess_internal
