// The pipe server: one request at a time, one request per connection, until
// "QUIT", a client that disconnects without a request, a failed read or a
// failed GETDEV reply. Clients that have not yet spoken wait side by side, so
// that silent ones cost a speaking one at most their short first wait, and a
// body that stops coming is cut after a short pause, so that a client stuck
// behind stalled ones is held a second or so per stalled client; a body that
// keeps trickling in under the pause holds it up to the whole client time.
#pragma once

#include <chrono>
#include <string>

#include "NamedPipe.h"

namespace leafviewsv {

// The longest body a client may announce, and the longest a client may take
// to send its request and body before it is dropped.
inline constexpr int32_t kLongestBody = 64 * 1024 * 1024;
inline constexpr std::chrono::milliseconds kLongestClientTime{10000};
// The longest a client may take to send its first bytes (the client time
// when that is shorter), counting only the time the server spends waiting
// for clients, not the time it serves another.
inline constexpr std::chrono::milliseconds kLongestFirstBytesTime{1000};
// The longest a body may pause with no byte arriving before the client is
// cut (the client time when that is shorter): one that announced a body and
// stopped holds everyone behind it, so it gets no more than a silent client.
inline constexpr std::chrono::milliseconds kLongestBodyPause{1000};

// The reply to a body that is refused (negative, too long, or not all sent).
inline constexpr char kBodyRefusedReply[] = "-1";

// Serves the pipe until it stops.
void ServeRequests(ipc::PipeServer& server, const std::string& pipe_name, std::chrono::milliseconds client_time);

}  // namespace leafviewsv
