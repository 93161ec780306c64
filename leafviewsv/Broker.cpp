/*
 * Runs the broker program. It names a global mutex after the machine's name in hex and holds it so
 * only one copy runs, carries out any command-line switches, and, when no switch acted, serves a
 * named pipe under the same id. The mutex is taken before the switches are read, so a second copy
 * refuses even a one-shot switch and exits with -1.
 */
#include "Broker.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "AsciiText.h"
#include "BrokerActions.h"
#include "BrokerServer.h"
#include "BrokerTexts.h"
#include "Cp949.h"
#include "GlobalMutex.h"
#include "MachineId.h"
#include "NamedPipe.h"
#include "PipeRequest.h"
#include "Trace.h"

namespace leafviewsv {
namespace {

constexpr auto kMutexWait = std::chrono::milliseconds(100);
// Tests shorten the time a client gets; it never grows past the limit.
constexpr char kClientTimeSetting[] = "LEAFVIEWSV_CLIENT_TIMEOUT_MS";

bool Is(const char* arg, const char* name) { return ascii::EqualNoCase(arg, name); }

// The setting is read in milliseconds. An unset value, text, zero, a negative number or anything
// above kLongestClientTime falls back to kLongestClientTime, so the setting can only shorten a
// client's time.
std::chrono::milliseconds ClientTime() {
  const char* v = std::getenv(kClientTimeSetting);
  const long ms = v ? std::strtol(v, nullptr, 10) : 0;
  if (ms <= 0 || ms > kLongestClientTime.count()) return kLongestClientTime;
  return std::chrono::milliseconds(ms);
}

// Carries out the switches; true when any action ran.
bool RunSwitches(int argc, char** argv) {
  bool acted = false;
  // A switch without enough arguments after it is passed over, as an unknown one is. -VERBOSE
  // never sets acted, so "-VERBOSE" alone still starts the pipe server with tracing on.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (Is(arg, "-VERBOSE")) {
      verbose = true;
    } else if (Is(arg, "-ADDCERT") && i + 1 < argc) {
      InstallTimeStampCert(cp949::AtoL(argv[++i]));
      acted = true;
    } else if (Is(arg, "-VERIFY") && i + 1 < argc) {
      VerifySignFile(argv[++i]);
      acted = true;
    } else if (Is(arg, "-PRNSET") && i + 2 < argc) {
      const std::string printer = argv[i + 1];
      const int32_t flag = cp949::AtoL(argv[i + 2]);
      i += 2;
      // Whatever follows the flag is the orientation, a switch included.
      const int32_t orientation = i + 1 < argc ? cp949::AtoL(argv[++i]) : 0;
      SetPrinterMode(printer, orientation, flag);
      acted = true;
    }
  }
  return acted;
}

}  // namespace

int RunBroker(int argc, char** argv) {
  const std::string id = ComputerNameHex(ComputerName());
  ipc::GlobalMutex::Outcome outcome;
  std::string error;
  const std::string mutex_name = MutexName(id);
  const auto mutex = ipc::GlobalMutex::Acquire(kObjectFamily, mutex_name, kMutexWait, outcome, error);
  // Only a real failure is traced. When another copy holds the mutex, the program returns -1
  // without a trace.
  if (!mutex) {
    if (outcome == ipc::GlobalMutex::Outcome::kFailed) TraceAlways(texts::kMutexFailed, mutex_name.c_str(), error.c_str());
    return -1;
  }
  // Switch actions run while the mutex is held and end the program before any pipe is created.
  if (RunSwitches(argc, argv)) return 0;

  const std::string pipe_name = PipeName(id);
  Trace(texts::kCreatePipeBegin, pipe_name.c_str());
  const auto server = ipc::PipeServer::Create(kObjectFamily, pipe_name, error);
  Trace(texts::kCreatePipeEnd, pipe_name.c_str());
  if (!server) {
    TraceAlways(texts::kCreatePipeFailed, pipe_name.c_str(), error.c_str());
    // A pipe that cannot be created is traced but still gives exit code 0, unlike a held mutex.
    return 0;
  }
  ServeRequests(*server, pipe_name, ClientTime());
  return 0;
}

}  // namespace leafviewsv
