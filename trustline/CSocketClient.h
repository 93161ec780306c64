// The transport of the validation client: one IPv4 TCP connection per
// object, over which one length-framed request goes out and one length-framed
// answer comes back. A frame is a 4-byte big-endian length and the record.
//
// The exchange runs against one deadline: name lookup, both connect
// attempts, sending and receiving together end within the time-out, however
// slowly a server trickles its bytes. Every wait is a poll() on the one
// socket, whatever its descriptor number.
#pragma once

#include <chrono>
#include <cstdint>

#include "CLErrorBase.h"

class CSocketClient : public CLErrorBase {
 public:
  // Failure codes.
  static constexpr int kNotWritable = 1;
  static constexpr int kRecvFail = 150;
  static constexpr int kBufferFail = 151;
  static constexpr int kSendFail = 152;
  static constexpr int kAddressFail = 154;
  static constexpr int kConnectFail = 155;

  // No answer the client expects comes near this; a longer announcement is
  // refused before anything is allocated for it.
  static constexpr uint32_t kMaxFrameLength = 16u * 1024 * 1024;
  static constexpr int kDefaultIoTimeoutSeconds = 30;

  // Creates the socket; a failure shows up as a failed connect later. The
  // exchange ends within ioTimeoutSeconds of Connect (of the first wait,
  // without Connect); 0 or less waits without limit.
  explicit CSocketClient(int ioTimeoutSeconds = kDefaultIoTimeoutSeconds);
  ~CSocketClient() override;

  CSocketClient(const CSocketClient&) = delete;
  CSocketClient& operator=(const CSocketClient&) = delete;

  // Starts the deadline, tries host 1, then host 2 on a fresh socket: 0, or
  // the second result.
  int Connect(const ByteString& host1, int port1, const ByteString& host2, int port2);
  // 0; kNotWritable; kAddressFail; kConnectFail.
  int SocketConnect(const ByteString& host, int port);
  // Writes the request frame and reads the answer frame: 0, or the code of
  // Write or Recv.
  int Send(const ByteString& request);
  int Write(const ByteString& record);  // 0; kSendFail; 2 (no memory)
  int Recv();                           // 0; kRecvFail; kBufferFail; 2
  int CloseSocket();

  // Test seam: when set, SocketConnect takes its connected descriptor from
  // here instead of making a TCP connection (the fuzz target runs whole
  // exchanges over an in-memory socket pair this way); -1 fails the connect.
  using ConnectSeam = int (*)(const char* host, int port);
  static void SetConnectSeamForTesting(ConnectSeam seam);

  ByteString& GetResponse() { return m_bsResponse; }
  int& GetSocket() { return m_nSocket; }

 private:
  using Clock = std::chrono::steady_clock;

  void OpenSocket();
  void StartDeadline();
  // Milliseconds left before the deadline (0 once it passed), or -1 when
  // there is none.
  int MillisecondsLeft();
  // Waits until the socket is ready for `events`; false with errno set when
  // the deadline passed first (ETIMEDOUT) or the wait failed.
  bool WaitFor(short events);

  int m_nSocket;
  ByteString m_bsResponse;
  int m_nIoTimeoutSeconds;
  bool m_bDeadlineSet = false;
  Clock::time_point m_deadline;
};
