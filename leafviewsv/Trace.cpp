/*
 * Printf-style trace to standard output, gated by the global verbose flag except through
 * TraceAlways.
 */
#include "Trace.h"

#include <cstdarg>
#include <cstdio>

namespace leafviewsv {

bool verbose = false;

namespace {

void Print(const char* format, va_list args) {
  std::vfprintf(stdout, format, args);
  // Flushing after each call makes every line visible at once.
  std::fflush(stdout);
}

}  // namespace

void Trace(const char* format, ...) {
  if (!verbose) return;
  va_list args;
  va_start(args, format);
  Print(format, args);
  va_end(args);
}

void TraceAlways(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Print(format, args);
  va_end(args);
}

}  // namespace leafviewsv
