// A scripted validation server for the test suites. It listens on 127.0.0.1
// on a free port, prints the port on a line of its own, and then serves one
// connection per line of the script file, in order, doing that line's
// actions and closing:
//   read          read one request frame and keep it as request-<n>.bin
//                 (frame included) in the capture folder
//   frame:<hex>   send a frame: 4-byte big-endian length, then the bytes
//   raw:<hex>     send the bytes as they are
//   sleep:<ms>    wait
//   hold          answer nothing; wait until the client gives up and closes
//   secure:<certificate>,<private key>,<folder>
//                 serve the secured exchange in the server role with that
//                 certificate and PrivateKeyInfo (DER files) until the
//                 client hangs up: each application-data request is
//                 answered with "answer:" and the request. Every record
//                 read is kept as in-<k>.bin and every record sent as
//                 out-<k>.bin in the folder. A refused record is answered
//                 with an alert and ends the connection.
// Its receive buffer is kept small, so that a client sending a large request
// to a peer that only sleeps soon has to wait.
// It exits after the last line, or when no client comes for a while.
//
//   cva_test_peer <script> <capture-folder>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CLSecureManager.h"
#include "TestSupport.h"
#include "UFile.h"

namespace {

constexpr int kAcceptWaitMs = 30000;

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = recv(fd, p + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

bool ReadFrame(int fd, std::vector<uint8_t>& frame) {
  uint8_t header[4];
  if (!ReadAll(fd, header, 4)) return false;
  const uint32_t n = static_cast<uint32_t>(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
  frame.assign(header, header + 4);
  frame.resize(4 + static_cast<size_t>(n));
  return ReadAll(fd, frame.data() + 4, n);
}

void Keep(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ReadRequest(int fd, const std::string& path) {
  std::vector<uint8_t> frame;
  if (ReadFrame(fd, frame)) Keep(path, frame.data(), frame.size());
}

void SendFrame(int fd, const uint8_t* body, size_t size) {
  const uint32_t n = static_cast<uint32_t>(size);
  std::vector<uint8_t> frame = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  frame.insert(frame.end(), body, body + size);
  SendAll(fd, frame);
}

ByteString LoadFile(const std::string& path) {
  ByteString bytes;
  UFile::readFile(path.c_str(), bytes);
  return bytes;
}

// The server role of the secured exchange, one record in and one out.
void ServeSecured(int fd, const std::string& arg) {
  const size_t a = arg.find(','), b = arg.find(',', a + 1);
  const ByteString certificate = LoadFile(arg.substr(0, a));
  const ByteString privateKey = LoadFile(arg.substr(a + 1, b - a - 1));
  const std::string folder = arg.substr(b + 1);
  CLSecureManager manager(&certificate, &privateKey);
  bool handshaking = true;
  std::vector<uint8_t> frame;
  for (int k = 0; ReadFrame(fd, frame); ++k) {
    const ByteString record(frame.data() + 4, static_cast<int>(frame.size() - 4));
    Keep(folder + "/in-" + std::to_string(k) + ".bin", record.getBytes(), static_cast<size_t>(record.getLength()));
    int r = 0;
    if (handshaking) {
      int send = 1;
      r = manager.ProcessHandshake(record, &send);
      if (r == 0 && send == 0) handshaking = false;
    } else {
      r = manager.ParseApplicationData(record);
      if (r == 0) {
        ByteString answer("answer:");
        answer += manager.GetOutput();
        r = manager.MakeApplicationData(answer);
      }
    }
    if (r > 0) manager.MakeAlert("refused");
    const ByteString& out = manager.GetOutput();
    Keep(folder + "/out-" + std::to_string(k) + ".bin", out.getBytes(), static_cast<size_t>(out.getLength()));
    SendFrame(fd, out.getBytes(), static_cast<size_t>(out.getLength()));
    if (r > 0) return;
  }
}

void Serve(int fd, const std::string& line, const std::string& capture) {
  std::istringstream actions(line);
  std::string action;
  while (actions >> action) {
    const std::string arg = action.find(':') == std::string::npos ? "" : action.substr(action.find(':') + 1);
    if (action == "read") {
      ReadRequest(fd, capture);
    } else if (action.rfind("frame:", 0) == 0) {
      const std::vector<uint8_t> body = testing_support::FromHex(arg);
      SendFrame(fd, body.data(), body.size());
    } else if (action.rfind("secure:", 0) == 0) {
      ServeSecured(fd, arg);
    } else if (action.rfind("raw:", 0) == 0) {
      SendAll(fd, testing_support::FromHex(arg));
    } else if (action.rfind("sleep:", 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg)));
    } else if (action == "hold") {
      uint8_t sink[256];
      while (recv(fd, sink, sizeof sink, 0) > 0) {
      }
    } else {
      std::fprintf(stderr, "cva_test_peer: unknown action %s\n", action.c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cva_test_peer <script> <capture-folder>\n");
    return 2;
  }
  std::vector<std::string> lines;
  std::ifstream script(argv[1]);
  for (std::string line; std::getline(script, line);) lines.push_back(line);

  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const int small = 8192;
  setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("cva_test_peer");
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  for (size_t i = 0; i < lines.size(); ++i) {
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, kAcceptWaitMs) <= 0) return 1;
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return 1;
    Serve(fd, lines[i], std::string(argv[2]) + "/request-" + std::to_string(i) + ".bin");
    // Close gently: wait for the client to hang up first, so that no unread
    // request bytes turn the close into a reset that eats the answer.
    shutdown(fd, SHUT_WR);
    uint8_t sink[256];
    pollfd draining{fd, POLLIN, 0};
    while (poll(&draining, 1, 5000) > 0 && recv(fd, sink, sizeof sink, 0) > 0) {
    }
    close(fd);
  }
  close(listener);
  return 0;
}
