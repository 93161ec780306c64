// A table of calls that must fail: each makes the object that reports,
// returns its code and writes its output only on success. The trace must
// begin with the row's text (file and line taken out) and hold none of the
// given secrets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ByteString.h"
#include "PObject.h"
#include "RecordTestUtil.h"

namespace refusal_table {

using Call = std::function<int(std::unique_ptr<PObject>&, ByteString&)>;

struct Refusal {
  const char* name;
  Call call;
  int code;
  const char* trace;
};

template <size_t N>
void ExpectRefusals(const Refusal (&rows)[N], const std::vector<std::string>& secrets = {}) {
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<PObject> reporter;
    ByteString out("untouched");
    EXPECT_EQ(row.call(reporter, out), row.code);
    ASSERT_TRUE(reporter);
    const std::string trace = rectest::chain(reporter->getErrorMessage());
    EXPECT_EQ(trace.find(row.trace), 0u) << trace;
    for (const std::string& secret : secrets) EXPECT_EQ(trace.find(secret), std::string::npos) << trace;
    EXPECT_EQ(out, ByteString("untouched"));
  }
}

// A Call on a fresh object of class T.
template <typename T, typename F>
Call On(F run) {
  return [run](std::unique_ptr<PObject>& reporter, ByteString& out) {
    auto* object = new T;
    reporter.reset(object);
    return run(*object, out);
  };
}

}  // namespace refusal_table
