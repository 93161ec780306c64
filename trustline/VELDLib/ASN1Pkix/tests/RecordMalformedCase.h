// One row of a table of malformed input for a record: the record to decode
// it with, the code the decoder must return and the trace it must leave
// (without its "[file:line]" parts).
#pragma once

#include "RObject.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace rectest {

struct MalformedCase {
  const char* name;
  std::function<std::unique_ptr<RObject>()> make;
  std::string input;  // hex
  int code;
  std::string trace;  // the whole chain, or its start when `exact` is false
  bool exact;
};

template <class R>
std::function<std::unique_ptr<RObject>()> maker() {
  return [] { return std::unique_ptr<RObject>(new R); };
}

inline void runMalformed(const MalformedCase& c) {
  SCOPED_TRACE(c.name);
  std::unique_ptr<RObject> r = c.make();
  EXPECT_EQ(r->fromASN1Object(bs(c.input)), c.code);
  const std::string got = chain(r->getErrorMessage());
  if (c.exact) {
    EXPECT_EQ(got, c.trace);
  } else {
    EXPECT_EQ(got.compare(0, c.trace.size(), c.trace), 0) << got;
  }
  EXPECT_EQ(r->getError(), 0) << "a decoder returns its code without storing it";
}

}  // namespace rectest
