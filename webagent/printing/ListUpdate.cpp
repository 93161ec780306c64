#include "ListUpdate.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "HostFile.h"
#include "Registry.h"
#include "WinPath.h"
#include "platform/profile/PrivateProfile.h"

namespace webagent {

const char* const kPrinterListFiles[3] = {"PrinterList_98.dat", "PrinterList_XP.dat", "PrinterList1200_XP.dat"};
const char kDefaultListVersion[] = "20101022";

namespace {

constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";
constexpr char kCaValue[] = "ListServerCA";
constexpr char kUpdateFile[] = "Update.conf";
constexpr char kSection[] = "Update";
constexpr char kKey[] = "Version";
constexpr size_t kVersionCapacity = 261;
// Names the new and the replaced lists wear while the update is under way.
constexpr char kNewSuffix[] = ".download";
constexpr char kOldSuffix[] = ".previous";
// The largest list copied when the file system keeps no second name.
constexpr size_t kLargestList = size_t{256} << 20;

std::atomic<ListStepHook> g_step_hook{nullptr};

void Step(const char* what, const char* list = nullptr) {
  const ListStepHook hook = g_step_hook.load();
  if (!hook) return;
  hook(list ? (std::string(what) + " " + list).c_str() : what);
}

std::string Join(const std::string& folder, const char* name) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
  return folder + "\\" + name;
}

bool Exists(const std::string& host) {
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

ListUpdateStatus Fail(ListUpdateStatus status, std::string* detail, std::string text) {
  if (detail) *detail = std::move(text);
  return status;
}

struct Slot {
  const char* name;      // the list's file name
  std::string target;    // host path of the installed list
  std::string fresh;     // the download waiting to take its place
  std::string previous;  // a second name of the replaced list until all are in
  bool had_previous = false;
  bool installed = false;
};

// Keeps the list at `target` under a second name as well (a hard link, or a
// copy where the file system has none), so that it can be put back while
// its own name never goes missing.
bool KeepPrevious(const Slot& s) {
  if (link(s.target.c_str(), s.previous.c_str()) == 0) return true;
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) return false;
  std::string bytes;
  if (hostfile::ReadRegularFile(s.target, bytes, kLargestList) != hostfile::ReadStatus::kOk) return false;
  hostfile::WriteOptions write;
  write.mode = 0644;
  return hostfile::ReplaceFile(s.previous, bytes, write) == hostfile::WriteStatus::kOk;
}

// What an update killed part-way left: its downloads, the second names of
// the lists it replaced, and the temporaries of its writes, among them those
// of "Update.conf". A list whose name is missing while its second name
// survived (left by an update that moved the list aside) is put back first.
// The lists then in place are whole, of one version or, after a kill between
// the first and the last rename, of two; "Update.conf" still names the old
// version then, so the next update installs them all again.
void SweepLeftovers(const std::vector<Slot>& slots, const std::string& update_file) {
  for (const Slot& s : slots) {
    if (!Exists(s.target) && Exists(s.previous)) std::rename(s.previous.c_str(), s.target.c_str());
    std::remove(s.previous.c_str());
    std::remove(s.fresh.c_str());
    hostfile::RemoveLeftTemporaries(s.fresh);
    hostfile::RemoveLeftTemporaries(s.previous);
  }
  hostfile::RemoveLeftTemporaries(update_file);
}

// Puts every list back as it was before the update began. Each rename puts a
// whole list under its name in one step.
void RollBack(std::vector<Slot>& slots) {
  for (Slot& s : slots) {
    if (s.installed) {
      if (s.had_previous) std::rename(s.previous.c_str(), s.target.c_str());
      else std::remove(s.target.c_str());
    } else if (s.had_previous) {
      std::remove(s.previous.c_str());
    }
    std::remove(s.fresh.c_str());
  }
}

}  // namespace

http::Options ListDownloadOptions() {
  http::Options options;
  options.user_agent = "WebAgent";
  const auto ca = winpath::registry::GetString(winpath::Hive::kLocalMachine, kSettingsKey, kCaValue);
  if (ca && !ca->empty()) {
    // A setting that names no file of this machine trusts nothing rather
    // than falling back to the system's store.
    const std::string host = winpath::ToHost(*ca);
    options.ca_file = host.empty() ? *ca : host;
  }
  return options;
}

int HttpDownload(const std::string& url, unsigned char** buffer, int* length, const http::Options& options,
                 std::string* detail) {
  if (!buffer || !length) return -1;
  const http::Response r = http::Get(url, options);
  if (r.status != http::Status::kOk) {
    if (detail) *detail = url + ": " + r.error;
    return -1;
  }
  if (r.body.size() >= static_cast<size_t>(INT_MAX)) {
    if (detail) *detail = url + ": body too large";
    return -1;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(r.body.size() + 1));
  if (!block) {
    if (detail) *detail = url + ": no memory";
    return -1;
  }
  if (!r.body.empty()) std::memcpy(block, r.body.data(), r.body.size());
  block[r.body.size()] = 0;
  *buffer = block;
  *length = static_cast<int>(r.body.size());
  return 0;
}

std::string InstalledListVersion(const std::string& folder) {
  return profile::GetString(Join(folder, kUpdateFile), kSection, kKey, kDefaultListVersion, kVersionCapacity);
}

ListUpdateStatus UpdateLists(const std::string& base_url, const std::string& version, const std::string& folder,
                             const ListCheck& check, const http::Options& options, std::string* detail) {
  std::vector<Slot> slots;
  for (const char* name : kPrinterListFiles) {
    Slot s;
    s.name = name;
    s.target = winpath::ToHost(Join(folder, name));
    if (s.target.empty()) return Fail(ListUpdateStatus::kBadFolder, detail, folder);
    s.fresh = s.target + kNewSuffix;
    s.previous = s.target + kOldSuffix;
    slots.push_back(std::move(s));
  }
  const std::string update_file = Join(folder, kUpdateFile);
  SweepLeftovers(slots, winpath::ToHost(update_file));

  // Every list is fetched and checked before any is replaced, so that the
  // lists in place always come from one version.
  for (size_t i = 0; i < slots.size(); ++i) {
    const std::string url = base_url + "/" + kPrinterListFiles[i];
    unsigned char* body = nullptr;
    int length = 0;
    std::string why;
    if (HttpDownload(url, &body, &length, options, &why) != 0) {
      RollBack(slots);
      return Fail(ListUpdateStatus::kDownloadFailed, detail, why);
    }
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(body, std::free);
    const std::string_view bytes(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
    hostfile::WriteOptions write;
    write.mode = 0644;
    Step("downloading", slots[i].name);
    if (hostfile::ReplaceFile(slots[i].fresh, bytes, write) != hostfile::WriteStatus::kOk) {
      RollBack(slots);
      return Fail(ListUpdateStatus::kInstallFailed, detail, slots[i].fresh);
    }
    Step("downloaded", slots[i].name);
    if (!check || !check(slots[i].fresh)) {
      RollBack(slots);
      return Fail(ListUpdateStatus::kBadList, detail, url);
    }
  }

  // Each list takes its name in one rename over the old one, which keeps a
  // second name meanwhile: a kill at any point leaves every name holding a
  // whole list.
  for (Slot& s : slots) {
    s.had_previous = Exists(s.target);
    if (s.had_previous && !KeepPrevious(s)) {
      s.had_previous = false;
      RollBack(slots);
      return Fail(ListUpdateStatus::kInstallFailed, detail, s.target);
    }
    Step("kept", s.name);
    if (std::rename(s.fresh.c_str(), s.target.c_str()) != 0) {
      RollBack(slots);
      return Fail(ListUpdateStatus::kInstallFailed, detail, s.target);
    }
    s.installed = true;
    Step("installed", s.name);
  }
  // The version is recorded last, once every list is in.
  Step("recording");
  if (!profile::WriteString(update_file, kSection, kKey, version)) {
    RollBack(slots);
    return Fail(ListUpdateStatus::kInstallFailed, detail, kUpdateFile);
  }
  Step("recorded");
  for (Slot& s : slots) {
    if (s.had_previous) std::remove(s.previous.c_str());
    Step("swept", s.name);
  }
  return ListUpdateStatus::kOk;
}

void SetListUpdateStepHook(ListStepHook hook) { g_step_hook.store(hook); }

}  // namespace webagent
