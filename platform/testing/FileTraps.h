// Traps for code that reads and writes files: a FIFO that shows whether a
// reader waited on it, and a file size limit that stands for a full disk.
// Test code only.
#pragma once

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// A FIFO at `path` for the life of the object. A reader that opens it and
// waits for a writer would hang the suite; instead, once `patience_ms` has
// passed, the watch opens the FIFO for writing and closes it again (the
// reader then sees an empty file) and records that it had to.
class BlockingFifo {
 public:
  explicit BlockingFifo(std::string path, int patience_ms = 3000);
  ~BlockingFifo();
  BlockingFifo(const BlockingFifo&) = delete;
  BlockingFifo& operator=(const BlockingFifo&) = delete;

  bool made() const { return made_; }
  // True when some reader was found waiting on the FIFO.
  bool reader_waited() const { return waited_; }

 private:
  void Watch(int patience_ms);

  std::string path_;
  bool made_ = false;
  std::atomic<bool> waited_{false};
  std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stop_ = false;
  std::thread watch_;
};

// What a bounded reader must refuse at once: a FIFO nobody writes to, and a
// link to /dev/zero, which never ends.
enum class ReadTrap { kFifo, kDevZeroLink };

// Plants a read trap at `path` for the life of the object and removes the
// name afterwards.
class PlantedReadTrap {
 public:
  PlantedReadTrap(const std::string& path, ReadTrap trap);
  ~PlantedReadTrap();
  PlantedReadTrap(const PlantedReadTrap&) = delete;
  PlantedReadTrap& operator=(const PlantedReadTrap&) = delete;

  bool planted() const { return planted_; }
  // True when some reader was found waiting on the FIFO.
  bool reader_waited() const { return fifo_ && fifo_->reader_waited(); }

 private:
  std::string path_;
  std::unique_ptr<BlockingFifo> fifo_;
  bool planted_ = false;
};

// Limits the size of the files this process (and the programs it starts)
// may write, as a full disk would; writes past it fail with EFBIG instead of
// raising SIGXFSZ, which is ignored meanwhile. Both are put back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace testing_support
