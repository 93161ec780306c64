// The broker program: the single-instance check, the one-shot switches
// "-VERBOSE", "-ADDCERT n", "-VERIFY path", "-PRNSET printer flag
// [orientation]" (compared without regard to case, carried out left to
// right), and otherwise the pipe server.
#pragma once

namespace leafviewsv {

// The process's exit code: -1 when another copy runs (or the mutex cannot
// be had), else 0.
int RunBroker(int argc, char** argv);

}  // namespace leafviewsv
