// Base64 through the crypto core's coder: of caller bytes, of Base64 text
// back to bytes, of whole files, and the reply-string forms the flat family
// keeps for its caller.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Codemint.h"
#include "CodemintTexts.h"
#include "CoreCalls.h"
#include "ErrorNum.h"
#include "ProfileStore.h"
#include "ReplyCode.h"

using namespace codemint;

namespace {

// A failure reply is composed in a block of this size, as callers expect.
constexpr size_t kFailureReplySize = 2049;

// What the reply-string forms return.
enum ReplyResult { kReplyOk = 0, kNoReply = 1, kFailureReply = 2, kFailureUnreplied = 3 };

// The failure reply of `code` as a block for the caller.
int FailureReply(ReplyCode code, char** reply) {
  OutputBlock block;
  if (!block.Allocate(kFailureReplySize - 1)) return kFailureUnreplied;
  FormatReply(code, block.data(), kFailureReplySize);
  *reply = block.Release();
  return kFailureReply;
}

// "OK$<Base64 of the bytes>$" as a block for the caller, or the failure reply
// of `cause` (or of what went wrong) with the Base64 stage.
int Base64Reply(ReplyCode cause, std::string_view bytes, char** reply) {
  if (!reply) return kNoReply;
  if (cause == 0) {
    OutputBlock text;
    cause = CoreBase64Encode(bytes, text);
    if (cause == 0) {
      OutputBlock answer;
      if (answer.Allocate(text.size() + 4)) {
        std::snprintf(answer.data(), text.size() + 5, "OK$%s$", text.data());
        *reply = answer.Release();
        return kReplyOk;
      }
      cause = kCauseNoMemory;
    }
  }
  return FailureReply(kStageBase64 | cause, reply);
}

// The flat family's answer: the reply kept as the global Base64 text, or,
// when no reply could be made, a memory failure text kept in its place.
const char* KeepReply(char* reply) {
  const char* kept = reply ? KeepBase64Text(reply) : nullptr;
  CMX_Free(reply);
  if (kept) return kept;
  char failure[2048];
  std::snprintf(failure, sizeof failure, Text(TextId::kBase64NoMemory), kStageBase64 | kCauseNoMemory);
  kept = KeepBase64Text(failure);
  return kept ? kept : FlatReply(failure);
}

// Caller bytes, or a cause when there are none to take.
ReplyCode CallerBytes(const void* data, int length, std::string_view& bytes) {
  if (!data || length <= 0) return kCauseFileEmpty;
  bytes = std::string_view(static_cast<const char*>(data), static_cast<size_t>(length));
  return 0;
}

int FileBase64Reply(const char* path, char** reply) {
  std::string bytes;
  ReplyCode cause = ReadFileBytes(path, bytes);
  if (cause == 0 && bytes.empty()) cause = kCauseFileEmpty;
  return Base64Reply(cause, bytes, reply);
}

}  // namespace

extern "C" {

int CMX_QXBase64Encode(const unsigned char* data, int length, char** out, int* outLength) {
  if (!out || !outLength) return static_cast<int>(kWrapBadArgument);
  if (length < 0 || (!data && length > 0)) return static_cast<int>(kWrapEncode);
  OutputBlock text;
  const ReplyCode rc =
      CoreBase64Encode(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), text);
  if (rc == kCauseNoMemory) return static_cast<int>(kWrapNoMemory);
  if (rc != 0) return static_cast<int>(kWrapEncode);
  *outLength = static_cast<int>(text.size());
  *out = text.Release();
  return 0;
}

int CMX_QXBase64Decode(const char* text, int length, char** out) {
  if (!out) return static_cast<int>(kWrapBadArgument);
  if (!text || length < 0) return static_cast<int>(kWrapDecode);
  SecretBytes bytes;
  const ReplyCode rc = CoreBase64Decode(std::string_view(text, static_cast<size_t>(length)), bytes);
  if (rc == kCauseNoMemory) return static_cast<int>(kWrapNoMemory);
  if (rc != 0) return static_cast<int>(kWrapDecode);
  OutputBlock copy;
  if (!copy.Assign(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return static_cast<int>(kWrapNoMemory);
  *out = copy.Release();
  return 0;
}

int CMX_QXBase64EncodeFile(const char* path, char** out) {
  if (!out) return static_cast<int>(kWrapBadArgument);
  std::string bytes;
  if (const ReplyCode cause = ReadFileBytes(path, bytes)) return static_cast<int>(cause);
  if (bytes.empty()) return static_cast<int>(kWrapEmptyFile);
  OutputBlock text;
  const ReplyCode rc = CoreBase64Encode(bytes, text);
  if (rc == kCauseNoMemory) return static_cast<int>(kWrapNoMemory);
  if (rc != 0) return static_cast<int>(kWrapEncodeFile);
  *out = text.Release();
  return 0;
}

int CMX_FileToB64Str(const char* path, char** reply) { return FileBase64Reply(path, reply); }

const char* File2B64Str1(const char* path) {
  DropBase64Text();
  char* reply = nullptr;
  FileBase64Reply(path, &reply);
  return KeepReply(reply);
}

const char* StrData2B64Str1(const void* data, int length) {
  DropBase64Text();
  std::string_view bytes;
  const ReplyCode cause = CallerBytes(data, length, bytes);
  char* reply = nullptr;
  Base64Reply(cause, bytes, &reply);
  return KeepReply(reply);
}

}  // extern "C"
