#include "ProfileStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Codemint.h"
#include "HostFile.h"
#include "ReplyBuffer.h"
#include "ReplyCode.h"
#include "WinPath.h"

namespace codemint {
namespace {

// Profiles, documents and certificates are small; anything past this is
// refused as a buffer that cannot be had.
constexpr size_t kMaxReadFile = size_t{64} << 20;

std::vector<mwxProfile*> g_loaded;  // in load order
mwxProfile* g_global = nullptr;
std::string* g_base64_text = nullptr;  // the flat family's last Base64 answer

// Reply buffers: each export composes into its own, the flat family shares one.
char g_load_reply[20480];
char g_data_reply[20480];
ReplyBuffer g_flat_reply(kFlatReplySize);  // grows for a reply of many pages
char g_adtest_reply[2048];

const char* Reply(char* buffer, size_t size, const char* text) {
  std::snprintf(buffer, size, "%s", text);
  return buffer;
}

// A parsed profile joins the list; the reply says how the load went.
const char* Finish(ParseResult r, char* reply, size_t size, void** handle) {
  if (!r.profile && r.error_flag == -1 && !r.message[0])  // not even the record could be made
    return FormatReply(kStageGeneral | kCauseNoMemory, reply, size);
  if (!r.profile) {
    std::snprintf(reply, size, "FAIL$%s$0X%08X$", r.message, kStageProfile + static_cast<uint32_t>(r.error_flag));
    return reply;
  }
  try {
    g_loaded.push_back(r.profile);
  } catch (const std::bad_alloc&) {
    FreeProfileRecord(r.profile);
    return FormatReply(kStageGeneral | kCauseNoMemory, reply, size);
  }
  if (handle) *handle = r.profile;
  return Reply(reply, size, "OK$");
}

}  // namespace

bool IsRegistered(const void* handle) {
  return handle && std::find(g_loaded.begin(), g_loaded.end(), handle) != g_loaded.end();
}

mwxProfile* GlobalProfile() { return g_global; }

uint32_t ReadFileBytes(const char* path, std::string& bytes) {
  const std::string host = path ? winpath::ToHost(path) : std::string();
  if (host.empty()) return kCauseFileAccess;
  // Regular files only: a FIFO or device named by a profile or a request
  // fails at once instead of holding the caller up.
  std::string buffer;
  switch (hostfile::ReadRegularFile(host, buffer, kMaxReadFile)) {
    case hostfile::ReadStatus::kOk: break;
    case hostfile::ReadStatus::kNotFound:
    case hostfile::ReadStatus::kNoAccess: return kCauseFileAccess;
    case hostfile::ReadStatus::kTooLarge:
    case hostfile::ReadStatus::kNoMemory: return kCauseFileNoMemory;
    case hostfile::ReadStatus::kReadFailed: return kCauseFileShortRead;
    case hostfile::ReadStatus::kNotRegular:
    case hostfile::ReadStatus::kOpenFailed: return kCauseFileOpen;
  }
  bytes.swap(buffer);
  return 0;
}

uint32_t WriteFileBytes(const char* path, std::string_view bytes) {
  const std::string host = path ? winpath::ToHost(path) : std::string();
  if (host.empty()) return kCauseFileCreate;
  // A new file takes the name: a link planted there is replaced, never
  // followed, and a write that fails (a full disk) leaves the old file.
  switch (hostfile::ReplaceFile(host, bytes)) {
    case hostfile::WriteStatus::kOk: return 0;
    case hostfile::WriteStatus::kWriteFailed:
    case hostfile::WriteStatus::kNoSpace: return kCauseFileWrite;
    case hostfile::WriteStatus::kRefused:
    case hostfile::WriteStatus::kCreateFailed:
    case hostfile::WriteStatus::kReplaceFailed: return kCauseFileCreate;
  }
  return kCauseFileCreate;
}

const char* KeepBase64Text(std::string_view text) {
  DropBase64Text();
  try {
    auto kept = std::make_unique<std::string>();
    kept->reserve(text.size() + 100);  // the slack callers have always had after the text
    kept->assign(text);
    g_base64_text = kept.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return g_base64_text->c_str();
}

void DropBase64Text() {
  delete g_base64_text;
  g_base64_text = nullptr;
}

const char* FlatReply(const char* text) { return g_flat_reply.Put(text ? text : ""); }

}  // namespace codemint

using namespace codemint;

extern "C" {

const char* CMX_LoadProfile(const char* path, void** handle) {
  std::memset(g_load_reply, 0, sizeof g_load_reply);
  if (handle) *handle = nullptr;
  initLogFilePath();
  std::string xml;
  if (const uint32_t cause = ReadFileBytes(path, xml))
    return FormatReply(kStageGeneral | cause, g_load_reply, sizeof g_load_reply);
  return Finish(ParseProfile(xml.data(), xml.size()), g_load_reply, sizeof g_load_reply, handle);
}

int CMX_FreeProfile(void* handle) {
  if (g_loaded.empty()) return 0;
  auto it = std::find(g_loaded.begin(), g_loaded.end(), handle);
  if (it == g_loaded.end()) return 0;
  g_loaded.erase(it);
  if (g_global == handle) g_global = nullptr;
  FreeProfileRecord(static_cast<mwxProfile*>(handle));
  return 0;
}

const char* CMX_adTest(void) { return Reply(g_adtest_reply, sizeof g_adtest_reply, "OK$$$"); }

void CMX_Free(void* pointer) { std::free(pointer); }

void* CMX_javaBate_javaBate(void* pointer) { return pointer; }

const char* LoadProfile1(const char* path) {
  if (g_global) CMX_FreeProfile(g_global);
  void* handle = nullptr;
  const char* reply = CMX_LoadProfile(path, &handle);
  g_global = static_cast<mwxProfile*>(handle);
  return g_flat_reply.Put(reply);
}

const char* LoadProfileData(const char* xml) {
  if (g_global) CMX_FreeProfile(g_global);
  void* handle = nullptr;
  const char* reply = xml ? Finish(ParseProfile(xml, std::strlen(xml)), g_data_reply, sizeof g_data_reply, &handle)
                          : FormatReply(kStageGeneral, g_data_reply, sizeof g_data_reply);
  g_global = static_cast<mwxProfile*>(handle);
  return g_flat_reply.Put(reply);
}

int FreeProfile(void) {
  if (g_global) CMX_FreeProfile(g_global);
  DropBase64Text();
  return 0;
}

}  // extern "C"
