// Whole files of this host (not paths of the machine): read with a size
// limit, and replaced so that a reader sees the old file or the new one,
// never a part. For the stand-ins whose devices are folders under the
// machine's root, and for copies that must land whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostfile {

enum class ReadStatus { kOk, kMissing, kTooLarge, kFailed };

// A regular file whole; kTooLarge (and nothing read) for one over `limit`.
ReadStatus ReadFile(const std::string& path, std::vector<uint8_t>& out, size_t limit);

// Writes the bytes beside `path` and renames them over it, with `mode` for
// the file: true when every byte reached the disk.
bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, mode_t mode = 0600);

}  // namespace hostfile
