// Helpers for the test suites: running oracle commands, scratch folders and
// byte/hex conversions. Test code only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

struct CommandResult {
  int exit_code = -1;   // the command's exit status, or -1 if it did not run
  std::string output;   // what it wrote on standard output
};

// Runs `command` through /bin/sh, feeding `input` on its standard input.
CommandResult RunCommand(const std::string& command, std::string_view input = {});

// Oracles run through the shell. Each throws std::runtime_error (which fails
// the test) when the command does not succeed; outputs lose their final line
// ends.
//   Shell: a /bin/sh command line.
//   Python: a program for the oracles' interpreter (OraclePython), with arguments.
//   Cp949: a UTF-8 text in code page 949, converted by iconv.
std::string Shell(const std::string& command);
// The python3 the oracles run on, as the build found it (the one with the
// oracle modules, not whatever comes first on the PATH); shell-quoted.
std::string OraclePython();
// The same interpreter's path as it is, for an argument vector.
std::string OraclePythonPath();
std::string Python(const std::string& program, const std::vector<std::string>& args = {});
std::string Cp949(std::string_view utf8);
// Runs a program for the oracles' interpreter over many inputs at once: each
// input is one line of its standard input, in hex (bytes.fromhex reads it),
// and each line it prints is one answer. Throws when the program fails or
// the answers are not as many as the inputs.
std::vector<std::string> PythonPerLine(const std::string& program, const std::vector<std::string>& inputs);

// A fresh, empty folder for one test, under the suite's scratch folder.
std::string ScratchDir(const std::string& name);

// The folder of the built deliverables (by default the test program's own)
// and of the source tree (by default the one this build was configured from).
std::string BinDir();
std::string SourceDir();

// A file of a generated fixture folder: the folder the environment variable
// names (the suite's CMake entry sets it), else `fallback` in the current
// folder, then "/" and `relative`.
std::string FixturePath(const char* variable, const char* fallback, const std::string& relative);

// A setting of the test: the environment's value when it is set, else the
// one `defaults` ("VAR=VALUE|VAR=VALUE") gives, else "".
std::string TestSetting(const char* variable, const char* defaults);
// The defaults are the test's ENV settings in its bundle_test entry, built
// into the program: it finds its generated fixtures when run on its own
// (once CTest has made them) as it does under CTest. A program without ENV
// settings has none.
#ifdef BUNDLE_TEST_ENV_DEFAULTS
inline std::string TestSetting(const char* variable) { return TestSetting(variable, BUNDLE_TEST_ENV_DEFAULTS); }
#else
inline std::string TestSetting(const char* variable) { return TestSetting(variable, ""); }
#endif

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const void* data, size_t size);
inline void WriteFile(const std::string& path, std::string_view data) {
  WriteFile(path, data.data(), data.size());
}

// Hex with or without blanks between bytes; throws std::invalid_argument on bad text.
Bytes FromHex(std::string_view hex);
std::string ToHex(const uint8_t* data, size_t size, bool upper = false);
inline std::string ToHex(const Bytes& b, bool upper = false) { return ToHex(b.data(), b.size(), upper); }

// Known-answer files in the NIST layout ("NAME = value" lines, records
// apart by blank lines; "#" comments and "[SECTION]" lines skipped): one map
// per record. Throws std::runtime_error when the file cannot be read, and,
// naming file and line, at a line of any other form or a NAME given twice
// in one record.
std::vector<std::map<std::string, std::string>> ReadVectorFile(const std::string& path);
// The same, for a file that must hold exactly `count` records: a cut or
// merged file throws rather than letting the test pass on fewer cases.
std::vector<std::map<std::string, std::string>> ReadVectorFile(const std::string& path, size_t count);

// The record whose Name is `name`; throws std::runtime_error when none is.
const std::map<std::string, std::string>& VectorNamed(const std::vector<std::map<std::string, std::string>>& records,
                                                      const std::string& name);

// The message of a digest record: Msg (hex) cut to Len bits, as in the NIST
// files where an empty message is written "00", then repeated REPEAT times
// (once when the record has no REPEAT).
Bytes VectorMessage(const std::map<std::string, std::string>& record);

// The file `name` of a test folder's vectors/ folder, given the folder of
// the CMake list that declared the test (its tests/ folder or the one above).
std::string VectorPathIn(const std::string& cmake_folder, const std::string& name);

// A known-answer file that tests of several folders (and of components that
// never see one another) read: the one copy in platform/testing/vectors/.
std::string SharedVectorPath(const std::string& name);

#ifdef BUNDLE_TEST_SOURCE_DIR
// A known-answer file of the calling test's own tests/vectors/ folder; the
// build hands every test its source folder, so no working folder matters.
inline std::string VectorPath(const std::string& name) {
  return VectorPathIn(BUNDLE_TEST_SOURCE_DIR, name);
}
#endif

#ifdef BUNDLE_CRYPTOGRAPHY_VECTORS
// A file of the installed published vectors (python3-cryptography-vectors),
// `relative` to the package folder the configuration found, e.g. "x509".
inline std::string PublishedVectorPath(const std::string& relative) {
  return std::string(BUNDLE_CRYPTOGRAPHY_VECTORS) + "/" + relative;
}
#endif

// The machine's path (code page 949, "T:\...") of a file or folder of this
// host, for handing a test's own files to code that takes only the machine's
// paths: the host's "/" becomes drive T: of the process's machine, as a
// person maps a drive to a folder of theirs. Call it after setting up the
// machine the test runs on.
std::string MachinePath(const std::string& host_path);

// Quotes a string for the shell.
std::string ShellQuote(std::string_view s);

// A name as openssl prints it with -nameopt RFC2253 ("CN=x,O=y"), with the
// attribute names in lower case ("cn=x,o=y"), the form the crypto core
// writes DNs in.
std::string LowerAttributeNames(std::string_view rfc2253);

}  // namespace testing_support
