// The transport of the validation client: one blocking IPv4 TCP connection
// per object, over which one length-framed request goes out and one
// length-framed answer comes back. A frame is a 4-byte big-endian length and
// the record.
#pragma once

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

  // Creates the socket; a failure shows up as a failed connect later.
  // Sending, receiving and connecting each wait at most ioTimeoutSeconds.
  explicit CSocketClient(int ioTimeoutSeconds = kDefaultIoTimeoutSeconds);
  ~CSocketClient() override;

  CSocketClient(const CSocketClient&) = delete;
  CSocketClient& operator=(const CSocketClient&) = delete;

  // Tries host 1, then host 2 on a fresh socket: 0, or the second result.
  int Connect(const ByteString& host1, int port1, const ByteString& host2, int port2);
  // 0; kNotWritable; kAddressFail; kConnectFail.
  int SocketConnect(const ByteString& host, int port);
  // Writes the request frame and reads the answer frame: 0, or the code of
  // Write or Recv.
  int Send(const ByteString& request);
  int Write(const ByteString& record);  // 0; kSendFail; 2 (no memory)
  int Recv();                           // 0; kRecvFail; kBufferFail; 2
  int CloseSocket();

  ByteString& GetResponse() { return m_bsResponse; }
  int& GetSocket() { return m_nSocket; }

 private:
  void OpenSocket();

  int m_nSocket;
  ByteString m_bsResponse;
  int m_nIoTimeoutSeconds;
};
