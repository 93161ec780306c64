// The validation client end to end, from the server's side: each input is
// what a server answers (frame, record, roaming message, item list) to one
// CVA_Verify or CVA_RegisterCert, sent over a real loopback connection by a
// server thread of this program. Whatever comes back, the client answers
// with a code and whole messages, and never crashes or leaks.
//
// Input: one byte choosing the request, then the server's bytes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "CVAClient.h"
#include "FuzzSupport.h"

namespace {

// Answers one connection at a time with the bytes it was given: it reads the
// client's whole request frame first, then writes the answer, closes its
// side for writing and waits for the client to close, so that the client,
// not the server, keeps the connection's TIME_WAIT (which loopback reuses).
class Server {
 public:
  Server() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
    std::thread([this] { Loop(); }).detach();
  }
  int port() const { return port_; }
  void SetAnswer(std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(bytes);
  }

 private:
  static bool ReadExactly(int fd, uint8_t* p, size_t n) {
    while (n) {
      const ssize_t r = read(fd, p, n);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  void Loop() {
    for (;;) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      uint8_t head[4];
      if (ReadExactly(fd, head, 4)) {
        const uint32_t length = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3];
        std::string body(length < (1u << 20) ? length : 0, '\0');
        ReadExactly(fd, reinterpret_cast<uint8_t*>(body.data()), body.size());
        std::string answer;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          answer = answer_;
        }
        for (size_t done = 0; done < answer.size();) {
          const ssize_t w = send(fd, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
          if (w <= 0) break;
          done += static_cast<size_t>(w);
        }
      }
      shutdown(fd, SHUT_WR);
      char drain[256];
      while (read(fd, drain, sizeof drain) > 0) {
      }
      close(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string answer_;
};

Server* g_server = nullptr;

// A certificate-shaped blob; the server never looks at it.
const unsigned char kCertificate[] = {0x30, 0x03, 0x02, 0x01, 0x01};

void CheckMessage(int (*get)(CVA_HANDLE, char*, int*), CVA_HANDLE h) {
  int length = 0;
  char none[1];
  if (get(h, none, &length) != 0 && length != 0) __builtin_trap();
  length = 1 << 16;
  std::string text(static_cast<size_t>(length), '\0');
  if (get(h, text.data(), &length) == 0 && (length < 0 || length > (1 << 16))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A client that waits for bytes that never come gives up soon.
  setenv("TRUSTLINE_CVA_IO_TIMEOUT", "5", 1);
  // Answers that cannot be parsed are left in the working folder.
  if (chdir(testing_support::FuzzScratchFolder("fuzz_cva_receive").c_str()) != 0) std::abort();
  g_server = new Server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  g_server->SetAnswer(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  CVA_HANDLE h = nullptr;
  if (CVA_Initialize(&h, "127.0.0.1", g_server->port(), "fuzz") != 0) std::abort();
  if (data[0] & 1) {
    CVA_RegisterCert(h, kCertificate, sizeof kCertificate);
  } else {
    CVA_Verify(h, (data[0] & 2) ? "data" : nullptr, kCertificate, sizeof kCertificate);
  }
  CheckMessage(CVA_GetGeneralErrorMsg, h);
  CheckMessage(CVA_GetDetailErrorMsg, h);
  CVA_Release(h);
  return 0;
}
