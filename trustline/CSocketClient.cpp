#include "CSocketClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "internal/ClientTexts.h"
#include "internal/ByteCursor.h"

namespace {

// The system's text for the error of a call that failed. A timed-out wait
// says so rather than "try again", which is what the socket reports.
const char* SystemText(int err) {
  if (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS) err = ETIMEDOUT;
  return strerror(err);
}

bool Resolve(const char* host, in_addr* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
  }
  if (found) freeaddrinfo(found);
  const in_addr_t dotted = inet_addr(host);
  if (dotted == INADDR_NONE) return false;
  out->s_addr = dotted;
  return true;
}

}  // namespace

CSocketClient::CSocketClient(int ioTimeoutSeconds) : m_nSocket(-1), m_nIoTimeoutSeconds(ioTimeoutSeconds) {
  OpenSocket();
}

CSocketClient::~CSocketClient() { CloseSocket(); }

void CSocketClient::OpenSocket() {
  m_nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_nSocket < 0 || m_nIoTimeoutSeconds <= 0) return;
  // A silent server must not hold the caller forever. On this system the
  // send time-out bounds a blocking connect as well.
  timeval tv{};
  tv.tv_sec = m_nIoTimeoutSeconds;
  setsockopt(m_nSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(m_nSocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int CSocketClient::Connect(const ByteString& host1, int port1, const ByteString& host2, int port2) {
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
  if (!Resolve(name, &address.sin_addr)) {
    CL_TRACE(cltext::kSocketConnect, cltext::kStepInetAddr, kAddressFail, cltext::kDetailInaddrNone);
    return kAddressFail;
  }
  int rc;
  do {
    rc = connect(m_nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ByteString detail;
    detail.format(cltext::kDetailConnectFail, name, port, SystemText(err));
    CL_TRACE(cltext::kSocketConnect, cltext::kStepConnectFail, kConnectFail, detail.getString());
    return kConnectFail;
  }
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(m_nSocket, &writable);
  timeval wait{};
  wait.tv_sec = 2;
  if (select(m_nSocket + 1, nullptr, &writable, nullptr, &wait) <= 0 || !FD_ISSET(m_nSocket, &writable))
    return kNotWritable;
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
    const ssize_t n = send(m_nSocket, p + sent, total - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    sent += static_cast<size_t>(n);
  }
  if (sent < total) {
    CL_TRACE(cltext::kSocketWrite, cltext::kStepSendFail, kSendFail, err ? SystemText(err) : "");
    return kSendFail;
  }
  return 0;
}

int CSocketClient::Recv() {
  uint8_t header[4];
  size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = recv(m_nSocket, header + got, sizeof header - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A peer that closed leaves no system error to quote.
      CL_TRACE(cltext::kSocketRecv, cltext::kStepRecvFail, kRecvFail, n < 0 ? SystemText(errno) : "");
      return kRecvFail;
    }
    got += static_cast<size_t>(n);
  }
  const uint32_t length = static_cast<uint32_t>(header[0]) << 24 | static_cast<uint32_t>(header[1]) << 16 |
                          static_cast<uint32_t>(header[2]) << 8 | header[3];
  if (length > kMaxFrameLength) {
    ByteString detail;
    detail.format(cltext::kDetailFrameTooLong, length, kMaxFrameLength);
    CL_TRACE(cltext::kSocketRecv, cltext::kStepCallocFail, kBufferFail, detail.getString());
    return kBufferFail;
  }
  std::vector<uint8_t> buffer;
  try {
    buffer.assign(length, 0);
  } catch (const std::bad_alloc&) {
    CL_TRACE(cltext::kSocketRecv, cltext::kStepCallocFail, kBufferFail, nullptr);
    return kBufferFail;
  }
  got = 0;
  while (got < length) {
    const ssize_t n = recv(m_nSocket, buffer.data() + got, length - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < length) {
    CL_TRACE(cltext::kSocketRecv, cltext::kStepRecvFail, kRecvFail, nullptr);
    return kRecvFail;
  }
  resultCode = m_bsResponse.setData(buffer.data(), static_cast<int>(length));
  return resultCode;
}

int CSocketClient::CloseSocket() {
  if (m_nSocket >= 0) close(m_nSocket);
  m_nSocket = -1;
  return 0;
}
