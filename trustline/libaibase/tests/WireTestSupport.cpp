/*
 * Runs the test oracles as child processes through testing_support::RunCommand: python3 with a
 * program and shell-quoted arguments, and iconv converting the given UTF-8 text to CP949. A
 * nonzero exit records a non-fatal failure, but the output is still returned. Trailing CR and LF
 * are stripped from Python's output, while iconv's bytes come back unchanged.
 */
#include "WireTestSupport.h"

#include <gtest/gtest.h>

namespace wiretest {

std::string Python(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd = "/usr/bin/python3 -c " + testing_support::ShellQuote(program);
  for (const std::string& a : args) cmd += " " + testing_support::ShellQuote(a);
  const testing_support::CommandResult r = testing_support::RunCommand(cmd);
  EXPECT_EQ(r.exit_code, 0) << "python3 failed: " << cmd;
  std::string out = r.output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string Cp949(const std::string& utf8) {
  const testing_support::CommandResult r = testing_support::RunCommand("iconv -f UTF-8 -t CP949", utf8);
  EXPECT_EQ(r.exit_code, 0) << "iconv failed";
  return r.output;
}

}  // namespace wiretest
