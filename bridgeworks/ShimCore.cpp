#include "ShimCore.h"

#include "CVAClient.h"

#include <cstdlib>
#include <cstring>

namespace bridgeworks {
namespace {

char g_ownText[kOwnTextSize];

int FieldAt(ShimString& text, int position, int n) {
  ShimString field;
  text.Substring(field, position, n);
  return std::atoi(field.CStr());
}

// The detail text of a failed request into the own text, when it fits with
// its terminator. A longer one is not taken at all: the own text stays empty,
// so the caller then reads the toolkit's text rather than a cut one.
void TakeDetail(CVA_HANDLE handle) {
  std::memset(g_ownText, 0, sizeof g_ownText);
  if (!handle) return;
  int length = static_cast<int>(kOwnTextSize) - 1;
  if (CVA_GetDetailErrorMsg(handle, g_ownText, &length) != 0) std::memset(g_ownText, 0, sizeof g_ownText);
}

int AskValidationServer(const char* host, int port, const BINSTR* cert, const char* dateText) {
  if (!dateText) {
    std::memset(g_ownText, 0, sizeof g_ownText);
    return kMissingArgument;
  }
  char digits[128];
  DateDigits(dateText, digits);
  CVA_HANDLE handle = nullptr;
  int r = CVA_Initialize(&handle, host, port, kServiceId);
  if (r == 0) {
    r = CVA_Verify(handle, digits, cert ? cert->pData : nullptr, cert ? cert->nLen : 0);
    if (r == 0 || r == kServerValid) {
      CVA_Release(handle);
      return 0;
    }
  }
  TakeDetail(handle);
  if (handle) CVA_Release(handle);
  return r;
}

// Whether the notAfter text lies before now, compared as instants. A text
// that reads as no time at all counts as ended: the server then decides.
bool HasEnded(const char* notAfter, time_t now) {
  time_t end = 0;
  if (!ReadDateTimeText(notAfter, WQTK_VALIDITY_SIZE - 1).ToTime(end)) return true;
  return end < now;
}

}  // namespace

void ResetOwnError() { std::memset(g_ownText, 0, sizeof g_ownText); }

int OwnErrorInfo(unsigned size, char* buffer, bool* answered) {
  *answered = g_ownText[0] != '\0';
  if (!*answered) return 0;
  if (size == 0 || !buffer) return 0;
  std::memset(buffer, 0, size);
  const size_t length = std::strlen(g_ownText);
  std::memcpy(buffer, g_ownText, length < size ? length : size - 1);
  return 0;
}

const char* OwnErrorText() { return g_ownText; }

ShimDateTime ReadDateTimeText(const char* text, size_t limit) {
  ShimString g(text, static_cast<int>(strnlen(text, limit)));
  const int year = FieldAt(g, 0, 4), month = FieldAt(g, 5, 2), day = FieldAt(g, 8, 2);
  const int hour = FieldAt(g, 11, 2), minute = FieldAt(g, 14, 2), second = FieldAt(g, 17, 2);
  return ShimDateTime(year, month, day, hour, minute, second);
}

void CorrectGenerationTime(char* text) {
  // Only the 19 characters of the form are read: the caller's buffer is not
  // known to hold more.
  ShimDateTime t = ReadDateTimeText(text, WQTK_TIME_SIZE - 1);
  // Tokens issued before this moment carry a generation time nine hours ahead.
  static const ShimDateTime kPivot(2012, 7, 13, 7, 5, 0);
  if (t.IsEarlierThan(kPivot)) t.Add(0, 0, 0, -9, 0, 0);
  const char* formatted = t.Format("%Y-%m-%d %H:%M:%S");
  size_t n = std::strlen(formatted);
  // A year past 9999 would not fit the caller's 20 bytes.
  if (n >= WQTK_TIME_SIZE) n = 0;
  std::memcpy(text, formatted, n);
  text[n] = '\0';
}

void DateDigits(const char* text, char (&digits)[128]) {
  std::memset(digits, 0, sizeof digits);
  size_t n = 0;
  for (const char* p = text; *p && n < sizeof digits - 1; ++p)
    if (*p >= '0' && *p <= '9') digits[n++] = *p;
}

int SignVerifyAt(time_t now, WQTK_HANDLE handle, const char* host, int port, BINSTR* cert, int checks,
                 const BINSTR* intermediates, const BINSTR* crl, const char* atTime, const char* policyOid,
                 const char* dateText) {
  int r = WQTK_CERT_Load(handle, cert);
  if (r != 0) return r;
  char notBefore[WQTK_VALIDITY_SIZE] = {};
  char notAfter[WQTK_VALIDITY_SIZE] = {};
  r = WQTK_CERT_GetValidity(handle, notBefore, notAfter);
  WQTK_CERT_Unload(handle);
  if (r != 0) return r;
  if (!HasEnded(notAfter, now))
    return WQTK_CERT_Verify(handle, cert, checks, intermediates, crl, atTime, policyOid);
  return AskValidationServer(host, port, cert, dateText);
}

}  // namespace bridgeworks
