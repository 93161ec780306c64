// Whole-file input and output into blobs, the temporary file name and the
// drive display name. Paths are Windows paths through the path layer.
#pragma once

#include <string>
#include <string_view>

struct CByteBlob;

namespace certpick {

// 0 with the whole file in the blob; -1 for a null path or blob, a missing or
// unreadable file, or one too large for a blob.
int ReadFileBlob(const char* path, CByteBlob* blob);
// Creates or replaces the file with the blob's bytes: 0 when every byte was
// written (an empty blob gives an empty file); -1 otherwise.
int WriteFileBlob(const char* path, const CByteBlob* blob);
// Creates every missing folder of a Windows path.
void MakeFolders(const std::string& folder);
// A new empty file "rx????.tmp" in the user's temporary folder, made only
// for us; its Windows path, or empty when none could be made.
std::string MakeTempFileName();
// The shell's display name of a drive root ("로컬 디스크 (C:)"); empty for a
// text that is not the root of a known drive.
std::string GetDriveDisplayName(std::string_view root);

}  // namespace certpick
