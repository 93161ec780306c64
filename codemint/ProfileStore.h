// The loaded profiles: every handle the library handed out, and the one
// process-wide profile of the flat exports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codemint/Profile.h"

namespace codemint {

// True when `handle` is a profile this library loaded and has not freed.
bool IsRegistered(const void* handle);
mwxProfile* GlobalProfile();

// Reads a whole regular file (a path of the machine) for the loaders and the
// payload readers: 0 and the bytes, or a cause (kCauseFile...). A FIFO, a
// device or a folder fails at once with kCauseFileOpen.
uint32_t ReadFileBytes(const char* path, std::string& bytes);

// Writes the bytes as the file at `path`, a new file that then takes the
// name (a link planted there is replaced, never followed): 0,
// kCauseFileCreate when it cannot be made or put in place (a folder or a
// read-only file is left alone), kCauseFileWrite when not every byte could
// be written (a full disk); the old file is then kept whole.
uint32_t WriteFileBytes(const char* path, std::string_view bytes);

// The flat family's last Base64 answer: replaced by a copy of `text` (null
// when out of memory, and then none is held), or dropped.
const char* KeepBase64Text(std::string_view text);
void DropBase64Text();

// The flat exports' shared reply buffer (4096 bytes, more when a reply of
// many pages needs it), cleared and filled with `text`.
const char* FlatReply(const char* text);
constexpr size_t kFlatReplySize = 4096;

}  // namespace codemint
