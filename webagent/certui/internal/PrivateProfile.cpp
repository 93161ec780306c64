/*
 * Writes the crypto core's profile for a single operation as a new file under a fresh name in the
 * profile folder, and deletes it when the PrivateProfile is destroyed. WriteProfileFile does the
 * checked creation and the full write. The constructor records its paths only after that write
 * succeeds, so ok() and the destructor act only on a file this object created.
 */
#include "internal/PrivateProfile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "CCertItem.h"
#include "WinPath.h"

namespace certui {

bool IsBareFileName(std::string_view name) {
  // Backslash, slash and colon are all refused, so no folder or drive can be joined in through the
  // name.
  return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos && name != "." && name != "..";
}

int WriteProfileFile(const std::string& name, const char* extension, const std::string& text) {
  if (!IsBareFileName(name)) return -1;
  const std::string folder = ProfileFolder();
  if (folder.empty()) return -1;
  const std::string host = winpath::ToHost(folder + "\\" + name + extension);
  if (host.empty()) return -1;
  // O_CREAT with O_EXCL fails on any existing name, and O_NOFOLLOW refuses a symbolic link in the
  // last component.
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried. Any other error, or a write of zero bytes, leaves done
    // short, and the check below fails the whole call.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = close(fd) == 0;
  if (done != text.size() || !closed) {
    // A half-written profile must not be read by anyone.
    unlink(host.c_str());
    return -1;
  }
  return 0;
}

namespace {

// "_qxweb-<process>-<count>-<random>": unique on the machine and not to be
// guessed ahead of time.
std::string FreshName() {
  static std::atomic<unsigned> count{0};
  uint32_t random = 0;
  // If getrandom fails or returns short, the random part is 0 and uniqueness rests on the process
  // id and the counter alone.
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) random = 0;
  char name[64];
  std::snprintf(name, sizeof name, "_qxweb-%ld-%u-%08x", static_cast<long>(getpid()), count.fetch_add(1), random);
  return name;
}

}  // namespace

PrivateProfile::PrivateProfile(const CCertItem* entry, int kind, int flags) {
  // A null entry always takes .spf and hands ProfileText kind -1. With an entry, the two signing
  // kinds take .spf and every other kind takes .epf.
  const bool signing = !entry || kind == kProfileSign || kind == kProfileSignAndEnvelop;
  const char* extension = signing ? ".spf" : ".epf";
  const std::string name = FreshName();
  if (WriteProfileFile(name, extension, ProfileText(entry, entry ? kind : -1, flags)) != 0) return;
  // Reached only after a whole write, so a failed constructor leaves path_ and file_ empty.
  path_ = ProfileFolder() + "\\" + name;
  file_ = path_ + extension;
}

PrivateProfile::~PrivateProfile() {
  // Deletes the file with its extension. path() never includes the extension.
  if (!file_.empty()) winpath::RemoveFile(file_);
}

}  // namespace certui
