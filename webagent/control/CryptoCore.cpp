/*
 * Thin wrappers over the crypto core's QX calls. They cover Base64 in and out, with sizes checked
 * against the core's int lengths, setting up the core, and reading signer and recipient details
 * from CMS data. They also build config paths and read the core's last error. RetryUninitialised
 * is the shared path for calls that may find the core not yet set up, and LastError reads whatever
 * error the most recent core call left.
 */
#include <climits>
#include <cstring>

#include "Cfgstage.h"
#include "FreshPages.h"
#include "VXTCore.h"
#include "internal/CryptoCore.h"

namespace crypto_core {

bool Base64Decode(std::string_view text, std::vector<uint8_t>* bytes) {
  // The core takes lengths as int, so longer text is refused before any cast.
  if (text.size() > INT_MAX) return false;
  // Every four characters give at most three bytes; a short tail at most two.
  std::vector<uint8_t> out;
  // For example, 10 characters give a capacity of 10/4*3+3 = 9 bytes, and the core writes back how
  // many it used.
  freshpages::Resize(out, text.size() / 4 * 3 + 3);
  int length = static_cast<int>(out.size());
  if (QXBase64Decode(text.data(), static_cast<int>(text.size()), out.data(), &length) != 0) return false;
  out.resize(static_cast<size_t>(length));
  *bytes = std::move(out);
  return true;
}

bool Init() {
  const char* config = InitConfig("");
  // InitConfig may give null, and then the core gets an empty text.
  return QXInit(config ? config : "") == 0;
}

bool Base64Encode(const uint8_t* data, int length, std::string* text) {
  if (length < 0 || !CanEncodeBase64(static_cast<size_t>(length))) return false;
  // For example, 4 bytes give (4+2)/3*4+1 = 9, which is 8 characters plus a terminator.
  const size_t size = static_cast<size_t>(length + 2) / 3 * 4 + 1;
  // Straight into the caller's text, which may be hundreds of MB.
  std::string out;
  freshpages::Resize(out, size);
  int written = static_cast<int>(size);
  if (QXBase64Encode(data, length, out.data(), &written) != 0) return false;
  // A count that reaches size would leave no room for the terminator, so it counts as a failure.
  if (written < 0 || static_cast<size_t>(written) >= size) return false;
  out.resize(static_cast<size_t>(written));
  text->swap(out);
  return true;
}

// The limit 1610612730 encodes to 2147483640 characters, so the length plus a terminator still
// fits in int.
bool CanEncodeBase64(size_t length) { return length <= static_cast<size_t>(INT_MAX / 4 * 3 - 3); }

bool AppendBase64(const uint8_t* data, size_t length, std::vector<uint8_t>* text) {
  if (!CanEncodeBase64(length)) return false;
  const size_t at = text->size();
  const size_t size = Base64Length(length);
  // The exact size as capacity: the core then writes no terminator.
  text->resize(at + size);
  int written = static_cast<int>(size);
  if (QXBase64Encode(data, static_cast<int>(length), reinterpret_cast<char*>(text->data() + at), &written) != 0 ||
      written != static_cast<int>(size)) {
    // On failure the text goes back to its size before the call, so nothing partial stays
    // appended.
    text->resize(at);
    return false;
  }
  return true;
}

int RetryUninitialised(const std::function<int()>& call) {
  const int rc = call();
  if (rc == 0) return 0;
  int number = 0;
  QXGetErrorNum(&number);
  // Only the not-initialised error leads to one QXInit(nullptr) and a single retry; any other
  // failure returns the call's own code.
  if (number != QX_ERR_NOT_INITIALISED) return rc;
  // A failing QXInit leaves its own error for the caller.
  if (const int init = QXInit(nullptr)) return init;
  return call();
}

bool SignerCertificateInfo(const uint8_t* data, int length, CertFullInfo* info) {
  return RetryUninitialised([&] {
           *info = CertFullInfo{};
           return QXGetCertFullInfoFromSignedData(1, data, length, info);
         }) == 0;
}

bool EnvelopedRecipients(const uint8_t* data, int length, std::string* text) {
  int size = 0;
  // A null buffer asks the core only for the size it needs.
  if (RetryUninitialised([&] { return QXGetDNsFromEnvelopedData(1, data, length, nullptr, &size); }) != 0)
    return false;
  if (size < 0) size = 0;
  // A negative size is treated as 0, and the extra zero byte keeps the buffer from being empty.
  std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
  int written = size;
  if (QXGetDNsFromEnvelopedData(1, data, length, buffer.data(), &written) != 0) return false;
  // Exactly the bytes the core reported, never more than asked for.
  text->assign(buffer.data(), static_cast<size_t>(written < 0 ? 0 : written > size ? size : written));
  return true;
}

std::string NamedConfigPath(const std::string& name) {
  // A name with a separator or drive colon, or an empty one, is returned as it is. For example,
  // "a.ini" with config "C:\x\core.ini" gives "C:\x\a.ini".
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return name;
  const char* base = InitConfig("");
  const std::string config = base ? base : "";
  const size_t slash = config.find_last_of('\\');
  if (slash == std::string::npos) return name;
  return config.substr(0, slash + 1) + name;
}

void LastError(int32_t* code, std::string* text) {
  int number = 0;
  QXGetErrorNum(&number);
  char buffer[1024] = {};
  QXGetErrorString(buffer, sizeof buffer);
  *code = number;
  // strnlen bounds the text in case the core left no terminator.
  text->assign(buffer, strnlen(buffer, sizeof buffer));
}

}  // namespace crypto_core
