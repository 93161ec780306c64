/*
 * Asks an NTP server for the time in one SNTP exchange and turns the answer's transmit seconds
 * into a Korean date and clock time. GetNetworkTime reads the server from the registry; SntpQuery
 * resolves it, sends a client packet stamped with our clock and waits for one datagram, which
 * ParseSntpReply accepts only if it echoes that stamp. KoreanTimeFromNtpSeconds then shifts by
 * nine hours and splits days through the Julian day helpers, which invert each other.
 */
#include "NetworkTime.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "ByteIO.h"
#include "Registry.h"
#include "internal/LocalTime.h"

namespace certpick {
namespace {

// Seconds from 1900-01-01 (NTP's epoch) to 1970-01-01.
constexpr int64_t kNtpToUnix = 2208988800LL;
// The Julian day number of 1900-01-01.
constexpr int64_t kJdn1900 = 2415021;
constexpr uint16_t kNtpPort = 123;

// Owns one UDP socket: it is closed when the object goes and never copied, and fd() is negative
// when the socket could not be made.
class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// "host" or "host:port" into an IPv4 address: a dotted address as it is,
// any other name through the resolver (its first IPv4 address).
bool ServerAddress(const std::string& server, sockaddr_in* address) {
  std::string host = server;
  uint32_t port = kNtpPort;
  // The last colon splits off the port, so "host:" and "host:12x" fail and "host:00123" gives port
  // 123; the five-digit limit bounds the sum before the 65535 check.
  const size_t colon = server.rfind(':');
  if (colon != std::string::npos) {
    host = server.substr(0, colon);
    const std::string digits = server.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return false;
  }
  if (host.empty()) return false;
  *address = sockaddr_in{};
  address->sin_family = AF_INET;
  address->sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &address->sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  address->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

std::string ConfiguredServer() {
  const auto value =
      winpath::registry::GetString(winpath::Hive::kLocalMachine, "Software\\NVL\\Certpick", "NtpServer");
  return value && !value->empty() ? *value : std::string(kDefaultNtpServer);
}

}  // namespace

bool ParseSntpReply(const uint8_t* data, size_t size, uint64_t request_transmit, SntpAnswer* answer) {
  if (!data || !answer || size < kSntpPacketSize) return false;
  SntpAnswer a;
  // Byte 0 packs leap (top two bits), version (next three) and mode (low three): 0x24 gives leap
  // 0, version 4, mode 4.
  a.leap = data[0] >> 6;
  a.version = (data[0] >> 3) & 7;
  a.mode = data[0] & 7;
  a.stratum = data[1];
  // The three time stamps end the 48 bytes, each 64 bits.
  byteio::Reader stamps(data + 24, 24);
  stamps.U64(&a.originate);
  stamps.U64(&a.receive);
  stamps.U64(&a.transmit);
  if (a.mode != 4 || a.leap == 3 || a.stratum < 1 || a.stratum > 15) return false;
  // The server copies our transmit stamp into originate, so a stray or stale datagram whose
  // originate differs is dropped.
  if (a.originate != request_transmit || a.transmit == 0) return false;
  *answer = a;
  return true;
}

int SntpQuery(const char* server, SntpAnswer* answer, int timeout_ms) {
  if (!server || !answer) return 0;
  Socket sock;
  if (sock.fd() < 0) return 0;
  sockaddr_in address{};
  if (!ServerAddress(server, &address)) return 0;
  if (connect(sock.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;

  uint8_t request[kSntpPacketSize] = {};
  request[0] = 0x1B;   // leap indicator 0, version 3, mode 3 (client)
  const uint32_t seconds = NtpSecondsFromUnix(UnixNow());
  byteio::Writer(request + 40, 4).U32(seconds);  // the transmit time's whole seconds
  const uint64_t request_transmit = static_cast<uint64_t>(seconds) << 32;
  if (send(sock.fd(), request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) return 0;

  pollfd p{sock.fd(), POLLIN, 0};
  int ready;
  do {
    // A negative timeout becomes 0, so poll looks once without waiting; EINTR restarts the wait
    // with the full timeout.
    ready = poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return 0;
  const uint64_t destination = static_cast<uint64_t>(NtpSecondsFromUnix(UnixNow())) << 32;

  uint8_t reply[kSntpMaxReply];
  const ssize_t got = recv(sock.fd(), reply, sizeof reply, 0);
  if (got <= 0) return 0;
  SntpAnswer a;
  if (!ParseSntpReply(reply, static_cast<size_t>(got), request_transmit, &a)) return 0;
  a.destination = destination;
  *answer = a;
  return 1;
}

int GetNetworkTime(NetworkTimeRecord* record) {
  if (!record) return -1;
  SntpAnswer answer;
  if (!SntpQuery(ConfiguredServer().c_str(), &answer, 1000)) return -1;
  *record = KoreanTimeFromNtpSeconds(static_cast<uint32_t>(answer.transmit >> 32));
  return 0;
}

NetworkTimeRecord KoreanTimeFromNtpSeconds(uint32_t seconds) {
  // The 32-bit count wraps on 2036-02-07; a count with its top bit clear
  // belongs to the next era.
  const int64_t s = seconds & 0x80000000u ? int64_t{seconds} : int64_t{seconds} + (int64_t{1} << 32);
  NetworkTimeRecord r{};
  r.second = static_cast<int32_t>(s % 60);
  r.minute = static_cast<int32_t>(s / 60 % 60);
  // Adding nine hours before splitting into days gives UTC+9: 2208988800 / 3600 = 613608, plus 9
  // is 613617, and 613617 % 24 gives hour 9.
  const int64_t h = s / 3600 + 9;
  r.hour = static_cast<int32_t>(h % 24);
  const int64_t d = h / 24;
  // JDN + 1 modulo 7 counts from Sunday: 1970-01-01 is day d = 25567, and (25567 + 2415021 + 1) %
  // 7 = 4 gives Thursday.
  r.weekday = static_cast<int32_t>((d + kJdn1900 + 1) % 7);
  int64_t year = 0;
  DateFromJulianDay(d + kJdn1900, &year, &r.month, &r.day);
  r.year = static_cast<int32_t>(year);
  return r;
}

uint32_t NtpSecondsFromUnix(int64_t unix_seconds) {
  // The sum is kept to its low 32 bits, wrapping like NTP's seconds: Unix 0 gives 2208988800, and
  // Unix 2085978496 reaches 2^32 and gives 0.
  return static_cast<uint32_t>(static_cast<uint64_t>(unix_seconds + kNtpToUnix) & 0xFFFFFFFFu);
}

int64_t JulianDayNumber(int64_t year, int month, int day) {
  int64_t m, y;
  // The year is counted from March, so January and February belong to the previous year as months
  // 10 and 11, and the leap day falls at its end.
  if (month > 2) {
    m = month - 3;
    y = year;
  } else {
    m = month + 9;
    y = year - 1;
  }
  // Example: 1900-01-01 gives m 10 and y 1899, so 657436 + 36159 + 306 + 1 + 1721119 = 2415021,
  // which is kJdn1900.
  return 146097 * (y / 100) / 4 + 1461 * (y % 100) / 4 + (153 * m + 2) / 5 + day + 1721119;
}

void DateFromJulianDay(int64_t jdn, int64_t* year, int* month, int* day) {
  // The inverse of JulianDayNumber, step by step.
  int64_t j = jdn - 1721119;
  int64_t y = (4 * j - 1) / 146097;
  j = 4 * j - 1 - 146097 * y;
  int64_t d = j / 4;
  j = (4 * d + 3) / 1461;
  d = 4 * d + 3 - 1461 * j;
  d = (d + 4) / 4;
  int64_t m = (5 * d - 3) / 153;
  d = 5 * d - 3 - 153 * m;
  d = (d + 5) / 5;
  y = 100 * y + j;
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  *year = y;
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

}  // namespace certpick
