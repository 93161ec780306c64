/*
 * Sets traps for file code in tests, each a scope object whose constructor plants it and whose
 * destructor removes it. BlockingFifo's watch thread shares stop_ with the destructor under
 * mutex_. PlantedReadTrap owns either such a FIFO or a symlink to /dev/zero. FileSizeLimit lowers
 * RLIMIT_FSIZE and ignores SIGXFSZ, then restores both.
 */
#include "FileTraps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace testing_support {

BlockingFifo::BlockingFifo(std::string path, int patience_ms) : path_(std::move(path)) {
  // mkfifo fails when the name already exists, so made_ stays false and no watch thread starts.
  made_ = mkfifo(path_.c_str(), 0600) == 0;
  if (made_) watch_ = std::thread([this, patience_ms] { Watch(patience_ms); });
}

BlockingFifo::~BlockingFifo() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stop_cv_.notify_all();
  if (watch_.joinable()) watch_.join();
}

PlantedReadTrap::PlantedReadTrap(const std::string& path, ReadTrap trap) : path_(path) {
  if (trap == ReadTrap::kFifo) {
    fifo_ = std::make_unique<BlockingFifo>(path);
    planted_ = fifo_->made();
  } else {
    planted_ = symlink("/dev/zero", path.c_str()) == 0;
  }
}

PlantedReadTrap::~PlantedReadTrap() {
  // Joining the watch thread first keeps it from opening the path once the name is unlinked.
  fifo_.reset();
  if (planted_) unlink(path_.c_str());
}

void BlockingFifo::Watch(int patience_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stop_cv_.wait_for(lock, std::chrono::milliseconds(patience_ms), [this] { return stop_; })) return;
  // Past the patience: free whoever waits, as often as needed, until told to
  // stop. A non-blocking open for writing succeeds only when a reader is
  // there.
  while (!stop_cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) {
    const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      waited_ = true;
      close(fd);
    }
  }
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  getrlimit(RLIMIT_FSIZE, &previous_);
  previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = previous_;
  // Only the soft limit changes; the hard limit stays as previous_ had it.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previous_handler_);
}

}  // namespace testing_support
