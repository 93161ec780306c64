// Whole files of this host read and written on behalf of a page, a profile
// or a setting that named them. Every component goes through here for such
// files, so that none of them can be held up, tricked into writing through a
// link, or told that a write went well when it did not.
//
// Reading (ReadRegularFile): regular files only, and at most `limit` bytes.
// The file is opened without blocking, so a FIFO with no writer or a device
// under the name is refused at once instead of holding the caller up; a
// folder, /dev/zero and the like are refused too. A file that grows past the
// limit while it is read is refused rather than cut. Links are followed:
// reading through a person's own link harms nobody.
//
// Replacing (ReplaceFile): the bytes go to a new file beside the target
// (mode 0600 unless asked otherwise; nameless where the file system allows,
// so a writer killed part-way leaves nothing), which is written, flushed to
// the disk and closed, every step checked, and only then given a temporary
// name and renamed over the name. A writer holds a lock on its temporary
// until it is in place; temporaries whose lock is free were left by a killed
// writer and are removed by the next writer of the name. A link planted at the name is replaced, never followed; a
// failure (a full disk among others) leaves the old file whole and removes
// the new one. A folder, or an existing file that its owner may not write
// (Windows' read-only file), is refused and left alone.
//
// Appending (AppendToFile), for logs: the bytes are added to the end of the
// regular file at the name, which is created (0600) when missing; a link
// planted at the name is first replaced by an empty file. Every byte and the
// close are checked; a failed append (a full disk) is taken back, so the
// file keeps its old length, and a file this call created goes again.
//
// Paths here are host paths; Windows paths are mapped by the caller through
// WinPath.h first.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostfile {

// Owns a file descriptor and closes it when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and says whether the close went well: the close is the last
  // place a delayed write error shows.
  bool CloseChecked();

 private:
  int fd_;
};

enum class ReadStatus {
  kOk,
  kNotFound,     // no such file (or a folder on the way is missing)
  kNoAccess,     // the file may not be read
  kNotRegular,   // a folder, FIFO, socket or device
  kTooLarge,     // more than the limit
  kNoMemory,     // no room for the bytes
  kOpenFailed,   // any other refusal of the open
  kReadFailed,   // reading failed part-way
};

constexpr size_t kDefaultReadLimit = size_t{256} << 20;

// The whole file into `out` (left alone unless kOk).
ReadStatus ReadRegularFile(const std::string& path, std::string& out, size_t limit = kDefaultReadLimit);
ReadStatus ReadRegularFile(const std::string& path, std::vector<uint8_t>& out,
                           size_t limit = kDefaultReadLimit);

// The two steps of ReadRegularFile, for a caller that keeps the file open
// (to know later whether the name still holds the file it read): the
// descriptor (close-on-exec, blocking again once it is known to be a regular
// file), or -1 with `status` saying why.
int OpenRegularFile(const std::string& path, ReadStatus* status);
ReadStatus ReadOpenFile(int fd, std::string& out, size_t limit = kDefaultReadLimit);

enum class WriteStatus {
  kOk,
  kRefused,        // a folder, a read-only file, or no file name
  kCreateFailed,   // the new file could not be made beside the target
  kWriteFailed,    // writing, flushing or closing failed
  kNoSpace,        // the disk (or the process's file size limit) is full
  kReplaceFailed,  // the new file could not take the name
};

struct WriteOptions {
  mode_t mode = 0600;       // permission bits of the new file
  bool keep_mode = false;   // an existing regular file keeps its own bits
};

WriteStatus ReplaceFile(const std::string& path, std::string_view bytes, const WriteOptions& options = {});

WriteStatus AppendToFile(const std::string& path, std::string_view bytes);

// Removes the temporaries that writers of `path` killed part-way left beside
// it (a live writer's temporary stays), as the next ReplaceFile of the name
// would: for a caller that sweeps a name it may not write again soon.
void RemoveLeftTemporaries(const std::string& path);

// Test seam: called with the name of each step ReplaceFile reaches
// ("created", "written", "flushed", "named", "renamed"), so that a test can
// stop a writer there (a child process that kills itself) and see what a
// crash at that point leaves. Null (the default) calls nothing.
using StepHook = void (*)(const char* step);
void SetReplaceStepHook(StepHook hook);

// A short English text for a status, for messages.
const char* Describe(ReadStatus status);
const char* Describe(WriteStatus status);

}  // namespace hostfile
