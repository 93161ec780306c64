// The current time from an NTP server, with one SNTP exchange (RFC 4330),
// for the network-time validity check of the certificate list.
//
// The server is the REG_SZ value "NtpServer" of
// HKEY_LOCAL_MACHINE\Software\NVL\Certpick: a dotted IPv4 address or a host
// name, optionally followed by ":port" (default "kr.pool.ntp.org", port 123).
#pragma once

#include <cstddef>
#include <cstdint>

namespace certpick {

// The time in Korea (UTC+9, no daylight saving), as GetNetworkTime fills it.
struct NetworkTimeRecord {
  int32_t second;
  int32_t minute;
  int32_t hour;
  int32_t day;       // of the month
  int32_t month;     // 1 to 12
  int32_t year;
  int32_t weekday;   // 0 Sunday to 6 Saturday
  int32_t reserved1; // 0
  int32_t reserved2; // 0
};

// The fields of a server's answer. Timestamps are NTP 64-bit values: 32-bit
// seconds since 1900 (modulo 2^32) and a 32-bit fraction.
struct SntpAnswer {
  int leap = 0;      // leap indicator, 0 to 3
  int version = 0;
  int mode = 0;
  int stratum = 0;
  uint64_t originate = 0;
  uint64_t receive = 0;
  uint64_t transmit = 0;
  uint64_t destination = 0;   // our clock when the answer arrived
};

constexpr size_t kSntpPacketSize = 48;
constexpr size_t kSntpMaxReply = 68;
constexpr const char* kDefaultNtpServer = "kr.pool.ntp.org";

// Reads and checks an answer to the request whose transmit timestamp was
// `request_transmit`. False unless it is a server answer (mode 4) of a
// synchronised server (leap indicator not 3, stratum 1 to 15) to our request
// (originate equal to our transmit timestamp) with a transmit time.
bool ParseSntpReply(const uint8_t* data, size_t size, uint64_t request_transmit, SntpAnswer* answer);

// One exchange with `server` ("host[:port]"): 1 with the checked answer, 0 on
// any failure (no socket, no such host, nothing within `timeout_ms`, an
// answer that fails the checks).
int SntpQuery(const char* server, SntpAnswer* answer, int timeout_ms);

// 0 with the record filled from the configured server's transmit time, -1
// when the query failed (record untouched). Waits at most one second.
int GetNetworkTime(NetworkTimeRecord* record);

// The Korean time of an answer's transmit seconds. Seconds below 2^31 lie
// in the era that starts in 2036 (RFC 4330 section 3).
NetworkTimeRecord KoreanTimeFromNtpSeconds(uint32_t seconds);

// Seconds since 1970 (UTC) of the current time as NTP's 32-bit seconds.
uint32_t NtpSecondsFromUnix(int64_t unix_seconds);

// The Julian day number of a Gregorian date, and back.
int64_t JulianDayNumber(int64_t year, int month, int day);
void DateFromJulianDay(int64_t jdn, int64_t* year, int* month, int* day);

}  // namespace certpick
