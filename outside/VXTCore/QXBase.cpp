// Initialisation, the operation record, errors, Base64, time texts and
// releasing blocks.
#include "internal/Core.h"

#include "Cp949.h"
#include "Files.h"

#include <openssl/crypto.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace vxtcore;

extern "C" {

BUNDLE_EXPORT int QXInit(const char* configPath) {
  return Guard([&] {
    Settings s = DefaultSettings();
    if (configPath && *configPath) {
      pki::Bytes text;
      if (pki::ReadWholeFile(configPath, text, size_t{1} << 20) != pki::FileStatus::kOk)
        return Fail(QX_ERR_CONFIG, configPath);
      std::string bad_key;
      if (int rc = ParseSettings(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), s,
                                 bad_key))
        return Fail(rc, bad_key);
    }
    if (!pki::LibCtx()) return Fail(QX_ERR_ALGORITHM);
    InstallSettings(std::move(s));
    return 0;
  });
}

BUNDLE_EXPORT int QXSetDefaultContext(QXContext* context, int kind) {
  return Guard([&] {
    if (!context || kind < QX_CONTEXT_SIGN || kind > QX_CONTEXT_DEVELOP) return Fail(QX_ERR_ARGUMENT);
    std::memset(context, 0, sizeof *context);
    context->signFormat = QX_SIGNFORMAT_SIGNEDDATA;
    context->kind = kind;
    context->signingTime = 0;
    context->pathValidation = QX_PATH_VALIDATION_OFF;
    context->validityCheck = QX_TIME_CHECK_ON;
    context->crlCheck = QX_CRL_CHECK_OFF;
    context->oldCrl = QX_OLD_CRL_DEFAULT;
    context->signerCertOption = QX_SIGNER_CERT_INCLUDE;
    context->signedAttrOption = QX_SIGNED_ATTRS_TIME;
    context->keyStorage = QX_KEY_STORAGE_DISK;
    return 0;
  });
}

BUNDLE_EXPORT int QXFreeContext(QXContext* context) {
  return Guard([&] {
    if (!context) return Fail(QX_ERR_ARGUMENT);
    // The record holds nothing of the core's; forget the caller's pointers
    // and wipe the paths so that a reused record starts clean.
    OPENSSL_cleanse(context->keyPath, sizeof context->keyPath);
    OPENSSL_cleanse(context->certPath, sizeof context->certPath);
    context->certBytes = nullptr;
    context->certLength = 0;
    context->keyBytes = nullptr;
    context->keyLength = 0;
    return 0;
  });
}

BUNDLE_EXPORT int QXBase64Encode(const unsigned char* data, int length, char* text, int* textLength) {
  return Guard([&] {
    if ((!data && length != 0) || length < 0 || !text || !textLength || *textLength < 0)
      return Fail(QX_ERR_ARGUMENT);
    const size_t size = base64::EncodedSize(static_cast<size_t>(length));
    if (size > static_cast<size_t>(INT_MAX) - 1) return Fail(QX_ERR_BUFFER_TOO_SMALL);
    // A given capacity must hold the text; the terminator is written only
    // where the capacity is known to have room for it, since callers that
    // pass 0 sized their buffer for the text alone.
    const size_t capacity = static_cast<size_t>(*textLength);
    if (capacity > 0 && capacity < size) return Fail(QX_ERR_BUFFER_TOO_SMALL);
    base64::EncodeInto(data, static_cast<size_t>(length), text);
    if (capacity > size) text[size] = '\0';
    *textLength = static_cast<int>(size);
    return 0;
  });
}

BUNDLE_EXPORT int QXBase64Decode(const char* text, int length, unsigned char* data, int* dataLength) {
  return Guard([&] {
    if (!text || length < 0 || !data || !dataLength || *dataLength < 0) return Fail(QX_ERR_ARGUMENT);
    // Checked whole first, so that the caller's buffer is written only with
    // a text that decodes, and then decoded straight into it.
    const std::string_view view(text, static_cast<size_t>(length));
    const auto decoded = base64::DecodeInto(view, kBase64Rules, nullptr);
    if (!decoded) return Fail(QX_ERR_BASE64);
    if (*dataLength > 0 && static_cast<size_t>(*dataLength) < *decoded) return Fail(QX_ERR_BUFFER_TOO_SMALL);
    base64::DecodeInto(view, kBase64Rules, data);
    *dataLength = static_cast<int>(*decoded);
    return 0;
  });
}

BUNDLE_EXPORT int QXBase64GetEncodeLength(int length) {
  if (length < 0 || length > (INT_MAX / 4) * 3 - 3) return -1;
  return (length + 2) / 3 * 4;
}

BUNDLE_EXPORT int QXStr2Time(const char* text, int64_t* when) {
  return Guard([&] {
    if (!text || !when) return Fail(QX_ERR_ARGUMENT);
    int y, mo, d, h, mi, s;
    char tail;
    if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
      return Fail(QX_ERR_TIME_TEXT);
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 ||
        h < 0 || mi < 0 || s < 0)
      return Fail(QX_ERR_TIME_TEXT);
    struct tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    const time_t t = timegm(&tm);
    // timegm folds 31 April into 1 May; such a date is not a date.
    struct tm back {};
    if (!gmtime_r(&t, &back) || back.tm_mday != d || back.tm_mon != mo - 1) return Fail(QX_ERR_TIME_TEXT);
    *when = static_cast<int64_t>(t);
    return 0;
  });
}

BUNDLE_EXPORT void QXFree(void* block) { std::free(block); }

BUNDLE_EXPORT int QXGetErrorNum(int* code) {
  if (!code) return QX_ERR_ARGUMENT;
  *code = LastErrorCode();
  return 0;
}

BUNDLE_EXPORT int QXGetErrorString(char* text, int size) {
  if (!text || size <= 0) return QX_ERR_ARGUMENT;
  const std::string& t = LastErrorText();
  const size_t n = cp949::CutOnCharBoundary(t, static_cast<size_t>(size) - 1);
  std::memcpy(text, t.data(), n);
  text[n] = '\0';
  return 0;
}

BUNDLE_EXPORT const char* QXGetErrorMsg(int code) { return MessageOf(code).c_str(); }

}  // extern "C"
