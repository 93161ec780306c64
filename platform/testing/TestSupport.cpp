/*
 * Implements the suites' helpers: commands run through popen, the oracles built on them, scratch
 * and fixture paths drawn from environment variables, the known-answer file reader, and hex and
 * quoting helpers. RunCommand feeds its input through a file it writes with ScratchDir and
 * WriteFile. Shell, Python, PythonPerLine and Cp949 all call RunCommand and turn a non-zero exit
 * into std::runtime_error. RunCommand itself reports a command's failure only through exit_code.
 */
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "AsciiText.h"
#include "HexDigits.h"
#include "WinPath.h"

namespace testing_support {

CommandResult RunCommand(const std::string& command, std::string_view input) {
  CommandResult result;
  // popen opens only one direction, so the input goes through a file; each call empties and reuses
  // the same run-input folder.
  const std::string in_path = ScratchDir("run-input") + "/stdin";
  WriteFile(in_path, input);
  // The parentheses make the redirection apply to the whole command line: in "(a | b) < file", a
  // reads the file.
  const std::string full = "(" + command + ") < " + ShellQuote(in_path);
  FILE* p = popen(full.c_str(), "r");
  if (!p) return result;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.output.append(buf, n);
  const int status = pclose(p);
  // A command ended by a signal also gives -1, the same as one that never ran.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {

std::string WithoutLineEnds(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

std::string Shell(const std::string& command) {
  const CommandResult r = RunCommand(command);
  if (r.exit_code != 0) throw std::runtime_error("command failed: " + command);
  return WithoutLineEnds(r.output);
}

std::string OraclePython() { return ShellQuote(BUNDLE_ORACLE_PYTHON); }
std::string OraclePythonPath() { return BUNDLE_ORACLE_PYTHON; }

std::string Python(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd = OraclePython() + " -c " + ShellQuote(program);
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  return Shell(cmd);
}

std::vector<std::string> PythonPerLine(const std::string& program, const std::vector<std::string>& inputs) {
  std::string lines;
  // Hex keeps a newline byte inside an input from splitting its line; an empty input becomes an
  // empty line.
  for (const std::string& s : inputs) lines += ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()) + "\n";
  const CommandResult r = RunCommand(OraclePython() + " -c " + ShellQuote(program), lines);
  if (r.exit_code != 0) throw std::runtime_error("python failed");
  std::vector<std::string> answers;
  for (size_t at = 0; at < r.output.size();) {
    // find gives npos on a last line without a newline, and min turns that into the output's end.
    // A final newline adds no empty answer, so "a\nb\n" gives {"a", "b"}.
    const size_t end = std::min(r.output.find('\n', at), r.output.size());
    answers.push_back(r.output.substr(at, end - at));
    at = end + 1;
  }
  if (answers.size() != inputs.size()) throw std::runtime_error("python gave another number of answers");
  return answers;
}

std::string Cp949(std::string_view utf8) {
  const CommandResult r = RunCommand("iconv -f UTF-8 -t CP949", utf8);
  if (r.exit_code != 0) throw std::runtime_error("iconv failed");
  return r.output;
}

std::string ScratchDir(const std::string& name) {
  const char* base = std::getenv("BUNDLE_TEST_WORK");
  std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path().string();
  // The pid keeps test processes that run at the same time apart. remove_all makes a second call
  // with the same name in one process return an emptied folder.
  dir /= name + "." + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string MachinePath(const std::string& host_path) {
  winpath::MapDrive({'T', winpath::DriveType::kFixed, "/", ""});
  return winpath::ToWindows(host_path);
}

std::string FixturePath(const char* variable, const char* fallback, const std::string& relative) {
  const char* dir = std::getenv(variable);
  return std::string(dir ? dir : fallback) + "/" + relative;
}

std::string TestSetting(const char* variable, const char* defaults) {
  // A variable set to an empty value still wins over the defaults.
  if (const char* v = std::getenv(variable)) return v;
  const std::string name = std::string(variable) + "=";
  std::string_view rest = defaults != nullptr ? defaults : "";
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    const std::string_view entry = rest.substr(0, bar);
    // Matching on the whole "VAR=" prefix keeps A from taking AB's entry: with "A=1|AB=2", AB
    // gives "2". The first matching entry wins.
    if (entry.substr(0, name.size()) == name) return std::string(entry.substr(name.size()));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  return "";
}

std::string BinDir() {
  const char* v = std::getenv("BUNDLE_BIN_DIR");
  if (v) return v;
  // Run by hand: the programs and libraries are built beside the test, and
  // the folder must stay right after a test changes its working folder.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // /proc/self/exe names this program's file; when it cannot be read, the result is ".".
  return error ? std::string(".") : self.parent_path().string();
}

std::string SourceDir() {
  const char* v = std::getenv("BUNDLE_SOURCE_DIR");
  return v ? v : BUNDLE_SOURCE_ROOT;
}

std::vector<std::map<std::string, std::string>> ReadVectorFile(const std::string& path) {
  std::ifstream f(path);
  if (!f) throw std::runtime_error("cannot read " + path);
  // Starts with one empty record; a blank line opens a new one only when the current one has
  // entries, so runs of blank lines make no empty records.
  std::vector<std::map<std::string, std::string>> records(1);
  std::string line;
  for (size_t number = 1; std::getline(f, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!records.back().empty()) records.emplace_back();
      continue;
    }
    // Comments and section lines are skipped without ending the record they sit in.
    if (line[0] == '#' || line[0] == '[') continue;
    // A value taken silently from a line of another form, or a key whose
    // first value a second one overwrites, would test something other
    // than the file says.
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // The first " = " splits the line, so "Text = a = b" gives key Text and value "a = b"; a match
    // at position 0 means there is no key.
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos || eq == 0) {
      throw std::runtime_error(where + "not a \"key = value\" line: " + line);
    }
    const std::string key = line.substr(0, eq);
    if (!records.back().emplace(key, line.substr(eq + 3)).second) {
      throw std::runtime_error(where + "repeats " + key + " within one record");
    }
  }
  // Drops the record a trailing blank line opened; a file of comments alone yields no records.
  if (records.back().empty()) records.pop_back();
  return records;
}

std::vector<std::map<std::string, std::string>> ReadVectorFile(const std::string& path, size_t count) {
  auto records = ReadVectorFile(path);
  if (records.size() != count) {
    throw std::runtime_error(path + " holds " + std::to_string(records.size()) + " records, not " +
                             std::to_string(count));
  }
  return records;
}

const std::map<std::string, std::string>& VectorNamed(const std::vector<std::map<std::string, std::string>>& records,
                                                      const std::string& name) {
  for (const auto& r : records) {
    const auto it = r.find("Name");
    if (it != r.end() && it->second == name) return r;
  }
  throw std::runtime_error("no vector named " + name);
}

Bytes VectorMessage(const std::map<std::string, std::string>& record) {
  Bytes piece = FromHex(record.at("Msg"));
  // Len counts bits: Msg "00" with Len 0 gives an empty piece, and Msg "abcd" with Len 8 gives the
  // single byte 0xab.
  piece.resize(std::stoul(record.at("Len")) / 8);
  const auto repeat = record.find("REPEAT");
  const size_t times = repeat == record.end() ? 1 : std::stoul(repeat->second);
  Bytes message;
  message.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) message.insert(message.end(), piece.begin(), piece.end());
  return message;
}

std::string VectorPathIn(const std::string& cmake_folder, const std::string& name) {
  const std::filesystem::path folder(cmake_folder);
  // Either form reaches the same file: "x/tests" and "x" both give "x/tests/vectors/name".
  const std::filesystem::path tests = folder.filename() == "tests" ? folder : folder / "tests";
  return (tests / "vectors" / name).string();
}

std::string SharedVectorPath(const std::string& name) { return std::string(BUNDLE_SHARED_VECTORS) + "/" + name; }

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

Bytes FromHex(std::string_view hex) {
  Bytes out;
  if (!hexdigits::DecodeSeparated(hex, " \n\t:", out))
    throw std::invalid_argument("bad hex text: a character that is no digit or separator, or an odd digit count");
  return out;
}

std::string ToHex(const uint8_t* data, size_t size, bool upper) {
  return upper ? hexdigits::UpperText(data, size) : hexdigits::LowerText(data, size);
}

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    // Each quote closes the quoted text, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  return out + "'";
}

std::string LowerAttributeNames(std::string_view rfc2253) {
  std::string out;
  bool in_key = true;
  for (char ch : rfc2253) {
    // An "=" switches to the value and a "," back to a name, so "CN=Ab,O=Cd" becomes "cn=Ab,o=Cd".
    if (ch == '=') in_key = false;
    if (ch == ',') in_key = true;
    out += in_key ? ascii::Lower(ch) : ch;
  }
  return out;
}

}  // namespace testing_support
