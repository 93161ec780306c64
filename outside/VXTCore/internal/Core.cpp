/*
 * Keeps the core's per-thread error state, its process-wide settings and the helpers that move
 * data across the API boundary. Fail stores a code, its message from the table and an optional
 * detail in thread-local state, then returns the code so callers can write return Fail(...).
 * Settings start from DefaultSettings; ParseSettings overlays checked values from the VXTCore
 * section; InstallSettings publishes them under a mutex and marks the core initialised. Digest
 * rows map numbers to names in both directions. HandOut and TakeInput copy results out and inputs
 * in, with form 1 meaning Base64 text.
 */
#include "internal/Core.h"

#include "AsciiText.h"
#include "Cp949.h"
#include "HexDigits.h"
#include "IniText.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace vxtcore {
namespace {

// The core's error texts, one row per code.
const std::map<int, std::string>& Messages() {
  // A function-local static, so the map is built once on first use and C++11 makes that first
  // build thread-safe; codes with no row get an empty message from MessageOf.
  static const std::map<int, std::string> table = {
      {QX_ERR_MEMORY, KS("메모리 할당에 실패하였습니다.")},
      {QX_ERR_ARGUMENT, KS("입력값이 올바르지 않습니다.")},
      {QX_ERR_BUFFER_TOO_SMALL, KS("출력 버퍼의 크기가 작습니다.")},
      {QX_ERR_PATH_TOO_LONG, KS("경로가 너무 깁니다.")},
      {QX_ERR_NOT_SUPPORTED, KS("지원하지 않는 기능입니다.")},
      {QX_ERR_NOT_INITIALISED, KS("초기화되지 않았습니다.")},
      {QX_ERR_CONFIG, KS("설정 파일이 올바르지 않습니다.")},
      {QX_ERR_FILE_READ, KS("파일을 읽을 수 없습니다.")},
      {QX_ERR_FILE_WRITE, KS("파일을 쓸 수 없습니다.")},
      {QX_ERR_CERT_DECODE, KS("인증서 형식이 올바르지 않습니다.")},
      {QX_ERR_KEY_DECODE, KS("개인키 형식이 올바르지 않습니다.")},
      {QX_ERR_KEY_MISMATCH, KS("개인키가 인증서와 일치하지 않습니다.")},
      {QX_ERR_VID, KS("본인확인 정보가 인증서와 일치하지 않습니다.")},
      {QX_ERR_NO_VID, KS("인증서에 본인확인 정보가 없습니다.")},
      {QX_ERR_WRONG_PASSWORD, KS("인증서 암호가 올바르지 않습니다.")},
      {QX_ERR_SIGN, KS("전자서명 생성에 실패하였습니다.")},
      {QX_ERR_SIGNATURE, KS("전자서명 검증에 실패하였습니다.")},
      {QX_ERR_SIGNED_DATA, KS("서명 데이터 형식이 올바르지 않습니다.")},
      {QX_ERR_NO_CONTENT, KS("원문 데이터가 없습니다.")},
      {QX_ERR_ENVELOP, KS("데이터 암호화(Envelop)에 실패하였습니다.")},
      {QX_ERR_ENVELOPED_DATA, KS("암호화 데이터 형식이 올바르지 않습니다.")},
      {QX_ERR_NOT_RECIPIENT, KS("수신자 인증서가 아닙니다.")},
      {QX_ERR_DEVELOP, KS("데이터 복호화(Develop)에 실패하였습니다.")},
      {QX_ERR_CERT_EXPIRED, KS("인증서 유효기간이 만료되었습니다.")},
      {QX_ERR_CERT_NOT_YET_VALID, KS("인증서 유효기간이 시작되지 않았습니다.")},
      {QX_ERR_CERT_UNTRUSTED, KS("신뢰할 수 있는 인증기관의 인증서가 아닙니다.")},
      {QX_ERR_CERT_REVOKED, KS("폐지된 인증서입니다.")},
      {QX_ERR_CRL, KS("인증서 폐지목록을 확인할 수 없습니다.")},
      {QX_ERR_CERT_VERIFY, KS("인증서 검증에 실패하였습니다.")},
      {QX_ERR_ALGORITHM, KS("지원하지 않는 알고리즘입니다.")},
      {QX_ERR_CIPHER, KS("암호 연산에 실패하였습니다.")},
      {QX_ERR_KEY_LENGTH, KS("키 길이가 올바르지 않습니다.")},
      {QX_ERR_BASE64, KS("Base64 형식이 올바르지 않습니다.")},
      {QX_ERR_TIME_TEXT, KS("시간 형식이 올바르지 않습니다.")},
      {QX_ERR_SMART_CARD, KS("스마트카드를 읽을 수 없습니다.")},
      {QX_ERR_TOKEN_PIN, KS("PIN이 올바르지 않습니다.")},
      {QX_ERR_TOKEN_LOCKED, KS("토큰이 잠겨 있습니다.")},
  };
  return table;
}

struct ErrorState {
  int code = 0;
  std::string text;
};
// Each thread has its own copy, so a failure on one thread never overwrites the error another
// thread is about to read.
thread_local ErrorState t_error;

std::mutex g_settings_mutex;
Settings g_settings;
// Atomic so Initialised can be read without the mutex; only InstallSettings sets it, and nothing
// shown clears it.
std::atomic<bool> g_initialised{false};

struct DigestRow {
  int number;
  const char* name;
};
// The numbers signer records report too (0 MD2 and 5 HAS-160 are not
// available in OpenSSL).
constexpr DigestRow kDigests[] = {
    {1, "MD4"}, {2, "MD5"}, {3, "RIPEMD160"}, {4, "SHA1"},
    {6, "SHA256"}, {7, "SHA384"}, {8, "SHA512"}, {9, "SHA224"},
};

}  // namespace

// Example: Fail(QX_ERR_ARGUMENT, "x") leaves the text as that code's message followed by " (x)";
// an unknown code leaves only " (x)" when a detail is given.
int Fail(int code, std::string_view detail) {
  t_error.code = code;
  t_error.text = MessageOf(code);
  if (!detail.empty()) {
    t_error.text += " (";
    t_error.text += detail;
    t_error.text += ")";
  }
  return code;
}

void ClearError() {
  t_error.code = 0;
  t_error.text.clear();
}

int LastErrorCode() { return t_error.code; }
const std::string& LastErrorText() { return t_error.text; }

const std::string& MessageOf(int code) {
  // A static empty string keeps the returned reference valid for codes that have no row.
  static const std::string kNone;
  const auto it = Messages().find(code);
  return it == Messages().end() ? kNone : it->second;
}

Settings DefaultSettings() {
  Settings s;
  s.trust_folder = "C:\\Program Files\\NVL\\CaCert";
  s.envelop_cipher = "SEED-CBC";
  // Number 6 is the SHA256 row in kDigests.
  s.digest = 6;
  s.cipher_iv.assign(16, 0);
  // Defaults that every installation shares; a deployment sets its own in
  // the configuration file.
  const char kSharedKey[] = "VXTCoreSharedKey";
  const char kSharedIv[] = "VXTCoreSharedIV0";
  // Each copy takes exactly 16 characters and leaves out the array's terminating zero, matching
  // the 16-byte length ParseSettings demands for these fields.
  s.shared_key.assign(kSharedKey, kSharedKey + 16);
  s.shared_key_iv.assign(kSharedIv, kSharedIv + 16);
  const char kSessionMask[] = "VXTCoreSessionMk";
  s.session_key_mask.assign(kSessionMask, kSessionMask + 16);
  return s;
}

// Keys that are absent keep their defaults; at the first bad key it names that key in bad_key and
// returns QX_ERR_CONFIG without touching out or calling Fail.
int ParseSettings(std::string_view text, Settings& out, std::string& bad_key) {
  pki::IniText ini;
  if (!ini.Parse(text)) {
    bad_key = "text";
    return QX_ERR_CONFIG;
  }
  Settings s = DefaultSettings();
  const char* kSection = "VXTCore";
  if (const std::string* v = ini.Find(kSection, "TrustFolder")) s.trust_folder = *v;
  if (const std::string* v = ini.Find(kSection, "EnvelopCipher")) {
    static const char* const kAllowed[] = {"SEED-CBC", "AES-128-CBC", "AES-256-CBC", "DES-EDE3-CBC"};
    bool ok = false;
    // Matching ignores case, but the value is stored as written, so "aes-128-cbc" passes and keeps
    // its lower case.
    for (const char* a : kAllowed) ok |= ascii::EqualNoCase(a, v->c_str());
    if (!ok) {
      bad_key = "EnvelopCipher";
      return QX_ERR_CONFIG;
    }
    s.envelop_cipher = *v;
  }
  if (const std::string* v = ini.Find(kSection, "DigestAlgorithm")) {
    char* end = nullptr;
    const long n = std::strtol(v->c_str(), &end, 10);
    // "6" passes; "6x" fails because end stops at 'x'; "5" fails because it has no row; the bound
    // of 100 stops a large long from being cut down by the int cast.
    if (v->empty() || *end != '\0' || n < 0 || n > 100 || !DigestName(static_cast<int>(n))) {
      bad_key = "DigestAlgorithm";
      return QX_ERR_CONFIG;
    }
    s.digest = static_cast<int>(n);
  }
  // Pairs each key with the field it fills in s, so one loop checks all four.
  struct HexKey {
    const char* key;
    pki::Bytes* field;
  } hex_keys[] = {{"CipherIV", &s.cipher_iv}, {"SharedKey", &s.shared_key}, {"SharedKeyIV", &s.shared_key_iv},
                  {"SessionKeyMask", &s.session_key_mask}};
  for (const HexKey& h : hex_keys) {
    const std::string* v = ini.Find(kSection, h.key);
    if (!v) continue;
    // Needs exactly 16 decoded bytes, such as 32 hex digits; a rejected value may already be
    // written into s, but s is then thrown away.
    if (!hexdigits::Decode(*v, *h.field) || h.field->size() != 16) {
      bad_key = h.key;
      return QX_ERR_CONFIG;
    }
  }
  out = std::move(s);
  return 0;
}

// Returns a copy, so the caller can use it after the lock is released, even while another thread
// installs new settings.
Settings CurrentSettings() {
  std::lock_guard<std::mutex> lock(g_settings_mutex);
  return g_settings;
}

void InstallSettings(Settings s) {
  std::lock_guard<std::mutex> lock(g_settings_mutex);
  g_settings = std::move(s);
  // Set inside the lock after the assignment.
  g_initialised = true;
}

bool Initialised() { return g_initialised; }

const char* DigestName(int algorithm) {
  for (const DigestRow& r : kDigests)
    if (r.number == algorithm) return r.name;
  return nullptr;
}

// Case-insensitive, so "sha256" gives 6; the view is copied into a std::string because EqualNoCase
// is given C strings.
int DigestNumber(std::string_view short_name) {
  for (const DigestRow& r : kDigests)
    if (ascii::EqualNoCase(std::string(short_name).c_str(), r.name)) return r.number;
  return -1;
}

// The caller owns the malloc block, which has one extra zero byte so text can be read as a C
// string; size 3 gives a 4-byte block and *out_length 3.
int HandOut(const uint8_t* data, size_t size, unsigned char** out, int* out_length) {
  if (!out || !out_length) return Fail(QX_ERR_ARGUMENT);
  // Caps size so that both size + 1 and the int length fit.
  if (size > static_cast<size_t>(INT_MAX) - 1) return Fail(QX_ERR_BUFFER_TOO_SMALL);
  auto* block = static_cast<unsigned char*>(std::malloc(size + 1));
  if (!block) return Fail(QX_ERR_MEMORY);
  if (size) std::memcpy(block, data, size);
  block[size] = 0;
  *out = block;
  *out_length = static_cast<int>(size);
  return 0;
}

int HandOutForm(int form, const uint8_t* data, size_t size, unsigned char** out, int* out_length) {
  // Form 1 returns the Base64 text of the data; any other form returns the raw bytes.
  if (form != 1) return HandOut(data, size, out, out_length);
  const std::string text = base64::Encode(data, size);
  return HandOut(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, out_length);
}

int TakeInput(int form, const unsigned char* data, int length, pki::Bytes& out) {
  // Null or empty input is an error, so an empty buffer can never be passed in.
  if (!data || length <= 0) return Fail(QX_ERR_ARGUMENT);
  if (form != 1) {
    out.assign(data, data + length);
    return 0;
  }
  if (!base64::Decode(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), kBase64Rules, out))
    return Fail(QX_ERR_BASE64);
  return 0;
}

int TakeData(int data_type, const unsigned char* data, int length, pki::Bytes& out) {
  // Data type 2 means Base64 input; any other value is taken as raw bytes.
  return TakeInput(data_type == 2 ? 1 : 0, data, length, out);
}

}  // namespace vxtcore
