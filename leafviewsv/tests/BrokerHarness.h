// Runs the built broker program for a test: a machine root, a runtime
// folder, time-stamp settings with an empty store and a call trace of its
// own, all in the test's scratch folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "WinPath.h"

namespace leafviewsv_test {

class BrokerEnv {
 public:
  explicit BrokerEnv(const std::string& name);
  ~BrokerEnv();

  std::string dir;       // the scratch folder
  std::string runtime;   // XDG_RUNTIME_DIR
  std::string store;     // the root store of the time-stamp libraries (host path)
  std::string trace;     // the libraries' call trace

  std::string TraceText() const;
  // Copies a host file to the machine's drive C: (as "C:\docs\<name>").
  std::string PutOnMachine(const std::string& name, const std::string& host_file) const;
  // The socket of this machine's broker pipe.
  std::string PipePath() const;
  static std::string Fixtures();   // the time-stamp fixtures (PDFs, roots)

 private:
  std::string drive_c_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
};

struct Finished {
  int exit_code = -1000;   // -1000: did not end in time (and was killed)
  std::string out;         // standard output
};

class BrokerProcess {
 public:
  // Starts `program` (default: the built broker) with the arguments.
  explicit BrokerProcess(std::vector<std::string> args, const std::string& program = "");
  ~BrokerProcess();
  BrokerProcess(const BrokerProcess&) = delete;
  BrokerProcess& operator=(const BrokerProcess&) = delete;

  // Waits until the broker's pipe exists.
  bool WaitForPipe(const BrokerEnv& env) const;
  // Waits for the end; kills the broker when it does not end in time.
  Finished Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::string out_path_;
};

// Runs the broker to its end.
Finished RunBrokerProgram(std::vector<std::string> args, const std::string& program = "");
std::string BrokerProgram();

}  // namespace leafviewsv_test
