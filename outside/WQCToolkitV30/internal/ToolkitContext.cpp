/*
 * Keeps the process-wide set of live handles, each thread's last failure with its text, and the
 * call trace, and converts the fixed local time text to seconds. Register and Forget add and
 * remove contexts under one mutex. FromHandle only returns a pointer it finds in that set, so a
 * freed or foreign handle is refused without being read. Fail joins a code's message with an
 * optional detail and keeps both in thread-local state, which ErrorText reads back. Put, View and
 * Release hand byte strings to the pki record helpers.
 */
#include "internal/ToolkitContext.h"

#include "ByteRecord.h"
#include "Cp949.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_set>

namespace wqtk {
namespace {

// The table is built once, on first use. A code missing from it gets MessageOf's general text for
// unknown errors.
const std::map<int, std::string>& Messages() {
  static const std::map<int, std::string> table = {
      {0, KS("오류가 없습니다.")},
      {WQTK_ERR_ARGUMENT, KS("입력값이 올바르지 않습니다.")},
      {WQTK_ERR_MEMORY, KS("메모리 할당에 실패하였습니다.")},
      {WQTK_ERR_HANDLE, KS("초기화되지 않은 핸들입니다.")},
      {WQTK_ERR_FILE_READ, KS("파일을 읽을 수 없습니다.")},
      {WQTK_ERR_CONFIG, KS("설정 파일이 올바르지 않습니다.")},
      {WQTK_ERR_URL, KS("URL에서 데이터를 가져올 수 없습니다.")},
      {WQTK_ERR_CERT_DECODE, KS("인증서 형식이 올바르지 않습니다.")},
      {WQTK_ERR_NO_CERT, KS("읽어 들인 인증서가 없습니다.")},
      {WQTK_ERR_NO_EXTENSION, KS("인증서에 해당 확장 필드가 없습니다.")},
      {WQTK_ERR_BASE64, KS("Base64 형식이 올바르지 않습니다.")},
      {WQTK_ERR_TIME, KS("시각 형식이 올바르지 않습니다.")},
      {WQTK_ERR_CERT_EXPIRED, KS("인증서 유효기간이 만료되었습니다.")},
      {WQTK_ERR_CERT_NOT_YET_VALID, KS("인증서 유효기간이 시작되지 않았습니다.")},
      {WQTK_ERR_CERT_UNTRUSTED, KS("신뢰하는 최상위 인증서가 없습니다.")},
      {WQTK_ERR_CERT_REVOKED, KS("폐지된 인증서입니다.")},
      {WQTK_ERR_CRL, KS("인증서 폐지목록을 확인할 수 없습니다.")},
      {WQTK_ERR_CERT_POLICY, KS("인증서 정책이 올바르지 않습니다.")},
      {WQTK_ERR_CERT_VERIFY, KS("인증서 검증에 실패하였습니다.")},
      {WQTK_ERR_TOKEN_DECODE, KS("타임스탬프 토큰 형식이 올바르지 않습니다.")},
      {WQTK_ERR_TOKEN_VERIFY, KS("타임스탬프 토큰 검증에 실패하였습니다.")},
  };
  return table;
}

std::string MessageOf(int code) {
  const auto it = Messages().find(code);
  return it == Messages().end() ? KS("알 수 없는 오류입니다.") : it->second;
}

struct LastError {
  int code = 0;
  std::string text;
};
// Kept per thread, so one thread's failure never replaces another thread's text. It starts with
// code 0 and no text.
thread_local LastError t_last;

std::mutex g_handles_lock;
std::unordered_set<Context*>& Handles() {
  // The set is allocated and never deleted, so it outlives static destruction and calls made
  // during it still find it.
  static auto* handles = new std::unordered_set<Context*>();
  return *handles;
}

std::mutex g_trace_lock;

// Two digits of a fixed-form time text, or -1.
int Digits(std::string_view text, size_t at, size_t count) {
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// The context is made before the lock is taken. If inserting it throws, for example bad_alloc, the
// context is deleted and the exception goes on to Guard.
Context* Register() {
  auto* ctx = new Context();
  std::lock_guard<std::mutex> lock(g_handles_lock);
  try {
    Handles().insert(ctx);
  } catch (...) {
    delete ctx;
    throw;
  }
  return ctx;
}

void Forget(Context* ctx) {
  {
    std::lock_guard<std::mutex> lock(g_handles_lock);
    // The handle is erased under the lock before it is deleted, so FromHandle can no longer return
    // the pointer while it is being freed.
    Handles().erase(ctx);
  }
  delete ctx;
}

Context* FromHandle(WQTK_HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handles_lock);
  // Only the pointer value is compared, so a stale or foreign handle is never dereferenced here.
  return Handles().count(handle) ? handle : nullptr;
}

int Fail(int code, std::string_view detail) {
  std::string text = MessageOf(code);
  // An empty detail adds nothing. For example, WQTK_ERR_FILE_READ with the detail
  // "/nonexistent/x.bin" gives the message, a space and "(/nonexistent/x.bin)".
  if (!detail.empty()) {
    text += " (";
    text += detail;
    text += ")";
  }
  t_last.code = code;
  t_last.text = std::move(text);
  return code;
}

// The stored text is used only when the code asked for is the thread's last failure. Asking about
// any other code gives its general text and leaves the stored one in place.
std::string ErrorText(int code) { return code == t_last.code && !t_last.text.empty() ? t_last.text : MessageOf(code); }

void Release(BINSTR* str) { pki::ReleaseRecord(str); }

int Put(BINSTR* str, const uint8_t* data, size_t size) {
  // A null output is an argument error here. Callers that treat null as "skip" must check before
  // calling.
  if (!str) return Fail(WQTK_ERR_ARGUMENT);
  return pki::FillRecord(str, data, size) ? 0 : Fail(WQTK_ERR_MEMORY);
}

bool View(const BINSTR* str, const uint8_t*& data, size_t& size) { return pki::ViewRecord(str, data, size); }

bool ParseLocalTime(std::string_view text, int64_t& seconds) {
  // The separator checks fix the layout at exactly 19 characters, so the Digits calls below never
  // read past the end.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Digits gives -1 for a non-digit, which fails these range checks. A year of 0000 is refused
  // too.
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return false;
  // February gets a 29th day only in a leap year. So 2024-02-29 passes, while 2023-02-29 and
  // 2024-02-30 fail.
  if (day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0)) return false;
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // tm_isdst -1 lets mktime decide whether daylight saving applies at that local time.
  tm.tm_isdst = -1;
  // mktime returns -1 both on failure and for the second before 1970 began. So -1 counts as a
  // failure only when errno was set, which is why errno is cleared first.
  errno = 0;
  const time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) && errno != 0) return false;
  seconds = static_cast<int64_t>(t);
  return true;
}

TraceArg::TraceArg(const void* p) {
  if (!p) {
    text = "0";
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  text = buf;
}

void Trace(const char* name, std::initializer_list<TraceArg> args) {
  const char* path = std::getenv("WQTK_TRACE");
  if (!path || !*path) return;
  // The line is built before the lock is taken, so only the file write is serialised.
  std::string line = name;
  for (const TraceArg& a : args) line += "|" + a.text;
  line += "\n";
  std::lock_guard<std::mutex> lock(g_trace_lock);
  // The file is opened for each call and written with one append under the lock, so lines from
  // this process's threads don't interleave. A newly created file is readable and writable by its
  // owner only.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Write failures are ignored, so tracing never changes a call's result.
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

}  // namespace wqtk
