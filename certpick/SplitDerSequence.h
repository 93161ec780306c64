// Splits a DER SEQUENCE of SEQUENCEs (a "Certpath.pub" file: the
// certificates of a CA's path) into its elements without copying them.
#pragma once

#include <cstdint>

namespace certpick {

constexpr int kDerBadEncoding = 0x1004;   // not a SEQUENCE, or an element that is not one
constexpr int kDerTooManyElements = 0x7000;

// `count` holds the capacity of `elements` and `lengths` on entry and the
// number of elements on return. 0 with each element's start and whole length
// (header included); kDerTooManyElements when there are more elements than
// the capacity (the count is still written); kDerBadEncoding for an outer or
// element header that is not a SEQUENCE, a length that runs past the bytes,
// a length of more than four octets or of the indefinite form;
// certpick::kBadArgument (0x7003) for missing bytes, a length of 0 or a
// missing count (or missing arrays for a positive capacity).
int SplitDerSequence(const uint8_t* bytes, int length, int* count, const uint8_t** elements, int* lengths);

}  // namespace certpick
