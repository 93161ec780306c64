// The crypto core's profile for one operation, as a file of its own: created
// new (mode 0600, never over an existing file or link) under a name nobody
// else uses, in the user's private profile folder, and deleted when the
// operation is over. So no other process can swap or read the profile that
// names a user's key, and two operations never share one.
#pragma once

#include <string>
#include <string_view>

class CCertItem;

namespace certui {

// A name that stays inside the folder it is joined to: no separator, drive
// or parent in it, and not "." or ".." itself.
bool IsBareFileName(std::string_view name);

// Writes `text` as the new file <ProfileFolder()>\<name><extension>:
// 0, or -1 when the name is not bare, the file exists already or it cannot
// be written whole (nothing left).
int WriteProfileFile(const std::string& name, const char* extension, const std::string& text);

class PrivateProfile {
 public:
  // The entry's profile of `kind` and `flags`; a null entry writes the option
  // profile of verifying (the checks only).
  PrivateProfile(const CCertItem* entry, int kind, int flags);
  ~PrivateProfile();
  PrivateProfile(const PrivateProfile&) = delete;
  PrivateProfile& operator=(const PrivateProfile&) = delete;

  bool ok() const { return !file_.empty(); }
  // The path the core receives: the folder and name, without extension.
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
  std::string file_;   // Windows path of the file written
};

}  // namespace certui
