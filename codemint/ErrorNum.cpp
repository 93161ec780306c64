/*
 * Keeps the process-wide error triple that the crypto wrappers record, and turns it into the
 * numbers and texts the error exports hand out. SetErrorTriple and SetErrorNum write it, and
 * InitErrorNum sets it back to zeros. CMX_QXGetErrorMsg prefers the core's message when a library
 * number is set. CMX_GetErrorMsgFromNum splits a combined number into operation, cause and core
 * parts.
 */
#include "ErrorNum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Codemint.h"
#include "CodemintTexts.h"
#include "VXTCore.h"

namespace codemint {
namespace {

mwxErrorNum g_error_num{};
char g_error_msg[260];

}  // namespace

void SetErrorTriple(uint32_t operation, uint32_t cause, uint32_t library) {
  g_error_num.operation = static_cast<int32_t>(operation);
  g_error_num.cause = static_cast<int32_t>(cause);
  g_error_num.library = static_cast<int32_t>(library);
}

}  // namespace codemint

using namespace codemint;

extern "C" {

void SetErrorNum(int operation, int cause, int library) {
  SetErrorTriple(static_cast<uint32_t>(operation), static_cast<uint32_t>(cause), static_cast<uint32_t>(library));
}

int InitErrorNum(void) {
  SetErrorTriple(0, 0, 0);
  return 0;
}

int CMX_QXGetErrorNum(void) {
  // The operation part is left out; cause 0x0C0000 with library 5 gives 0x0C0005.
  return static_cast<int>(static_cast<uint32_t>(g_error_num.cause) + static_cast<uint32_t>(g_error_num.library));
}

int CMX_QXVXTCoreGetErrorNum(void) {
  int number = 0;
  QXGetErrorNum(&number);
  return number;
}

const char* CMX_QXGetErrorMsg(void) {
  // The message buffer is cleared and refilled on every call, so an earlier pointer shows the
  // newest text.
  std::memset(g_error_msg, 0, sizeof g_error_msg);
  if (g_error_num.library != 0) QXGetErrorString(g_error_msg, sizeof g_error_msg);
  if (!g_error_msg[0])
    std::snprintf(g_error_msg, sizeof g_error_msg, "%s",
                  WrapperCauseTextA(static_cast<uint32_t>(g_error_num.cause)));
  return g_error_msg;
}

char* CMX_GetErrorMsgFromNum(int number) {
  const uint32_t n = static_cast<uint32_t>(number);
  const char* core = "NONE";
  // Bits 0-15 select the core message, bits 16-23 the wrapper cause and bits 24-31 the operation;
  // a zero core part reads "NONE". The caller must free the calloc'd "operation|cause|core" text.
  if ((n & 0xFFFF) != 0) {
    core = QXGetErrorMsg(static_cast<int>(n & 0xFFFF));
    if (!core) core = "";
  }
  const char* operation = OperationName(n >> 24);
  const char* cause = WrapperCauseTextB((n >> 16) & 0xFF);
  const int length = std::snprintf(nullptr, 0, "%s|%s|%s", operation, cause, core);
  if (length < 0) return nullptr;
  char* text = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
  if (text) std::snprintf(text, static_cast<size_t>(length) + 1, "%s|%s|%s", operation, cause, core);
  return text;
}

}  // extern "C"
