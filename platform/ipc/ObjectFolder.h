// Where the named objects of one program family live on this machine:
// pipes (NamedPipe.h) and global mutexes (GlobalMutex.h) that Windows keeps
// in its object namespace. They are files in the user's own folder
//   $XDG_RUNTIME_DIR/<family>      or, without that variable,
//   <machine root>/<family>
// made 0700 on first use. A folder that is not a directory of this user
// closed to group and others (or is a symbolic link) is refused, so nobody
// else can plant a server or a lock for the family.
#pragma once

#include <string>
#include <string_view>

namespace ipc {

class ObjectFolder {
 public:
  // Opens (making it when missing) the family's folder. On failure the
  // object is not ok() and error() says why.
  explicit ObjectFolder(std::string_view family);
  ~ObjectFolder();
  ObjectFolder(const ObjectFolder&) = delete;
  ObjectFolder& operator=(const ObjectFolder&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // The open folder (O_PATH): names are resolved against it, never again
  // through its path.
  int fd() const { return fd_; }

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
};

// The file name that stands for an object name inside the folder. Names of
// up to 64 bytes stand as they are; a longer one becomes its first 47 bytes,
// "~" and 16 upper-case hex digits of its 64-bit FNV-1a hash, so that every
// socket address fits. Empty for a name that cannot be a file name (empty,
// "." or "..", or holding "/" or NUL).
std::string ObjectFileName(std::string_view object_name);

}  // namespace ipc
