// Test code only: a page script run by the built page host, as a person
// runs it, on a machine the test fills first.
#pragma once

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace page_run {

struct PageRun {
  std::string dir;      // the test's scratch folder (page.js lies here)
  std::string out;      // the page's output folder
  std::string machine;  // the page's machine (out/machine)
  int exit_code = -1;
  std::string log;      // page.log, then what the host printed
};

// The folders of a run, owner-only as the page host requires of a machine.
inline PageRun Prepare(const std::string& name) {
  PageRun run;
  run.dir = testing_support::ScratchDir(name);
  run.out = run.dir + "/out";
  run.machine = run.out + "/machine";
  std::filesystem::create_directories(run.machine + "/c");
  std::filesystem::permissions(run.out, std::filesystem::perms::owner_all);
  std::filesystem::permissions(run.machine, std::filesystem::perms::owner_all);
  return run;
}

// Runs the script with nobody at the terminal.
inline void Run(PageRun& run, const std::string& script) {
  using testing_support::ShellQuote;
  testing_support::WriteFile(run.dir + "/page.js", script);
  const auto r = testing_support::RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " +
                                             ShellQuote(run.dir + "/page.js") + " --out " + ShellQuote(run.out) +
                                             " 2>&1 </dev/null");
  run.exit_code = r.exit_code;
  const testing_support::Bytes log = testing_support::ReadFile(run.out + "/page.log");
  run.log.assign(log.begin(), log.end());
  run.log += r.output;
}

}  // namespace page_run
