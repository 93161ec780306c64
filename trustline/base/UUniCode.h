// Code page 949 <-> UCS-2 (held little-endian, two bytes per unit) over the
// complete code page table. Every operation returns 0 on success and leaves
// the output as it was on failure.
#pragma once

#include "ByteString.h"

class UUniCode {
 public:
  virtual ~UUniCode() = default;

  // Bytes that are no code page 949 character (a lone or unassigned lead
  // byte) become "?". 3 no memory.
  static int KSC2Unicode(const ByteString& ksc, ByteString& ucs2);
  // Units that code page 949 cannot hold become "?". A trailing odd byte is
  // read as a unit whose high byte is 0. 3 no memory.
  static int Unicode2KSC(const ByteString& ucs2, ByteString& ksc);
  // Swaps the two bytes of every unit in place; 1 for an odd length.
  static int swapByteOrder(unsigned char* bytes, int length);
};
