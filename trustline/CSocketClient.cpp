#include "CSocketClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "ByteCursor.h"
#include "ClientTexts.h"

namespace {

std::atomic<CSocketClient::ConnectSeam> g_connectSeam{nullptr};

// The system's text for the error of a call that failed. A timed-out wait
// says so rather than "try again", which is what the socket reports.
const char* SystemText(int err) {
  if (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS) err = ETIMEDOUT;
  return strerror(err);
}

enum class Lookup { kFound, kUnknown, kTimedOut };

// One name lookup running in the resolver's own thread. A lookup that
// outlives its caller's deadline is still written to when it finishes, so it
// is kept until then and released by a later lookup.
struct PendingLookup {
  std::string name;
  addrinfo hints{};
  gaicb request{};
};

std::mutex& AbandonedLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::unique_ptr<PendingLookup>>& Abandoned() {
  static std::vector<std::unique_ptr<PendingLookup>> lookups;
  return lookups;
}

void Release(PendingLookup& lookup) {
  if (lookup.request.ar_result != nullptr) freeaddrinfo(lookup.request.ar_result);
  lookup.request.ar_result = nullptr;
}

void ReleaseFinishedLookups() {
  std::lock_guard<std::mutex> hold(AbandonedLock());
  auto& lookups = Abandoned();
  lookups.erase(std::remove_if(lookups.begin(), lookups.end(),
                               [](const std::unique_ptr<PendingLookup>& l) {
                                 if (gai_error(&l->request) == EAI_INPROGRESS) return false;
                                 Release(*l);
                                 return true;
                               }),
                lookups.end());
}

// The host by name, or as a dotted address when no name service knows it,
// within `left` (milliseconds left, -1 for no limit; re-read while waiting).
template <typename Left>
Lookup Resolve(const char* host, in_addr* out, Left left) {
  ReleaseFinishedLookups();
  auto lookup = std::make_unique<PendingLookup>();
  lookup->name = host;
  lookup->hints.ai_family = AF_INET;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->request.ar_name = lookup->name.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* list[1] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) == 0) {
    while (gai_error(&lookup->request) == EAI_INPROGRESS) {
      const int ms = left();
      timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
      if (ms == 0 || gai_suspend(list, 1, ms < 0 ? nullptr : &wait) == EAI_AGAIN) {
        if (gai_error(&lookup->request) != EAI_INPROGRESS) break;
        if (gai_cancel(&lookup->request) != EAI_CANCELED) {
          std::lock_guard<std::mutex> hold(AbandonedLock());
          Abandoned().push_back(std::move(lookup));
        }
        return Lookup::kTimedOut;
      }
    }
    if (gai_error(&lookup->request) == 0 && lookup->request.ar_result != nullptr) {
      *out = reinterpret_cast<const sockaddr_in*>(lookup->request.ar_result->ai_addr)->sin_addr;
      Release(*lookup);
      return Lookup::kFound;
    }
    Release(*lookup);
  }
  const in_addr_t dotted = inet_addr(host);
  if (dotted == INADDR_NONE) return Lookup::kUnknown;
  out->s_addr = dotted;
  return Lookup::kFound;
}

}  // namespace

CSocketClient::CSocketClient(int ioTimeoutSeconds) : m_nSocket(-1), m_nIoTimeoutSeconds(ioTimeoutSeconds) {
  OpenSocket();
}

CSocketClient::~CSocketClient() { CloseSocket(); }

void CSocketClient::OpenSocket() {
  // Non-blocking: every wait goes through poll() against the deadline.
  m_nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

void CSocketClient::StartDeadline() {
  m_bDeadlineSet = true;
  m_deadline = Clock::now() + std::chrono::seconds(m_nIoTimeoutSeconds > 0 ? m_nIoTimeoutSeconds : 0);
}

int CSocketClient::MillisecondsLeft() {
  if (m_nIoTimeoutSeconds <= 0) return -1;
  if (!m_bDeadlineSet) StartDeadline();
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

bool CSocketClient::WaitFor(short events) {
  for (;;) {
    const int left = MillisecondsLeft();
    if (left == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd ready{m_nSocket, events, 0};
    const int r = poll(&ready, 1, left);
    if (r > 0) {
      if (ready.revents & POLLNVAL) {
        errno = EBADF;
        return false;
      }
      return true;  // an error or hang-up shows in the call that follows
    }
    if (r < 0 && errno != EINTR) return false;
  }
}

int CSocketClient::Connect(const ByteString& host1, int port1, const ByteString& host2, int port2) {
  StartDeadline();
  if (SocketConnect(host1, port1) == 0) return 0;
  // A socket whose connect failed is in no state to be reused.
  CloseSocket();
  OpenSocket();
  return SocketConnect(host2, port2);
}

int CSocketClient::SocketConnect(const ByteString& host, int port) {
  const char* name = host.getString();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
  const auto connectFailed = [&](int err) {
    ByteString detail;
    detail.format(cltext::kDetailConnectFail, name, port, SystemText(err));
    CL_TRACE(cltext::kSocketConnect, cltext::kStepConnectFail, kConnectFail, detail.getString());
    return kConnectFail;
  };
  if (const ConnectSeam seam = g_connectSeam.load()) {
    const int fd = seam(name, port);
    if (fd < 0) return connectFailed(ECONNREFUSED);
    CloseSocket();
    m_nSocket = fd;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return 0;
  }
  switch (Resolve(name, &address.sin_addr, [this] { return MillisecondsLeft(); })) {
    case Lookup::kFound:
      break;
    case Lookup::kUnknown:
      CL_TRACE(cltext::kSocketConnect, cltext::kStepInetAddr, kAddressFail, cltext::kDetailInaddrNone);
      return kAddressFail;
    case Lookup::kTimedOut:
      return connectFailed(ETIMEDOUT);
  }
  if (MillisecondsLeft() == 0) return connectFailed(ETIMEDOUT);
  if (connect(m_nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return connectFailed(errno);
    // The connection is being made; its outcome is the socket's error once
    // it is writable.
    if (!WaitFor(POLLOUT)) return connectFailed(errno);
    int err = 0;
    socklen_t size = sizeof err;
    if (getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &err, &size) != 0) err = errno;
    if (err != 0) return connectFailed(err);
  }
  // The socket must be writable within 2 seconds (and the deadline).
  const int left = MillisecondsLeft();
  pollfd writable{m_nSocket, POLLOUT, 0};
  int r;
  do {
    r = poll(&writable, 1, left < 0 || left > 2000 ? 2000 : left);
  } while (r < 0 && errno == EINTR);
  if (r <= 0 || (writable.revents & POLLOUT) == 0) return kNotWritable;
  return 0;
}

int CSocketClient::Send(const ByteString& request) {
  int r = Write(request);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kSocketSend, cltext::kStepSend, r, nullptr);
    return r;
  }
  r = Recv();
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kSocketSend, cltext::kStepRecv, r, nullptr);
    return r;
  }
  return 0;
}

int CSocketClient::Write(const ByteString& record) {
  ByteString frame;
  trustline_base::AppendU32(frame, static_cast<uint32_t>(trustline_base::LengthOf(record)));
  frame += record;
  if (frame.getLastError() != 0) {
    resultCode = frame.getLastError();
    return resultCode;
  }
  const uint8_t* p = trustline_base::BytesOf(frame);
  const size_t total = trustline_base::LengthOf(frame);
  size_t sent = 0;
  int err = 0;
  while (sent < total) {
    // MSG_NOSIGNAL: a server that hung up must give a failure code, not end
    // the caller's process.
    const ssize_t n = send(m_nSocket, p + sent, total - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT)) continue;
    err = n < 0 ? errno : 0;
    break;
  }
  if (sent < total) {
    CL_TRACE(cltext::kSocketWrite, cltext::kStepSendFail, kSendFail, err ? SystemText(err) : "");
    return kSendFail;
  }
  return 0;
}

namespace {

// What one receive gave: bytes, the peer's end, or a failure (errno set).
enum class Received { kBytes, kClosed, kFailed };

}  // namespace

int CSocketClient::Recv() {
  // Receives into p until n bytes are there, the peer closes, a call fails
  // or the deadline passes.
  const auto receive = [this](uint8_t* p, size_t n, size_t* got) {
    while (*got < n) {
      const ssize_t r = recv(m_nSocket, p + *got, n - *got, MSG_DONTWAIT);
      if (r > 0) {
        *got += static_cast<size_t>(r);
        continue;
      }
      if (r == 0) return Received::kClosed;
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLIN)) continue;
      return Received::kFailed;
    }
    return Received::kBytes;
  };

  uint8_t header[4];
  size_t got = 0;
  const Received head = receive(header, sizeof header, &got);
  if (head != Received::kBytes) {
    // A peer that closed leaves no system error to quote.
    CL_TRACE(cltext::kSocketRecv, cltext::kStepRecvFail, kRecvFail,
             head == Received::kFailed ? SystemText(errno) : "");
    return kRecvFail;
  }
  uint32_t length = 0;
  trustline_base::ByteCursor(header, sizeof header).takeU32(&length);
  if (length > kMaxFrameLength) {
    ByteString detail;
    detail.format(cltext::kDetailFrameTooLong, length, kMaxFrameLength);
    CL_TRACE(cltext::kSocketRecv, cltext::kStepCallocFail, kBufferFail, detail.getString());
    return kBufferFail;
  }
  // The buffer grows with the bytes that arrive, doubling from 64 KB, rather
  // than being cleared to the announced length first: a peer that announces
  // 16 MB and sends a few bytes costs the client a few bytes.
  std::vector<uint8_t> buffer;
  got = 0;
  for (size_t want = std::min<size_t>(length, size_t{64} * 1024);; want = std::min<size_t>(length, want * 2)) {
    try {
      buffer.resize(want);
    } catch (const std::bad_alloc&) {
      CL_TRACE(cltext::kSocketRecv, cltext::kStepCallocFail, kBufferFail, nullptr);
      return kBufferFail;
    }
    if (receive(buffer.data(), want, &got) != Received::kBytes) {
      CL_TRACE(cltext::kSocketRecv, cltext::kStepRecvFail, kRecvFail, nullptr);
      return kRecvFail;
    }
    if (want == length) break;
  }
  resultCode = m_bsResponse.setData(buffer.data(), static_cast<int>(length));
  return resultCode;
}

void CSocketClient::SetConnectSeamForTesting(ConnectSeam seam) { g_connectSeam.store(seam); }

int CSocketClient::CloseSocket() {
  if (m_nSocket >= 0) close(m_nSocket);
  m_nSocket = -1;
  return 0;
}
