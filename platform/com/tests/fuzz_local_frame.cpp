// What a local server's peer could send, read as the other side reads it:
// the bytes go into one end of a socket pair (in memory, no connection set
// up), and frames are read off the other end until it runs dry. Each body is
// decoded as a request and as a reply; what decodes must encode to a frame
// that decodes to the same thing.
// Below 10,000 inputs a second at times (9,500 to 11,900 on a quiet machine):
// a socket pair and a dozen system calls an input are the price of reading
// frames the way the server does.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LocalCall.h"
#include "LocalFrames.h"

namespace {

bool SameArgs(const local_call::Request& a, const local_call::Request& b) {
  if (a.op != b.op || !(a.iid == b.iid) || a.slot != b.slot || a.args.size() != b.args.size()) return false;
  for (size_t i = 0; i < a.args.size(); ++i)
    if (a.args[i].kind != b.args[i].kind || a.args[i].text != b.args[i].text || a.args[i].number != b.args[i].number)
      return false;
  return true;
}

void CheckRequest(const std::vector<uint8_t>& body) {
  const auto request = local_call::DecodeRequest(body.data(), body.size());
  if (!request) return;
  const auto frame = local_call::EncodeRequest(*request);
  if (frame.size() < 4) __builtin_trap();
  const auto again = local_call::DecodeRequest(frame.data() + 4, frame.size() - 4);
  if (!again || !SameArgs(*request, *again)) __builtin_trap();
}

void CheckReply(const std::vector<uint8_t>& body) {
  const auto reply = local_call::DecodeReply(body.data(), body.size());
  if (!reply) return;
  const auto frame = local_call::EncodeReply(*reply);
  if (frame.size() < 4) __builtin_trap();
  const auto again = local_call::DecodeReply(frame.data() + 4, frame.size() - 4);
  if (!again || again->hr != reply->hr || again->outs != reply->outs) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The socket's buffer holds the default largest input (4 KB) many times
  // over; longer inputs are cut rather than blocking the writer.
  if (size > 64 * 1024) size = 64 * 1024;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  const int room = 256 * 1024;
  setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(ends[0], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(ends[0]);  // the peer is gone after its bytes: reads end instead of waiting
  ipc::PipeConnection reader(ends[1], getuid());
  std::vector<uint8_t> body;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int frames = 0; frames < 64 && local_call::ReadFrame(reader, &body, deadline); ++frames) {
    if (body.size() > local_call::kMaxFrame) __builtin_trap();
    CheckRequest(body);
    CheckReply(body);
  }
  return 0;
}
