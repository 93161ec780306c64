/*
 * Sets up a scratch environment for broker tests and runs the broker as a child process. BrokerEnv
 * builds a private runtime folder and a machine root whose drive C: holds the roots, a qtsa.conf
 * and the store folder, then exports the variables a forked broker inherits; its destructor unsets
 * them. BrokerProcess forks and execs the broker with stdout sent to a numbered file, WaitForPipe
 * polls for the pipe's object file, and Wait reaps or kills the child and collects its output. The
 * BrokerEnv must exist before the BrokerProcess so the child sees its variables.
 */
#include "BrokerHarness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "MachineId.h"
#include "NamedPipe.h"
#include "ObjectFolder.h"
#include "TestSupport.h"

namespace leafviewsv_test {
namespace fs = std::filesystem;

BrokerEnv::BrokerEnv(const std::string& name) {
  dir = testing_support::ScratchDir(name);
  runtime = dir + "/run";
  trace = dir + "/trace";
  fs::create_directories(runtime);
  // owner_all leaves the folder to its owner alone, mode 0700.
  fs::permissions(runtime, fs::perms::owner_all);
  winpath::Machine m;
  m.root = dir + "/root";
  fs::create_directories(m.root);
  fs::permissions(m.root, fs::perms::owner_all);
  machine_ = std::make_unique<winpath::ScopedMachine>(m);
  // The settings and the roots lie on the machine's drive C:, where the
  // broker, a process of its own, finds them too.
  drive_c_ = m.root + "/c";
  store = drive_c_ + "/store";
  fs::create_directories(drive_c_ + "/roots");
  fs::copy_file(Fixtures() + "/roots/root1.der", drive_c_ + "/roots/root1.der");
  fs::copy_file(Fixtures() + "/roots/root2.pem", drive_c_ + "/roots/root2.pem");
  // The Windows paths in the settings point into drive_c_, as PutOnMachine's "C:\docs\" paths do.
  testing_support::WriteFile(drive_c_ + "/qtsa.conf",
                             "[RootCertificates]\n1=C:\\roots\\root1.der\n2=C:\\roots\\root2.pem\n"
                             "[Store]\nFolder=C:\\store\n");
  // The broker inherits these.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("BUNDLE_WINROOT", m.root.c_str(), 1);
  setenv("QTSA_CONFIG", "C:\\qtsa.conf", 1);
  setenv("QTSA_TRACE", trace.c_str(), 1);
}

std::string BrokerEnv::PutOnMachine(const std::string& name, const std::string& host_file) const {
  fs::create_directories(drive_c_ + "/docs");
  fs::copy_file(host_file, drive_c_ + "/docs/" + name, fs::copy_options::overwrite_existing);
  // The same file as the machine sees it: host drive_c_/docs/a.pdf comes back as C:\docs\a.pdf.
  return "C:\\docs\\" + name;
}

BrokerEnv::~BrokerEnv() {
  for (const char* v : {"XDG_RUNTIME_DIR", "BUNDLE_WINROOT", "QTSA_CONFIG", "QTSA_TRACE"}) unsetenv(v);
}

std::string BrokerEnv::TraceText() const {
  if (!fs::exists(trace)) return "";
  const auto b = testing_support::ReadFile(trace);
  return std::string(b.begin(), b.end());
}

std::string BrokerEnv::PipePath() const {
  const std::string pipe = leafviewsv::PipeName(leafviewsv::ComputerNameHex(leafviewsv::ComputerName()));
  // Rebuilds the name the broker computes from the computer name, placed under the runtime folder
  // and the object family.
  return runtime + "/" + leafviewsv::kObjectFamily + "/" + ipc::ObjectFileName(ipc::PipeObjectName(pipe));
}

std::string BrokerEnv::Fixtures() {
  const char* v = std::getenv("QTSA_FIXTURES");
  return v ? v : "";
}

std::string BrokerProgram() { return testing_support::BinDir() + "/leafviewsv"; }

BrokerProcess::BrokerProcess(std::vector<std::string> args, const std::string& program) {
  const std::string exe = program.empty() ? BrokerProgram() : program;
  // Numbered so that each broker started in the test run writes its own stdout file.
  static int started = 0;
  out_path_ = testing_support::ScratchDir("broker-out-" + std::to_string(++started)) + "/stdout";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Exit codes 120 and 121 in the child mark a failed redirect and a failed exec.
    if (!freopen(out_path_.c_str(), "w", stdout)) _exit(120);
    execv(exe.c_str(), argv.data());
    _exit(121);
  }
}

BrokerProcess::~BrokerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool BrokerProcess::WaitForPipe(const BrokerEnv& env) const {
  for (int i = 0; i < 400; ++i) {
    if (fs::exists(env.PipePath())) return true;
    // A broker that already exited will never make the pipe, so polling stops early; 400 polls of
    // 25 ms bound the wait near ten seconds.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

Finished BrokerProcess::Wait(std::chrono::milliseconds limit) {
  Finished f;
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (pid_ > 0) {
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      // -2000 marks a child ended by a signal; a child killed at the limit keeps Finished's
      // default exit_code.
      f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -2000;
      break;
    }
    if (std::chrono::steady_clock::now() > until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto b = testing_support::ReadFile(out_path_);
  f.out.assign(b.begin(), b.end());
  return f;
}

Finished RunBrokerProgram(std::vector<std::string> args, const std::string& program) {
  BrokerProcess p(std::move(args), program);
  return p.Wait();
}

}  // namespace leafviewsv_test
