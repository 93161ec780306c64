/*
 * Reads, writes, appends to and copies whole files through POSIX descriptors, and reports every
 * outcome only as an integer code. A read opens the file, rejects a directory, sizes it with fstat
 * and reads exactly that many bytes into a ByteString. Each write goes through WriteBytes, which
 * creates or truncates the file; when that fails, it builds the parent directories and tries once
 * more. appendFile first joins data and separator into one piece. It then creates the file, writes
 * the piece at the end through a descriptor, or puts it in front by reading the old contents and
 * replacing the file through hostfile::ReplaceFile. Descriptors are held in hostfile::Fd, and
 * after a write they are closed with CloseChecked, so a failed close counts as a failed write.
 */
#include "UFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "HostFile.h"

namespace {

// A null pointer and "" are treated alike; the public entry points turn both into code 1, or false
// for exists.
bool IsEmpty(const char* path) { return path == nullptr || path[0] == '\0'; }

using hostfile::Fd;

// Opens an existing file for reading; a directory does not count as one.
int OpenForReading(const char* path) {
  int fd;
  // Retries only when a signal interrupted open (EINTR); any other failure ends the loop with fd <
  // 0.
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // On POSIX an O_RDONLY open of a directory succeeds, so the descriptor is checked here. When
  // fstat itself fails, the descriptor is returned as usable.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    // The raw descriptor is not yet owned by an Fd, so it is closed by hand before reporting
    // failure.
    close(fd);
    return -1;
  }
  return fd;
}

// Writes everything; returns the number of bytes written before a failure.
size_t WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    // write may take only part of the buffer, so each pass resumes at data + done with what is
    // left.
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero result or a non-EINTR error stops the loop; callers compare the count with size. For
    // example, with size 10, a first write of 6 and then an error, the function returns 6.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int CreateForWriting(const std::string& path) {
  int fd;
  do {
    // O_TRUNC empties an existing file. Mode 0644, further reduced by the process umask, applies
    // only when the file is created.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Creates every directory on the way to the file; failures are passed over
// because a directory may already exist. False when the path has no
// directory part to create.
bool CreateParentDirectories(const std::string& path) {
  // The directory part runs up to the last '/'. A path without '/' or of the form "/name" has
  // nothing to create, and the function returns false.
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos || cut == 0) return false;
  const std::string dir = path.substr(0, cut);
  // Starts at index 1, so the leading '/' of an absolute path never yields mkdir(""). For
  // "/x/y/f", dir is "/x/y", and the loop creates "/x".
  for (size_t i = 1; i < dir.size(); ++i) {
    if (dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
  }
  // The loop stops before the last component because dir has no trailing '/', so the deepest
  // directory ("/x/y") is made here.
  mkdir(dir.c_str(), 0755);
  return true;
}

int WriteBytes(const char* path, const unsigned char* data, size_t size) {
  if (IsEmpty(path)) return 1;
  Fd fd(CreateForWriting(path));
  if (!fd.ok()) {
    // Any first failure, such as a missing directory or no permission, comes here. Code 4 only
    // means there was no directory part; a second failure gives 5.
    if (!CreateParentDirectories(path)) return 4;
    Fd second(CreateForWriting(path));
    if (!second.ok()) return 5;
    if (WriteAll(second.get(), data, size) != size || !second.CloseChecked()) return 6;
    return 0;
  }
  if (WriteAll(fd.get(), data, size) != size || !fd.CloseChecked()) return 6;
  return 0;
}

// Replaces a regular file by a temporary file beside it that holds
// `contents`, so that a failure half-way leaves the old file as it was; the
// file keeps its mode. Anything but a regular file (a device, a pipe) is left
// alone.
bool ReplaceAtomically(const std::string& path, const ByteString& contents) {
  struct stat st;
  // stat follows symbolic links. A path that is missing or not regular returns false, which
  // appendFile reports as code 10.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(contents.getBytes()),
                               static_cast<size_t>(contents.getLength()));
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits of st_mode.
  return hostfile::ReplaceFile(path, bytes, {st.st_mode & 07777, false}) == hostfile::WriteStatus::kOk;
}

}  // namespace

// Only something that opens for reading and is not a directory counts. An existing file without
// read permission reports false.
bool UFile::exists(const char* path) {
  if (IsEmpty(path)) return false;
  Fd fd(OpenForReading(path));
  return fd.ok();
}

int UFile::readFile(const char* path, ByteString& out) {
  if (IsEmpty(path)) return 1;
  Fd fd(OpenForReading(path));
  if (!fd.ok()) return 2;
  struct stat st;
  // fstat is taken on the open descriptor, so the size belongs to the same file that is read
  // below.
  if (fstat(fd.get(), &st) != 0 || st.st_size < 0) return 3;
  // An empty file performs no read and leaves out cleared.
  if (st.st_size == 0) {
    out.clear();
    return 0;
  }
  // ByteString lengths are int, so sizes from INT_MAX upward are refused with the same code 4 as a
  // failed allocation.
  if (st.st_size >= INT_MAX) return 4;
  const size_t size = static_cast<size_t>(st.st_size);
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return 4;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd.get(), buffer.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 5;
    // End of file before the expected size, for example when the file shrank after fstat, leaves
    // the loop and gives code 6.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < size) return 6;
  // out is assigned only after every byte is read, so codes 2, 3, 5 and 6 never touch it.
  if (out.setData(buffer.data(), static_cast<int>(size)) != 0) return 4;
  return 0;
}

int UFile::writeFile(const char* path, const ByteString& data) {
  return WriteBytes(path, data.getBytes(), static_cast<size_t>(data.getLength()));
}

int UFile::writeFile(const char* path, const char* text) {
  // A null text writes an empty file; the file is still created or truncated.
  const char* t = text ? text : "";
  return WriteBytes(path, reinterpret_cast<const unsigned char*>(t), std::strlen(t));
}

int UFile::writeFile(const char* path, const void* bytes, int length) {
  // A null pointer or a negative length likewise creates or truncates the file to zero bytes.
  if (bytes == nullptr || length < 0) length = 0;
  return WriteBytes(path, static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
}

int UFile::appendFile(const char* path, const ByteString& data, const ByteString& separator,
                      int position) {
  if (IsEmpty(path)) return 1;
  ByteString piece;
  // Without a separator the position is not checked: 0 appends at the end, and any other value
  // prepends in the front branch below.
  if (separator.getLength() <= 0) {
    if (data.getLength() <= 0) return 3;
    piece = data;
  } else if (position == 0) {
    // Position 0 gives old + separator + data. For example, old "ab", separator "\n" and data "c"
    // give "ab\nc".
    piece = separator + data;
  } else if (position == 1) {
    piece = data + separator;
  } else {
    return 2;
  }
  // The piece must be exactly separator length plus data length, with negatives counted as 0. For
  // example, 2 + 5 must give 7; a shorter join is reported as out of memory.
  if (piece.getLength() != std::max(separator.getLength(), 0) + std::max(data.getLength(), 0))
    return 4;  // joining the two ran out of memory

  // A file that does not exist, or is not readable, is written with the piece alone. With position
  // 0 the new file therefore starts with the separator.
  if (!exists(path)) return writeFile(path, piece) == 0 ? 0 : 4;

  if (position == 0) {
    // There is no O_APPEND; the descriptor is moved to the end with lseek before writing.
    Fd fd(open(path, O_WRONLY | O_CLOEXEC));
    if (!fd.ok()) return 5;
    if (lseek(fd.get(), 0, SEEK_END) < 0) return 6;
    const size_t size = static_cast<size_t>(piece.getLength());
    const size_t written = WriteAll(fd.get(), piece.getBytes(), size);
    // Nothing written gives 7 and a partial write gives 8; a failed close after a full write is
    // also 7.
    if (written == 0 && size > 0) return 7;
    if (written < size) return 8;
    if (!fd.CloseChecked()) return 7;
    return 0;
  }

  // Front insertion holds the whole old file in memory. For example, old "abc", data "x",
  // separator "\n" and position 1 give "x\nabc".
  ByteString old;
  if (readFile(path, old) != 0) return 9;
  ByteString whole = piece + old;
  // The length check rejects a short concatenation before the file is replaced.
  if (whole.getLength() != piece.getLength() + old.getLength()) return 10;
  return ReplaceAtomically(path, whole) ? 0 : 10;
}

int UFile::appendFile(const char* path, const char* data, const ByteString& separator,
                      int position) {
  // The text forms refuse null or empty data with code 1. The ByteString form instead accepts
  // empty data when a separator is present.
  if (data == nullptr || data[0] == '\0') return 1;
  return appendFile(path, ByteString(data), separator, position);
}

int UFile::appendFile(const char* path, const ByteString& data, const char* separator,
                      int position) {
  // A null separator becomes an empty ByteString, so only the data is added.
  return appendFile(path, data, separator ? ByteString(separator) : ByteString(), position);
}

int UFile::appendFile(const char* path, const char* data, const char* separator, int position) {
  if (data == nullptr || data[0] == '\0') return 1;
  // Delegates to the ByteString-data, text-separator overload, which converts the separator in
  // turn.
  return appendFile(path, ByteString(data), separator, position);
}

// The whole source is held in memory. An empty source is read as a cleared string and still
// creates or truncates the target.
int UFile::copyFile(const char* source, const char* target) {
  ByteString contents;
  if (readFile(source, contents) != 0) return 1;
  if (writeFile(target, contents) != 0) return 2;
  return 0;
}
