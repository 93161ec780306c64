/*
 * Keeps the error store and the byte-string helpers behind the C functions. Fail builds a
 * failure's text from the code's message plus an optional detail in brackets, and stores it both
 * in the context and in a thread-local string. LastText reads the context's copy when a context is
 * given and the thread's copy otherwise. FromHandle accepts a caller's pointer only when its magic
 * field matches, so any other pointer reads as null. Put, Release and View pass the BINSTR work to
 * the record helpers.
 */
#include "internal/GpkiContext.h"

#include "ByteRecord.h"
#include "Cp949.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace gpki {
namespace {

// Built once on first use and shared by every thread; a code not listed here has no text.
const std::map<int, std::string>& Messages() {
  static const std::map<int, std::string> table = {
      {GPKI_ERR_ARGUMENT, KS("입력값이 올바르지 않습니다.")},
      {GPKI_ERR_MEMORY, KS("메모리 할당에 실패하였습니다.")},
      {GPKI_ERR_CONTEXT, KS("초기화되지 않은 컨텍스트입니다.")},
      {GPKI_ERR_FILE_READ, KS("파일을 읽을 수 없습니다.")},
      {GPKI_ERR_FILE_WRITE, KS("파일을 쓸 수 없습니다.")},
      {GPKI_ERR_CONFIG, KS("설정 파일이 올바르지 않습니다.")},
      {GPKI_ERR_CERT_DECODE, KS("인증서 형식이 올바르지 않습니다.")},
      {GPKI_ERR_KEY_DECODE, KS("개인키 형식이 올바르지 않습니다.")},
      {GPKI_ERR_WRONG_PASSWORD, KS("개인키 비밀번호가 올바르지 않습니다.")},
      {GPKI_ERR_KEY_MISMATCH, KS("개인키가 인증서와 일치하지 않습니다.")},
      {GPKI_ERR_SIGN, KS("전자서명 생성에 실패하였습니다.")},
      {GPKI_ERR_SIGNATURE, KS("전자서명 검증에 실패하였습니다.")},
      {GPKI_ERR_SIGNED_DATA, KS("서명 데이터 형식이 올바르지 않습니다.")},
      {GPKI_ERR_ENVELOP, KS("암호화에 실패하였습니다.")},
      {GPKI_ERR_ENVELOPED_DATA, KS("암호화 데이터 형식이 올바르지 않습니다.")},
      {GPKI_ERR_NOT_RECIPIENT, KS("수신자 인증서가 아닙니다.")},
      {GPKI_ERR_DEVELOP, KS("복호화에 실패하였습니다.")},
      {GPKI_ERR_CERT_EXPIRED, KS("인증서 유효기간이 만료되었습니다.")},
      {GPKI_ERR_CERT_NOT_YET_VALID, KS("인증서 유효기간이 시작되지 않았습니다.")},
      {GPKI_ERR_CERT_UNTRUSTED, KS("신뢰하는 최상위 인증서가 없습니다.")},
      {GPKI_ERR_CERT_REVOKED, KS("폐지된 인증서입니다.")},
      {GPKI_ERR_CRL, KS("인증서 폐지목록을 확인할 수 없습니다.")},
      {GPKI_ERR_KEY_USAGE, KS("인증서의 키 용도가 올바르지 않습니다.")},
      {GPKI_ERR_CERT_VERIFY, KS("인증서 검증에 실패하였습니다.")},
      {GPKI_ERR_ALGORITHM, KS("지원하지 않는 알고리즘입니다.")},
      {GPKI_ERR_KEY_LENGTH, KS("키 길이가 올바르지 않습니다.")},
      {GPKI_ERR_NO_KEY, KS("암호키가 설정되지 않았습니다.")},
      {GPKI_ERR_CIPHER, KS("암호 연산에 실패하였습니다.")},
  };
  return table;
}

// Holds failures reported without a context, and is what a null context reads back; each thread
// sees only its own last failure.
thread_local std::string t_last_text;

}  // namespace

Context* FromHandle(void* handle) {
  auto* ctx = static_cast<Context*>(handle);
  // A null handle, or memory whose magic field differs from kMagic, yields null.
  return ctx && ctx->magic == Context::kMagic ? ctx : nullptr;
}

const std::string& MessageOf(int code) {
  // An unknown code maps to this empty text, so Fail then yields only the bracketed detail, or
  // nothing at all.
  static const std::string kNone;
  const auto it = Messages().find(code);
  return it == Messages().end() ? kNone : it->second;
}

int Fail(Context* ctx, int code, std::string_view detail) {
  // For GPKI_ERR_FILE_READ with detail "a.cer", the text is the message followed by " (a.cer)".
  std::string text = MessageOf(code);
  if (!detail.empty()) {
    text += " (";
    text += detail;
    text += ")";
  }
  if (ctx) {
    ctx->error = code;
    ctx->error_text = text;
  }
  // Written even when a context got the text too, so GPKI_API_GetErrInfo with a null context still
  // sees this failure.
  t_last_text = std::move(text);
  return code;
}

const std::string& LastText(Context* ctx) { return ctx ? ctx->error_text : t_last_text; }

void Release(BINSTR* str) { pki::ReleaseRecord(str); }

int Put(Context* ctx, BINSTR* str, const uint8_t* data, size_t size) {
  // A null record counts as an argument failure; a copy that cannot be made counts as out of
  // memory.
  if (!str) return Fail(ctx, GPKI_ERR_ARGUMENT);
  return pki::FillRecord(str, data, size) ? 0 : Fail(ctx, GPKI_ERR_MEMORY);
}

bool View(const BINSTR* str, const uint8_t*& data, size_t& size) { return pki::ViewRecord(str, data, size); }

}  // namespace gpki
