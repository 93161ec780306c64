// The blocks record_oracle.py prints for a folder of fixture files: the
// file, its kind, its DER and its facts by name (a name that comes more
// than once keeps every value, in order).
#pragma once

#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rectest {

struct OracleItem {
  std::string name;
  std::string kind;
  std::string der;
  std::multimap<std::string, std::string> facts;

  std::string fact(const std::string& key) const {
    auto it = facts.find(key);
    return it == facts.end() ? "?" : it->second;
  }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    for (auto range = facts.equal_range(key); range.first != range.second; ++range.first) {
      out.push_back(range.first->second);
    }
    return out;
  }
};

// Runs the oracle with `mode` ("--keys", ...) over the fixture folder.
inline std::vector<OracleItem> oracleItems(const std::string& mode, const std::string& folder) {
  const auto run = testing_support::RunCommand(testing_support::OraclePython() + " " +
                                               testing_support::ShellQuote(oracleScript()) + " " + mode + " " +
                                               testing_support::ShellQuote(folder));
  EXPECT_EQ(run.exit_code, 0) << "python3-pyasn1-modules is required";
  std::vector<OracleItem> out;
  std::istringstream in(run.output);
  std::string line;
  OracleItem current;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "item") {
      current = OracleItem();
      current.name = value;
    } else if (key == "kind") {
      current.kind = value;
    } else if (key == "der") {
      current.der = value;
    } else if (key == "end") {
      out.push_back(current);
    } else {
      current.facts.emplace(key, value);
    }
  }
  return out;
}

inline std::string blankOid(std::string dotted) {
  for (char& c : dotted) c = c == '.' ? ' ' : c;
  return dotted;
}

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
