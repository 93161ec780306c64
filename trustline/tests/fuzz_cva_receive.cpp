// The validation client end to end, from the server's side: each input is
// what a server answers (frame, record, roaming message, item list) to one
// CVA_Verify or CVA_RegisterCert, handed to the client through its transport's
// connect seam over an in-memory socket pair. Whatever comes back, the client
// answers with a code and whole messages, and never crashes or leaks.
//
// Input: one byte choosing the request, then the server's bytes.
// Below 10,000 inputs a second (about 7,600 on a quiet machine): each input
// runs a whole client exchange, its records and secure tunnel included.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CSocketClient.h"
#include "CVAClient.h"
#include "FuzzSupport.h"

namespace {

// Each connection the client makes is one end of a socket pair whose other
// end already holds the answer and is closed for writing, as a server that
// answered and hung up leaves it: the whole exchange stays in memory, with no
// listener, thread or TCP connection per input. The request the client
// writes waits unread in the pair until the exchange ends.
std::string g_answer;
std::vector<int> g_server_ends;

int ConnectInMemory(const char*, int) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  const int room = 1 << 20;
  setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  // An answer longer than the pair holds is cut, as a server that stopped
  // sending would leave it.
  for (size_t done = 0; done < g_answer.size();) {
    const ssize_t w = send(ends[1], g_answer.data() + done, g_answer.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  shutdown(ends[1], SHUT_WR);
  g_server_ends.push_back(ends[1]);
  return ends[0];
}

// A certificate-shaped blob; the server never looks at it.
const unsigned char kCertificate[] = {0x30, 0x03, 0x02, 0x01, 0x01};

void CheckMessage(int (*get)(CVA_HANDLE, char*, int*), CVA_HANDLE h) {
  int length = 0;
  char none[1];
  if (get(h, none, &length) != 0 && length != 0) __builtin_trap();
  // One buffer for every input: clearing 64 KB twice an input was most of
  // the harness's own cost.
  static std::string text(size_t{1} << 16, '\0');
  length = 1 << 16;
  if (get(h, text.data(), &length) == 0 && (length < 0 || length > (1 << 16))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A client that waits for bytes that never come gives up soon.
  setenv("TRUSTLINE_CVA_IO_TIMEOUT", "5", 1);
  // Answers that cannot be parsed are left in the working folder.
  if (chdir(testing_support::FuzzScratchFolder("fuzz_cva_receive").c_str()) != 0) std::abort();
  CSocketClient::SetConnectSeamForTesting(ConnectInMemory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  g_answer.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  CVA_HANDLE h = nullptr;
  if (CVA_Initialize(&h, "127.0.0.1", 7000, "fuzz") != 0) std::abort();
  if (data[0] & 1) {
    CVA_RegisterCert(h, kCertificate, sizeof kCertificate);
  } else {
    CVA_Verify(h, (data[0] & 2) ? "data" : nullptr, kCertificate, sizeof kCertificate);
  }
  CheckMessage(CVA_GetGeneralErrorMsg, h);
  CheckMessage(CVA_GetDetailErrorMsg, h);
  CVA_Release(h);
  for (int fd : g_server_ends) close(fd);
  g_server_ends.clear();
  return 0;
}
