// What the toolkit's and the shim's suites share: the fixture folders, byte
// strings and handles that clean up after themselves, and the call trace.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "WQCToolkit.h"

namespace toolkit_testing {

using testing_support::Bytes;

// Files of the shared test PKI ($PKI_FIXTURES), of the splice fixtures'
// TSA ($STAMP_FIXTURES) and of the toolkit fixtures ($TOOLKIT_FIXTURES).
std::string PkiPath(const std::string& relative);
std::string StampPath(const std::string& relative);
std::string ToolkitPath(const std::string& relative);
Bytes ReadPath(const std::string& path);

// A BINSTR set up with WQTK_BINSTR_Create and released with WQTK_BINSTR_Delete.
class Bin {
 public:
  Bin();
  explicit Bin(const Bytes& bytes);
  explicit Bin(const std::string& text);
  ~Bin();
  Bin(const Bin&) = delete;
  Bin& operator=(const Bin&) = delete;

  BINSTR* get() { return &str_; }
  Bytes bytes() const;
  std::string text() const;

 private:
  BINSTR str_{};
};

// A handle of WQTK_API_Init, ended with WQTK_API_Finish.
class Handle {
 public:
  explicit Handle(const char* confFile = nullptr);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  WQTK_HANDLE get() const { return handle_; }
  int init_result() const { return init_; }
  // Adds a certificate file as a trusted root; the toolkit's result.
  int Trust(const std::string& path);

 private:
  WQTK_HANDLE handle_ = nullptr;
  int init_ = -1;
};

// Points WQTK_TRACE at a fresh file for its lifetime.
class TraceFile {
 public:
  TraceFile();
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // The lines written since the last call (and empties the file).
  std::vector<std::string> Take();

 private:
  std::string path_;
};

using testing_support::Cp949;
using testing_support::Python;
using testing_support::Shell;

// The text of a pointer as the trace writes it.
std::string PointerText(const void* p);

// The last text WQTK_API_GetErrInfo gives for code.
std::string ErrorText(int code);

// Sets TZ for its lifetime (and tzset), putting the old value back after.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone);
  ~ScopedZone();
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace toolkit_testing
