// A global mutex ("Global\<name>" or "Local\<name>") as a lock on the file
// ObjectFileName(<name> + ".lock") in the family's ObjectFolder. The lock is
// held while the object lives, and the system drops it when the process
// ends, as Windows hands an abandoned mutex to the next waiter.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace ipc {

class GlobalMutex {
 public:
  enum class Outcome {
    kAcquired,
    kHeldElsewhere,   // another process held it for the whole wait
    kFailed,          // the folder or the lock file cannot be used; see error
  };

  // Waits at most `timeout` for the mutex.
  static std::unique_ptr<GlobalMutex> Acquire(std::string_view family, std::string_view mutex_name,
                                              std::chrono::milliseconds timeout, Outcome& outcome,
                                              std::string& error);
  ~GlobalMutex();
  GlobalMutex(const GlobalMutex&) = delete;
  GlobalMutex& operator=(const GlobalMutex&) = delete;

 private:
  explicit GlobalMutex(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace ipc
