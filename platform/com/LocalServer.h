// Classes served by another program (COM's local servers), reached by the
// elevation moniker's name:
//
//   CoGetObject("Elevation:Administrator!new:{CLSID}", options, iid, &p)
//
// The class is registered under HKEY_CLASSES_ROOT\CLSID\{CLSID} with the
// program in "LocalServer32" and the DWORD "Enabled" = 1 under "Elevation",
// as Windows requires of a class it starts elevated. The program serves the
// class on the pipe LocalServerPipe(clsid) of the family "com"; when nobody
// serves it yet, CoGetObject starts the program with "-Embedding" (with the
// machine root in BUNDLE_WINROOT) and waits for the pipe. There is no
// consent prompt: the stand-in stands for a person who agrees.
//
// Each CoGetObject gets a new object of the class in the server, alive as
// long as the proxy's connection. The proxy is made in the caller's process
// by the factory that the interface's owner registered for its IID
// (RegisterProxyFactory), as a proxy/stub module would; calls go through
// LocalChannel::Call and are served one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "LocalCall.h"
#include "Unknown.h"

constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;

constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT MK_E_SYNTAX = static_cast<HRESULT>(0x800401E4);
constexpr HRESULT CO_E_ELEVATION_DISABLED = static_cast<HRESULT>(0x80080017);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005);
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108);

struct BIND_OPTS3 {
  DWORD cbStruct;
  DWORD grfFlags;
  DWORD grfMode;
  DWORD dwTickCountDeadline;
  DWORD dwTrackFlags;
  DWORD dwClassContext;
  LCID locale;
  void* pServerInfo;
  void* hwnd;
};

// The registry text of a GUID ("{...}", upper-case hex) into `buffer`;
// the characters written with the NUL, or 0 when `max` is too small.
int StringFromGUID2(const GUID& guid, OLECHAR* buffer, int max);

// One connection to an object of a local server.
class LocalChannel {
 public:
  explicit LocalChannel(std::function<bool(const std::vector<uint8_t>&, std::vector<uint8_t>*)> exchange)
      : exchange_(std::move(exchange)) {}
  // Sends one request and waits for its reply. RPC_E_DISCONNECTED when the
  // server is gone or answered with something that is not a reply; the
  // connection is then not used again.
  HRESULT Call(const local_call::Request& request, local_call::Reply* reply);

 private:
  std::mutex mutex_;
  std::function<bool(const std::vector<uint8_t>&, std::vector<uint8_t>*)> exchange_;
  bool broken_ = false;
};

// Makes the proxy of one interface over a channel (a reference for the
// caller in *object).
using ProxyFactory = HRESULT (*)(std::shared_ptr<LocalChannel> channel, void** object);
void RegisterProxyFactory(const IID& iid, ProxyFactory factory);

HRESULT CoGetObject(const OLECHAR* name, BIND_OPTS3* options, const IID& riid, void** object);

// The pipe a local server serves `clsid` on for this machine root.
std::string LocalServerPipe(const CLSID& clsid);

// The server side: one object of the class per connection, made by
// `create` for a supported interface (null: the interface is not offered).
class LocalObject {
 public:
  virtual ~LocalObject() = default;
  virtual local_call::Reply Call(uint32_t slot, const std::vector<local_call::Value>& args) = 0;
};
using LocalObjectFactory = std::function<std::unique_ptr<LocalObject>(const IID& iid)>;

// Serves the class until the last connection closes (or until nobody has
// connected within `first_wait_ms`). Connections of other users are refused
// by the pipe; every request is decoded within the frame bounds, and one
// that does not decode ends its connection. 0 when served, 1 when the pipe
// could not be made or another server of the class runs.
int RunLocalServer(const CLSID& clsid, const LocalObjectFactory& create, int first_wait_ms = 10000);

// Writes the class entries of a local server, elevation enabled.
bool RegisterLocalServer(const CLSID& clsid, const std::string& name, const std::string& program_path);
