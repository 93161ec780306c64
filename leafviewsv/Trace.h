// The broker's console trace: standard output, flushed line by line so that
// whoever watches sees each step as it happens.
#pragma once

namespace leafviewsv {

// Set by "-VERBOSE" for everything that follows.
extern bool verbose;

// A line under `verbose` only, and one printed whatever `verbose` says.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceAlways(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace leafviewsv
