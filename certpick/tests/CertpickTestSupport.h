// Shared pieces of the picker's suites: the generated certificate folders,
// a test machine holding them, the crypto core through the binding, and the
// loopback SNTP server.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCertStoreObject.h"
#include "CVXTCryptSvc.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace certpick_test {

using testing_support::Bytes;

// A file of the generated fixture folder (host path).
std::string Fixture(const std::string& relative);
std::string Password();
// A file of the crypto core's token fixtures (driver lists, token pairs,
// the key with an identity random number).
std::string TokenFixture(const std::string& relative);
// The certificate files the fixture lists, by id (Windows paths).
std::map<std::string, std::string> CertificateFiles();

// The fixture id of a certificate: the name of its file in plain/ ("hong"),
// or "ca_<name>" for a CA certificate of trust/; "?" when it is none of them.
std::string IdOfBytes(const uint8_t* data, size_t size);
std::string IdOf(const CCertContext& context);
// The ids of the rows, walking the store as the dialog does.
std::vector<std::string> Rows(CCertStoreObject& store);

// Sets the Windows version the machine's registry reports ("5.1", "6.1").
void SetWindowsVersion(const std::string& major_minor);
// The files left in the user's temporary folder.
std::vector<std::string> TempFiles();

// A machine of its own for one test: drive C: holds a copy of the fixture
// certificate folders, and the user's VANTO folder the CA certificates and
// CRLs.
struct TestMachine {
  std::string root;
  winpath::Machine machine;
  std::unique_ptr<winpath::ScopedMachine> scoped;
  explicit TestMachine(const std::string& name, bool with_certificates = true);
  std::string Host(const std::string& windows_path) const { return winpath::ToHost(windows_path); }
};

// A crypto service over the real core, initialised with its defaults; the
// services and the core are released when it goes.
class CoreService {
 public:
  CoreService();
  ~CoreService();
  CVXTCryptSvc* get() const { return service_; }

 private:
  CVXTCryptSvc* service_ = nullptr;
};

// Keeps the crypto core mapped for the rest of the process: the core keeps
// OpenSSL state it never frees, which unloading it would leave unreachable
// for the leak checker. For suites that do not look at the core's unloading.
void KeepCoreMapped();

// Writes the NTP server setting of the current machine.
void SetNtpServer(const std::string& server);

// The loopback SNTP server, with the options of sntp_responder.py. It ends
// after answering its requests; the destructor waits for that.
class SntpResponder {
 public:
  explicit SntpResponder(const std::string& options = "");
  ~SntpResponder();
  SntpResponder(const SntpResponder&) = delete;
  SntpResponder& operator=(const SntpResponder&) = delete;
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0;
};

// NTP's 32-bit seconds for a UTC date-time, computed by Python's datetime.
uint32_t NtpSeconds(const std::string& iso_utc);

}  // namespace certpick_test
