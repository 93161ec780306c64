// Reading one frame of the local-server messages (LocalCall.h) off a pipe
// connection: the four-byte size, then exactly the body it announces, within
// a deadline. Both sides of a local server read with it; its own fuzz target
// feeds it whatever a peer could send.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "NamedPipe.h"

namespace local_call {

// One frame's body; false on a closed, late or oversized frame.
bool ReadFrame(ipc::PipeConnection& c, std::vector<uint8_t>* body, std::chrono::steady_clock::time_point deadline);

}  // namespace local_call
