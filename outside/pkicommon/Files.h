// Files the stand-ins read and write. Every path a caller hands in is a
// Windows path of the machine ("C:\Program Files\..."): it goes through the
// platform's path layer here, and nowhere else.
#pragma once

#include "Ossl.h"

#include <string>
#include <string_view>
#include <vector>

namespace pki {

// The host path for a caller's path; empty when it cannot be mapped.
std::string HostPath(std::string_view path);

enum class FileStatus { kOk, kNotFound, kReadFailed, kWriteFailed, kTooLarge };

// Reads the whole regular file. Files larger than `limit` bytes are
// refused, and so are FIFOs, devices and folders, at once.
FileStatus ReadWholeFile(std::string_view path, Bytes& out, size_t limit = size_t{1} << 30);
// Writes all bytes as a new file that then takes the name: a link planted
// there is replaced, never followed, and a failed write keeps the old file.
FileStatus WriteWholeFile(std::string_view path, const uint8_t* data, size_t size);

// Paths (the folder's, then "\" and the name) of the files in a folder whose
// names end in one of the suffixes (compared without regard to case), sorted
// by name. Empty when the folder is absent.
std::vector<std::string> FilesInFolder(std::string_view folder,
                                       const std::vector<std::string>& suffixes);

}  // namespace pki
