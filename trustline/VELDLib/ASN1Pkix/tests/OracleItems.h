// Round trips over what record_oracle.py reads from the fixture files
// (the oracle's blocks themselves: RecordTestUtil.h).
#pragma once

#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace rectest {

// Decodes the hex into the record, expects success and the same bytes
// written again.
template <class R>
void roundTrip(R& record, const std::string& der, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(record.fromASN1Object(bs(der)), 0) << chain(record.getErrorMessage());
  EXPECT_EQ(hex(record.toASN1Object()), der);
  EXPECT_EQ(record.getError(), 0);
}

}  // namespace rectest
