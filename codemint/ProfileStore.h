// The loaded profiles: every handle the library handed out, and the one
// process-wide profile of the flat exports.
#pragma once

#include <cstdint>
#include <string>

#include "Profile.h"

namespace codemint {

// True when `handle` is a profile this library loaded and has not freed.
bool IsRegistered(const void* handle);
mwxProfile* GlobalProfile();

// Reads a whole file (Windows or host path) for the loaders and the payload
// readers: 0 and the bytes, or a cause (kCauseFile...).
uint32_t ReadFileBytes(const char* path, std::string& bytes);

}  // namespace codemint
