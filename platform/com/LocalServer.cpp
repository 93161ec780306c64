/*
 * Lets a client create an object served by another program through an elevation moniker, and lets
 * that program serve it. CoGetObject parses the name, checks the class's registry keys and a proxy
 * factory registered for the interface, connects to the class's pipe, starts the server program
 * when nobody answers, and hands the channel to the factory. LocalChannel::Call sends one encoded
 * request and waits for its reply under a mutex, and marks itself broken after any failed
 * exchange. RunLocalServer holds a global mutex so that one server runs per class, serves each
 * connection on its own thread with its own object, and returns once none are live.
 */
#include "LocalServer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "ComRegistry.h"
#include "Cp949.h"
#include "GlobalMutex.h"
#include "LocalFrames.h"
#include "NamedPipe.h"
#include "Registry.h"
#include "WinPath.h"

namespace {

namespace reg = winpath::registry;
using winpath::Hive;
using local_call::Reply;
using local_call::Request;
using local_call::ReadFrame;
using Clock = std::chrono::steady_clock;

constexpr char kFamily[] = "com";
// A moniker must begin with this, letter case ignored, and the rest must be the braced CLSID.
constexpr char kElevationPrefix[] = "elevation:administrator!new:";
// How long a started server has to open its pipe, and how long one call may
// take (a list download fetches three files).
constexpr auto kStartWait = std::chrono::seconds(10);
constexpr auto kCallWait = std::chrono::minutes(5);

// Guards Factories(). The map is a function-local static, so it exists before the first
// registration.
std::mutex g_factories_mutex;
std::map<IID, ProxyFactory>& Factories() {
  static std::map<IID, ProxyFactory> factories;
  return factories;
}

// The name as ASCII; nothing when it holds anything else.
std::optional<std::string> AsciiName(const OLECHAR* name) {
  std::string out;
  for (size_t i = 0; name[i]; ++i) {
    // Names are refused when any unit is non-ASCII or when they run past 1025 units.
    if (name[i] >= 0x80 || i > 1024) return std::nullopt;
    out.push_back(static_cast<char>(name[i]));
  }
  return out;
}

// Starts the server program detached from this process (it outlives no
// client but must not wait to be reaped by one), on this machine's root.
bool StartServer(const std::string& program) {
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a copy of a threaded process are made.
  std::vector<std::string> env_texts;
  // The child gets the client's environment with BUNDLE_WINROOT set to this process's root. The
  // server therefore uses the same machine root and computes the same pipe name.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "BUNDLE_WINROOT=", 15) != 0) env_texts.emplace_back(*e);
  env_texts.push_back("BUNDLE_WINROOT=" + winpath::Root());
  std::vector<char*> envp;
  for (std::string& t : env_texts) envp.push_back(t.data());
  envp.push_back(nullptr);
  std::string program_copy = program;
  char embedding[] = "-Embedding";
  char* argv[] = {program_copy.data(), embedding, nullptr};

  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The first child forks again and exits at once. The grandchild runs the server and is
    // reparented, so the client never has to reap it.
    if (fork() != 0) _exit(0);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, 0);
      dup2(null_fd, 1);
    }
    // Nothing of the client's but its error output goes along.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execve(argv[0], argv, envp.data());
    // Reached only when execve fails; _exit skips the copied process's atexit handlers and stdio
    // buffers.
    _exit(127);
  }
  int status = 0;
  // Reaps the first child, retrying on EINTR. Success only says that child exited with 0; the pipe
  // connection in CoGetObject is what shows the server started.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::shared_ptr<LocalChannel> ChannelOver(std::unique_ptr<ipc::PipeConnection> connection) {
  // The lambda shares the connection, so it lives as long as the channel. Each exchange writes the
  // frame and reads one reply frame within kCallWait.
  std::shared_ptr<ipc::PipeConnection> c(std::move(connection));
  return std::make_shared<LocalChannel>([c](const std::vector<uint8_t>& frame, std::vector<uint8_t>* body) {
    return c->Write(frame.data(), frame.size()) && ReadFrame(*c, body, Clock::now() + kCallWait);
  });
}

// Connects to the class's server and has it make the object; false when no
// server answers.
bool Attach(const CLSID& clsid, const IID& riid, std::shared_ptr<LocalChannel>* channel, HRESULT* created) {
  std::string error;
  auto connection = ipc::ConnectPipe(kFamily, LocalServerPipe(clsid), error);
  if (!connection) return false;
  auto c = ChannelOver(std::move(connection));
  Request request;
  request.op = local_call::Op::kCreate;
  request.iid = riid;
  Reply reply;
  // A connection that gets no answer to kCreate also counts as no server, so CoGetObject retries
  // or starts one; otherwise the server's HRESULT for making the object goes to *created.
  if (c->Call(request, &reply) == RPC_E_DISCONNECTED) return false;
  *created = reply.hr;
  *channel = std::move(c);
  return true;
}

}  // namespace

int StringFromGUID2(const GUID& guid, OLECHAR* buffer, int max) {
  const std::string text = GuidToString(guid);
  // Needs room for the 38 characters plus NUL. The return is the count written including the NUL,
  // or 0 for a null or short buffer.
  if (!buffer || max < static_cast<int>(text.size()) + 1) return 0;
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<OLECHAR>(text[i]);
  buffer[text.size()] = 0;
  return static_cast<int>(text.size()) + 1;
}

HRESULT LocalChannel::Call(const Request& request, Reply* reply) {
  // Encoding happens before the lock. A failed write, a late or closed read, or an undecodable
  // reply breaks the channel for good, and every later call answers RPC_E_DISCONNECTED without
  // touching the pipe. Otherwise the result is the server's HRESULT, with the out values in
  // reply->outs.
  const std::vector<uint8_t> frame = local_call::EncodeRequest(request);
  if (frame.empty()) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(mutex_);
  if (broken_) return RPC_E_DISCONNECTED;
  std::vector<uint8_t> body;
  std::optional<Reply> answer;
  if (exchange_(frame, &body)) answer = local_call::DecodeReply(body.data(), body.size());
  if (!answer) {
    broken_ = true;
    return RPC_E_DISCONNECTED;
  }
  *reply = std::move(*answer);
  return reply->hr;
}

void RegisterProxyFactory(const IID& iid, ProxyFactory factory) {
  std::lock_guard<std::mutex> lock(g_factories_mutex);
  // A later registration for the same IID replaces the earlier one.
  Factories()[iid] = factory;
}

std::string LocalServerPipe(const CLSID& clsid) {
  // One server per class and machine: the name carries the root's FNV-1a
  // hash (a path cannot be part of an object name).
  uint64_t hash = 0xcbf29ce484222325ULL;
  // 64-bit FNV-1a over the root's bytes: each byte is XORed in, then the hash is multiplied by the
  // FNV prime.
  for (unsigned char c : winpath::Root()) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  char hex[17];
  // Sixteen zero-padded hex digits keep the suffix a fixed length.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "LocalServer" + GuidToString(clsid) + "." + hex;
}

HRESULT CoGetObject(const OLECHAR* name, BIND_OPTS3* options, const IID& riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The check order decides which error a caller sees: a missing pointer or short BIND_OPTS3, then
  // a name that is not an ASCII elevation moniker with a parsable CLSID, then a context without
  // local-server.
  if (!name || !options || options->cbStruct < sizeof(BIND_OPTS3)) return E_INVALIDARG;
  const auto text = AsciiName(name);
  if (!text || !cp949::StartsWithNoCase(*text, kElevationPrefix)) return MK_E_SYNTAX;
  const auto clsid = GuidFromString(std::string_view(*text).substr(std::strlen(kElevationPrefix)));
  if (!clsid) return MK_E_SYNTAX;
  if (!(options->dwClassContext & CLSCTX_LOCAL_SERVER)) return E_INVALIDARG;

  const std::string key = "CLSID\\" + GuidToString(*clsid);
  const auto program = reg::GetString(Hive::kClassesRoot, key + "\\LocalServer32", "");
  // The class needs a LocalServer32 program and Elevation\Enabled set to 1, which are the entries
  // RegisterLocalServer writes.
  if (!program || program->empty()) return REGDB_E_CLASSNOTREG;
  const auto enabled = reg::GetDword(Hive::kClassesRoot, key + "\\Elevation", "Enabled");
  if (!enabled || *enabled != 1) return CO_E_ELEVATION_DISABLED;
  ProxyFactory factory = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_factories_mutex);
    const auto it = Factories().find(riid);
    if (it != Factories().end()) factory = it->second;
  }
  // Without a proxy for the interface there is nothing to return, so no server is started.
  if (!factory) return E_NOINTERFACE;

  std::shared_ptr<LocalChannel> channel;
  HRESULT created = E_FAIL;
  // A server that is just ending drops the connection; one started anew
  // then takes it.
  bool attached = Attach(*clsid, riid, &channel, &created);
  if (!attached) {
    if (!StartServer(*program)) return CO_E_SERVER_EXEC_FAILURE;
    const auto give_up = Clock::now() + kStartWait;
    // Polls every 20 ms, up to kStartWait, until the new server has opened its pipe and answered.
    while (!(attached = Attach(*clsid, riid, &channel, &created)) && Clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!attached) return CO_E_SERVER_EXEC_FAILURE;
  // The server's failure to make the object, such as E_NOINTERFACE, passes to the caller as it is.
  if (FAILED(created)) return created;
  // The factory receives the channel's only reference and fills *object.
  return factory(std::move(channel), object);
}

bool RegisterLocalServer(const CLSID& clsid, const std::string& name, const std::string& program_path) {
  const std::string key = "CLSID\\" + GuidToString(clsid);
  // Writes the three registry entries that CoGetObject reads; it stops at the first step that
  // fails and leaves any keys already written.
  return reg::CreateKey(Hive::kClassesRoot, key) && reg::SetString(Hive::kClassesRoot, key, "", name) &&
         reg::CreateKey(Hive::kClassesRoot, key + "\\LocalServer32") &&
         reg::SetString(Hive::kClassesRoot, key + "\\LocalServer32", "", program_path) &&
         reg::CreateKey(Hive::kClassesRoot, key + "\\Elevation") &&
         reg::SetDword(Hive::kClassesRoot, key + "\\Elevation", "Enabled", 1);
}

// Returns 1 when another server holds the class or the pipe cannot be made, and 0 after serving.
// first_wait_ms bounds the wait for a first client; once any client has been served, the server
// ends as soon as no connection is live.
int RunLocalServer(const CLSID& clsid, const LocalObjectFactory& create, int first_wait_ms) {
  const std::string pipe = LocalServerPipe(clsid);
  ipc::GlobalMutex::Outcome outcome;
  std::string error;
  // An earlier server of the class may still be closing its pipe.
  auto only = ipc::GlobalMutex::Acquire(kFamily, pipe, kStartWait, outcome, error);
  if (!only) {
    std::fprintf(stderr, "local server %s: %s\n", GuidToString(clsid).c_str(),
                 outcome == ipc::GlobalMutex::Outcome::kHeldElsewhere ? "already served" : error.c_str());
    return 1;
  }
  auto server = ipc::PipeServer::Create(kFamily, pipe, error);
  if (!server) {
    std::fprintf(stderr, "local server %s: %s\n", GuidToString(clsid).c_str(), error.c_str());
    return 1;
  }

  struct State {
    std::mutex mutex;
    int live = 0;
  };
  // live counts the connection threads still running. State is shared so that detached threads can
  // still decrement it after this loop.
  auto state = std::make_shared<State>();
  bool served_any = false;
  const auto first_deadline = Clock::now() + std::chrono::milliseconds(first_wait_ms);
  for (;;) {
    // Waiting in 100 ms steps lets the loop recheck its exit condition between clients.
    if (server->WaitForClient(Clock::now() + std::chrono::milliseconds(100))) {
      auto connection = server->Accept([](uid_t uid) {
        std::fprintf(stderr, "local server: refused a client of user %u\n", static_cast<unsigned>(uid));
      });
      // A failed accept ends the serving loop; a client of another user is only logged by the
      // callback.
      if (!connection) break;
      served_any = true;
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Counted before the thread starts, so the exit check never sees 0 while a thread is about
        // to run.
        ++state->live;
      }
      std::thread([state, &create, c = std::shared_ptr<ipc::PipeConnection>(std::move(connection))]() mutable {
        std::unique_ptr<LocalObject> object;
        std::vector<uint8_t> body;
        // A client may hold its object as long as it likes between calls.
        while (ReadFrame(*c, &body, Clock::now() + std::chrono::hours(24 * 365))) {
          const auto request = local_call::DecodeRequest(body.data(), body.size());
          if (!request) break;
          Reply reply;
          if (request->op == local_call::Op::kCreate) {
            // A repeated kCreate keeps the first object and answers S_OK without looking at the
            // new IID.
            if (!object) object = create(request->iid);
            reply.hr = object ? S_OK : E_NOINTERFACE;
          } else if (!object) {
            // Calls made before a successful kCreate fail with E_UNEXPECTED.
            reply.hr = E_UNEXPECTED;
          } else {
            reply = object->Call(request->slot, request->args);
          }
          const std::vector<uint8_t> frame = local_call::EncodeReply(reply);
          // An oversized reply or a failed write ends this connection.
          if (frame.empty() || !c->Write(frame.data(), frame.size())) break;
        }
        // The object and connection are released before live is decremented, so the wait below
        // sees 0 only after the object's code has finished.
        object.reset();
        c.reset();
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->live;
      }).detach();
      continue;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    // Before any client, the server waits until first_deadline; after one, it stops when the last
    // connection closes.
    if (state->live == 0 && (served_any || Clock::now() >= first_deadline)) break;
  }
  // Wait for connections still closing before the objects' code goes away.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->live == 0) break;
    }
    // Polls every 20 ms until the detached threads have all finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}
