#include "BrokerServer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "BrokerActions.h"
#include "BrokerTexts.h"
#include "Cp949.h"
#include "PipeCipher.h"
#include "PipeRequest.h"
#include "Trace.h"

namespace leafviewsv {
namespace {

constexpr size_t kBodyChunk = 4096;

enum class Next { kServeOn, kStop };

// How long a client that is being served may take: its request and body as a
// whole, and any pause within its body.
struct ClientLimits {
  ipc::Clock::time_point deadline;
  std::chrono::milliseconds pause;
};

// The request: what the first read brings, up to its first NUL, so that the
// body behind it stays in the pipe.
Next ReadRequest(ipc::PipeConnection& c, ipc::Clock::time_point deadline, std::string& bytes) {
  char buf[kLongestRequest + 1] = {};
  size_t got = 0;
  const ipc::IoStatus s = c.Peek(buf, kLongestRequest, got, deadline);
  if (s == ipc::IoStatus::kTimedOut) {
    Trace(texts::kClientSilent);
    return Next::kServeOn;
  }
  if (s == ipc::IoStatus::kClosed || (s == ipc::IoStatus::kOk && got == 0)) {
    Trace(texts::kClientDisconnected);
    return Next::kStop;
  }
  if (s == ipc::IoStatus::kFailed) {
    Trace(texts::kReadFailed, c.error());
    return Next::kStop;
  }
  const char* nul = static_cast<const char*>(std::memchr(buf, '\0', got));
  const size_t take = nul ? static_cast<size_t>(nul - buf) + 1 : got;
  size_t taken = 0;
  if (c.Read(buf, take, taken, deadline) != ipc::IoStatus::kOk) {
    Trace(texts::kReadFailed, c.error());
    return Next::kStop;
  }
  bytes.assign(buf, taken);
  return Next::kServeOn;
}

// Reads exactly `length` bytes. Grows with what arrives, so a client that
// announces much and sends little costs little; a pause longer than the
// limit's ends the body, so one that stops costs the clients behind it
// little time too.
bool ReadBody(ipc::PipeConnection& c, int32_t length, const ClientLimits& limits, std::vector<uint8_t>& body) {
  const auto want = static_cast<size_t>(length);
  while (body.size() < want) {
    const size_t have = body.size();
    body.resize(have + std::min(kBodyChunk, want - have));
    size_t got = 0;
    const ipc::Clock::time_point until = std::min(limits.deadline, ipc::Clock::now() + limits.pause);
    const ipc::IoStatus s = c.Read(body.data() + have, body.size() - have, got, until);
    body.resize(have + got);
    if (s == ipc::IoStatus::kOk) {
      Trace(texts::kBodyRead);
      continue;
    }
    if (s == ipc::IoStatus::kClosed) Trace(texts::kClientDisconnected);
    else if (s == ipc::IoStatus::kTimedOut) Trace(until == limits.deadline ? texts::kClientOutOfTime : texts::kBodyStalled);
    else Trace(texts::kReadFailed, c.error());
    break;
  }
  Trace(texts::kTotalRead, static_cast<long>(body.size()));
  return body.size() == want;
}

// The body of VERIFY or SHOWINFO, deciphered; false (after tracing why) when
// it is refused.
bool TakeBody(ipc::PipeConnection& c, const std::string& pipe_name, int32_t length, const ClientLimits& limits,
              std::vector<uint8_t>& body) {
  bool whole = false;
  if (length >= 0 && length <= kLongestBody) {
    try {
      whole = ReadBody(c, length, limits, body);
    } catch (const std::bad_alloc&) {
      TraceAlways(texts::kMemAllocError);
      return false;
    }
  }
  if (!whole) {
    Trace(texts::kBodyRefused, static_cast<long>(length), static_cast<long>(body.size()));
    return false;
  }
  if (!DecipherPipeData(pipe_name, body.data(), body.size())) {
    Trace(texts::kBodyNotDeciphered);
    return false;
  }
  return true;
}

std::string Answer(const Request& r, ipc::PipeConnection& c, const std::string& pipe_name,
                   const ClientLimits& limits) {
  std::vector<uint8_t> body;
  switch (r.command) {
    case Command::kPrnSet: {
      const PrnSetArguments a = ParsePrnSet(r.argument);
      return std::to_string(SetPrinterMode(a.printer, a.orientation, a.flag));
    }
    case Command::kAddCert:
      return std::to_string(InstallTimeStampCert(cp949::AtoL(SplitToken(r.argument).token)));
    case Command::kVerify: {
      const BodyArguments a = ParseVerify(r.argument);
      Trace(texts::kVerifyArgs, static_cast<long>(a.first), static_cast<long>(a.length));
      if (!TakeBody(c, pipe_name, a.length, limits, body)) return kBodyRefusedReply;
      return std::to_string(VerifySign(body.data(), a.first, a.length));
    }
    case Command::kShowInfo: {
      const BodyArguments a = ParseShowInfo(r.argument);
      Trace(texts::kShowInfoArgs, static_cast<long>(a.status), static_cast<long>(a.length));
      if (!TakeBody(c, pipe_name, a.length, limits, body)) return kBodyRefusedReply;
      // The handle is only a number here; the library checks it is a window
      // before it treats it as one.
      const HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(a.first));
      return std::to_string(ShowInfoMem(body.data(), window, a.length, a.status));
    }
    default:
      return "";
  }
}

}  // namespace

void ServeRequests(ipc::PipeServer& server, const std::string& pipe_name, std::chrono::milliseconds client_time) {
  const std::chrono::milliseconds first_bytes = std::min(client_time, kLongestFirstBytesTime);
  const std::chrono::milliseconds body_pause = std::min(client_time, kLongestBodyPause);
  for (;;) {
    auto c = server.AcceptSpeaking(
        first_bytes, [](uid_t uid) { Trace(texts::kClientRefused, static_cast<unsigned>(uid)); },
        [] { Trace(texts::kClientSilent); });
    if (!c) return;
    const ClientLimits limits{ipc::Clock::now() + client_time, body_pause};
    std::string bytes;
    if (ReadRequest(*c, limits.deadline, bytes) == Next::kStop) return;
    if (bytes.empty()) continue;   // dropped: it said nothing in time
    const Request r = ParseRequest(bytes);
    Trace(texts::kRequest, r.text.c_str());
    if (r.command == Command::kQuit) return;
    if (r.command == Command::kGetDev) {
      const std::vector<uint8_t> reply = DeviceModeReply(UnescapePrinterName(SplitToken(r.argument).token));
      Trace(texts::kReply, "");
      if (!c->Write(reply.data(), reply.size())) {
        Trace(texts::kWriteFailed, c->error());
        return;
      }
      continue;
    }
    const std::string reply = Answer(r, *c, pipe_name, limits);
    Trace(texts::kReply, reply.c_str());
    if (!c->Write(reply.c_str(), reply.size() + 1)) Trace(texts::kWriteFailed, c->error());
  }
}

}  // namespace leafviewsv
