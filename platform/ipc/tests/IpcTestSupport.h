// Test helpers: a runtime folder of the tests' own for the named objects.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ipc_test {

// A fresh 0700 folder under /tmp, short enough for a socket address.
inline std::string ShortTempDir() {
  char pattern[] = "/tmp/ipcXXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "";
}

// Points XDG_RUNTIME_DIR at `path` (made 0700) while the object lives; a
// folder under /tmp is removed afterwards.
class RuntimeDir {
 public:
  explicit RuntimeDir(std::string path) : path_(std::move(path)) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    std::filesystem::create_directories(path_);
    chmod(path_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~RuntimeDir() {
    if (previous_) setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    if (path_.rfind("/tmp/", 0) == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  RuntimeDir(const RuntimeDir&) = delete;
  RuntimeDir& operator=(const RuntimeDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace ipc_test
