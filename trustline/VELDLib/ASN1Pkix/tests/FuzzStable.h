// The check the record fuzz targets share: what a record that decoded
// writes must decode again and come out the same a second time, so a
// decode-encode pass is stable once its leniencies have been applied. (A
// record that took an IMPLICIT tag from its input writes it constructed,
// which only its container reads back; those are left out.)
#pragma once

#include "ASN1Object.h"
#include "ByteString.h"

#include <cstdlib>

namespace fuzzrec {

template <class R>
void stable(R& record, bool decoded) {
  if (!decoded || record.getTaggedType() == ASN1_IMPLICIT) return;
  const ByteString first = record.toASN1Object();
  if (record.getError() != 0) return;
  R again;
  if (again.fromASN1Object(first) != 0) abort();
  const ByteString second = again.toASN1Object();
  if (again.getError() != 0 || !(second == first)) abort();
}

}  // namespace fuzzrec
