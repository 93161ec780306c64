// The phone over a folder of the machine, with the transfer dialog the
// library shows.
#include "UbiKeyWin32.h"

#include "Cp949.h"
#include "Dialog.h"
#include "FileVersion.h"
#include "HostFile.h"
#include "SecureWipe.h"
#include "WinPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// What the installer and the picker read of the library's file version
// (Korean, Unicode code page).
VERSION_RESOURCE(
    "\\StringFileInfo\\041204B0\\CompanyName=UbiKey\n"
    "\\StringFileInfo\\041204B0\\FileDescription=Phone certificate transfer\n"
    "\\StringFileInfo\\041204B0\\FileVersion=10.0.0.1\n"
    "\\VarFileInfo\\Translation=0412 04B0\n");

namespace {

constexpr size_t kMaxPart = 64 * 1024;

// A private key lives here between calls: wiped whenever it is replaced.
class Part {
 public:
  ~Part() { Clear(); }
  void Clear() {
    SecureWipe(bytes_.data(), bytes_.size());
    bytes_.clear();
  }
  void Assign(const unsigned char* p, size_t n) {
    Clear();
    bytes_.assign(p, p + n);
  }
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

std::mutex g_mutex;
Part g_cert_in, g_key_in, g_cert_out, g_key_out;
int g_last_error = 0;

int Result(int code) {
  g_last_error = code;
  return code;
}

std::string PhoneFolder() { return winpath::RootError().empty() ? winpath::Root() + "/phone" : std::string(); }

hostfile::ReadStatus ReadPart(const std::string& path, Part& out) {
  std::vector<unsigned char> buf;
  const hostfile::ReadStatus status = hostfile::ReadRegularFile(path, buf, kMaxPart);
  if (status == hostfile::ReadStatus::kOk) out.Assign(buf.data(), buf.size());
  SecureWipe(buf.data(), buf.size());
  return status;
}

// The library's own transfer dialog: true when the user goes on.
bool Confirm(const char* what, const char* first, const char* second) {
  dialog::DialogRequest request;
  request.caption = "UbiKey";
  request.lines = {cp949::FromUtf8(what), KS("서비스: ") + first, KS("사이트: ") + second};
  request.buttons = {{dialog::kIdOk, KS("확인")}, {dialog::kIdCancel, KS("취소")}};
  request.default_button = dialog::kIdOk;
  return dialog::RunModal(request) == dialog::kIdOk;
}

int CopyOut(Part& part, unsigned char* buffer, int size) {
  if (!buffer || size < 0 || static_cast<size_t>(size) < part.bytes().size()) return Result(UBIKEY_ERR_ARGUMENT);
  if (!part.bytes().empty()) std::memcpy(buffer, part.bytes().data(), part.bytes().size());
  return Result(0);
}

int CopyIn(Part& part, const unsigned char* bytes, int length) {
  if ((!bytes && length != 0) || length < 0 || static_cast<size_t>(length) > kMaxPart)
    return Result(UBIKEY_ERR_ARGUMENT);
  part.Assign(bytes, static_cast<size_t>(length));
  return Result(0);
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int Tranx2PC(void*, void*, const char* first, const char* second) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cert_in.Clear();
  g_key_in.Clear();
  if (!first || !second) return Result(UBIKEY_ERR_ARGUMENT);
  if (!Confirm("휴대폰에서 인증서를 PC로 가져옵니다.", first, second)) return Result(UBIKEY_ERR_CANCELLED);
  const std::string phone = PhoneFolder();
  if (phone.empty() || ReadPart(phone + "/cert.der", g_cert_in) != hostfile::ReadStatus::kOk)
    return Result(UBIKEY_ERR_NOTHING);
  // A phone may hand over a certificate without its key; a key that is there
  // but cannot be read fails the transfer rather than pass for none.
  const hostfile::ReadStatus key = ReadPart(phone + "/key.der", g_key_in);
  if (key != hostfile::ReadStatus::kOk && key != hostfile::ReadStatus::kNotFound) {
    g_cert_in.Clear();
    g_key_in.Clear();
    return Result(UBIKEY_ERR_IO);
  }
  return Result(0);
}

BUNDLE_EXPORT int GetCertSize(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<int>(g_cert_in.bytes().size());
}

BUNDLE_EXPORT int GetCert(unsigned char* buffer, int size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return CopyOut(g_cert_in, buffer, size);
}

BUNDLE_EXPORT int GetKeySize(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<int>(g_key_in.bytes().size());
}

BUNDLE_EXPORT int GetKey(unsigned char* buffer, int size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return CopyOut(g_key_in, buffer, size);
}

BUNDLE_EXPORT int SetCert(const unsigned char* bytes, int length) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return CopyIn(g_cert_out, bytes, length);
}

BUNDLE_EXPORT int SetKey(const unsigned char* bytes, int length) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return CopyIn(g_key_out, bytes, length);
}

BUNDLE_EXPORT int Tranx2Phone(void*, void*, const char* first, const char* second, int kind) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!first || !second || kind != 1 || g_cert_out.bytes().empty()) return Result(UBIKEY_ERR_ARGUMENT);
  if (!Confirm("PC의 인증서를 휴대폰으로 보냅니다.", first, second)) return Result(UBIKEY_ERR_CANCELLED);
  const std::string phone = PhoneFolder();
  if (phone.empty() || (mkdir(phone.c_str(), 0700) != 0 && errno != EEXIST)) return Result(UBIKEY_ERR_IO);
  const auto text = [](const std::vector<unsigned char>& b) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  };
  // The certificate and key are a pair: when the key cannot be written, the
  // phone gets back the certificate it had (or none, as it had none).
  const std::string cert_path = phone + "/cert.der";
  std::vector<unsigned char> old_cert;
  const hostfile::ReadStatus had = hostfile::ReadRegularFile(cert_path, old_cert, kMaxPart);
  if (hostfile::ReplaceFile(cert_path, text(g_cert_out.bytes())) != hostfile::WriteStatus::kOk)
    return Result(UBIKEY_ERR_IO);
  if (hostfile::ReplaceFile(phone + "/key.der", text(g_key_out.bytes())) != hostfile::WriteStatus::kOk) {
    if (had == hostfile::ReadStatus::kOk)
      hostfile::ReplaceFile(cert_path, text(old_cert));
    else if (had == hostfile::ReadStatus::kNotFound)
      unlink(cert_path.c_str());
    return Result(UBIKEY_ERR_IO);
  }
  return Result(0);
}

BUNDLE_EXPORT int GetLastErrCode(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_last_error;
}

}  // extern "C"
