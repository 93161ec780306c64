/*
 * Helpers shared by the picker's test suites, built on the generated fixture folders named by two
 * environment variables. CertificateFiles maps fixture ids to certificate paths, while IdOfBytes
 * works the other way and names a certificate by comparing its bytes with every fixture file's
 * contents; Rows combines these to list a store's visible entries. TestMachine prepares a scratch
 * drive and installs it as the current machine, CoreService loads and initialises the crypto core,
 * and SntpResponder and NtpSeconds both run the same Python interpreter, as a child process and as
 * a one-shot command.
 */
#include "CertpickTestSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Registry.h"

namespace certpick_test {

namespace fs = std::filesystem;

// Throws instead of returning a relative path, so a suite run without the variable fails at once
// rather than reading files from the working directory.
std::string Fixture(const std::string& relative) {
  const char* dir = std::getenv("CERTPICK_FIXTURES");
  if (!dir) throw std::runtime_error("CERTPICK_FIXTURES is not set");
  return std::string(dir) + "/" + relative;
}

std::string TokenFixture(const std::string& relative) {
  const char* dir = std::getenv("TOKEN_FIXTURES");
  if (!dir) throw std::runtime_error("TOKEN_FIXTURES is not set");
  return std::string(dir) + "/" + relative;
}

std::string Password() {
  const Bytes b = testing_support::ReadFile(Fixture("password"));
  return std::string(b.begin(), b.end());
}

// Each line of certs.txt is "id|path", split at its first bar; lines without a bar are skipped and
// a repeated id keeps the last path. A missing certs.txt also ends in the throw, since the stream
// then yields no lines.
std::map<std::string, std::string> CertificateFiles() {
  std::map<std::string, std::string> files;
  std::ifstream in(Fixture("certs.txt"));
  std::string line;
  while (std::getline(in, line)) {
    const size_t bar = line.find('|');
    if (bar != std::string::npos) files[line.substr(0, bar)] = line.substr(bar + 1);
  }
  if (files.empty()) throw std::runtime_error("no fixture certificates");
  return files;
}

std::string IdOfBytes(const uint8_t* data, size_t size) {
  // Built once, on the first call, as a function-local static keyed by whole file contents. Every
  // file in plain/ counts, but only .der files of trust/; if two files hold identical bytes, the
  // one met later in directory order names them.
  static const std::map<Bytes, std::string> ids = [] {
    std::map<Bytes, std::string> m;
    for (const auto& entry : fs::directory_iterator(Fixture("plain")))
      m[testing_support::ReadFile(entry.path().string())] = entry.path().stem().string();
    for (const auto& entry : fs::directory_iterator(Fixture("trust")))
      if (entry.path().extension() == ".der")
        m[testing_support::ReadFile(entry.path().string())] = "ca_" + entry.path().stem().string();
    return m;
  }();
  const auto it = ids.find(Bytes(data, data + size));
  return it == ids.end() ? "?" : it->second;
}

std::string IdOf(const CCertContext& context) {
  // A context without certificate bytes gets "", which tells it apart from an unknown certificate
  // ("?").
  return context.hasCertBytes() ? IdOfBytes(context.cert->data, static_cast<size_t>(context.cert->length)) : "";
}

std::vector<std::string> Rows(CCertStoreObject& store) {
  std::vector<std::string> rows;
  CCertStoreObject::Position pos = store.GetHeadPosition();
  // GetNext moves pos on and may set it null while still returning the last entry, so the loop
  // tests pos only after that entry is taken; a returned context without bytes means no entry
  // passed the filters and adds no row.
  while (pos) {
    const CCertContext* c = store.GetNext(pos);
    if (c->hasCertBytes()) rows.push_back(IdOf(*c));
  }
  return rows;
}

void SetWindowsVersion(const std::string& major_minor) {
  using winpath::Hive;
  const char* key = "Software\\Microsoft\\Windows NT\\CurrentVersion";
  ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, key));
  ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, key, "CurrentVersion", major_minor));
}

std::vector<std::string> TempFiles() {
  std::vector<std::string> names;
  for (const winpath::DirEntry& e : winpath::ListDirectory(winpath::FolderPath(winpath::Folder::kTemp)))
    names.push_back(e.name);
  return names;
}

TestMachine::TestMachine(const std::string& name, bool with_certificates) {
  root = testing_support::ScratchDir(name);
  fs::create_directories(root + "/c");
  if (with_certificates) fs::copy(Fixture("machine/c"), root + "/c", fs::copy_options::recursive);
  machine.root = root;
  // The fixture copies are made under the host root before the scoped machine is installed; the
  // VANTO folder below is resolved with ToHost only after it is.
  scoped = std::make_unique<winpath::ScopedMachine>(machine);
  if (with_certificates) {
    const std::string vanto = winpath::ToHost("C:\\Users\\user\\AppData\\LocalLow\\VANTO");
    fs::create_directories(vanto);
    for (const auto& entry : fs::directory_iterator(Fixture("trust")))
      fs::copy_file(entry.path(), vanto + "/" + entry.path().filename().string());
  }
}

CoreService::CoreService() {
  service_ = certpick::CreateCryptSvc();
  if (!service_) throw std::runtime_error("the crypto core did not load");
  // If QXInit fails the constructor throws, so the destructor never runs and ReleaseCryptServices
  // is not called for this object.
  const auto init = CORE_ENTRY(service_, QXInit);
  if (!init || init(nullptr) != 0) throw std::runtime_error("QXInit failed");
}

CoreService::~CoreService() { certpick::ReleaseCryptServices(); }

void KeepCoreMapped() {
  // The function-local static makes the dlopen happen once per process, and RTLD_NODELETE keeps
  // the library mapped even after its other handles are closed; the handle is never closed, and
  // the cast only marks it as used.
  static void* core = dlopen((testing_support::BinDir() + "/libVXTCore.so").c_str(), RTLD_NOW | RTLD_NODELETE);
  static_cast<void>(core);
}

void SetNtpServer(const std::string& server) {
  using winpath::Hive;
  ASSERT_TRUE(winpath::registry::CreateKey(Hive::kLocalMachine, "Software\\NVL\\Certpick"));
  ASSERT_TRUE(winpath::registry::SetString(Hive::kLocalMachine, "Software\\NVL\\Certpick", "NtpServer", server));
}

SntpResponder::SntpResponder(const std::string& options) {
  const std::string command = testing_support::OraclePython() + " " +
                              testing_support::ShellQuote(testing_support::SourceDir() +
                                                          "/certpick/tests/sntp_responder.py") +
                              " " + options;
  // The responder's standard output is read through the pipe; its first line, at most 31
  // characters, must be the port, and atoi yields 0 for text that is not a number, which ends in
  // the throw.
  pipe_ = popen(command.c_str(), "r");
  if (!pipe_) throw std::runtime_error("cannot start the SNTP responder");
  char line[32] = {};
  if (!std::fgets(line, sizeof line, pipe_)) throw std::runtime_error("the SNTP responder did not start");
  port_ = std::atoi(line);
  if (port_ <= 0) throw std::runtime_error("the SNTP responder gave no port");
}

SntpResponder::~SntpResponder() {
  // pclose waits for the child to exit, which is why the destructor blocks until the responder has
  // answered its requests.
  if (pipe_) pclose(pipe_);
}

uint32_t NtpSeconds(const std::string& iso_utc) {
  // Python subtracts 1900-01-01 and keeps the result modulo 2^32, ignoring microseconds;
  // "1900-01-02T00:00:00" gives 86400. std::stoul stops at the trailing newline.
  const auto r = testing_support::RunCommand(
      testing_support::OraclePython() + " -c 'import datetime,sys; "
      "t = datetime.datetime.fromisoformat(sys.argv[1]) - datetime.datetime(1900, 1, 1); "
      "print((t.days * 86400 + t.seconds) % 2**32)' " +
      testing_support::ShellQuote(iso_utc));
  if (r.exit_code != 0) throw std::runtime_error("python3 failed");
  return static_cast<uint32_t>(std::stoul(r.output));
}

}  // namespace certpick_test
