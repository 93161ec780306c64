// Keeping the printer lists beside the control current: the three list
// files are fetched from the list server named by the page and installed
// together, and the version recorded in "Update.conf" only once all three are
// in place. The control does this itself, or the elevated server does it
// where the control's folder may only be written by an administrator.
#pragma once

#include <functional>
#include <string>

#include "HttpClient.h"

namespace webagent {

// The list files, in the order they are fetched.
extern const char* const kPrinterListFiles[3];
// The version counted as installed when "Update.conf" names none.
extern const char kDefaultListVersion[];

// Whether a downloaded file (a host path) opens and reads as a list; a
// download that does not is never installed.
using ListCheck = std::function<bool(const std::string& host_path)>;

enum class ListUpdateStatus {
  kOk,
  kBadFolder,       // the folder does not map to a host folder
  kDownloadFailed,  // a list could not be fetched whole with status 200
  kBadList,         // a fetched file is not a list
  kInstallFailed,   // the files could not take their names, or the version not be recorded
};

// How the lists are fetched: the agent name "WebAgent", and the authorities
// of the system's store, or those of the PEM file the setting
// HKEY_LOCAL_MACHINE\Software\NVL\WebAgent "ListServerCA" names (a path of
// the machine) for a list server with a certificate of its own.
http::Options ListDownloadOptions();

// Fetches `url` whole: 0 with *buffer a new block of the body and one zero
// byte after it (release with free) and *length the body's length, or -1
// (outputs untouched; the reason in *detail).
int HttpDownload(const std::string& url, unsigned char** buffer, int* length, const http::Options& options,
                 std::string* detail = nullptr);

// The version "Update.conf" in `folder` (a Windows path) records, or the
// default when the file or the key is absent.
std::string InstalledListVersion(const std::string& folder);

// Fetches the three lists from `base_url` + "/" + name into `folder`
// (a Windows path), installs them together and records `version`. On any
// failure the lists and the recorded version stay as they were. A process
// killed part-way leaves every list whole under its name (old or new) and
// the old version recorded until all three are new; what it left beside
// them is swept at the start of the next update.
ListUpdateStatus UpdateLists(const std::string& base_url, const std::string& version, const std::string& folder,
                             const ListCheck& check, const http::Options& options, std::string* detail = nullptr);

// Test seam: called with the name of each step UpdateLists reaches
// ("downloading <list>", "downloaded <list>", "kept <list>", "installed
// <list>", "recording", "recorded", "swept <list>"), so that a test can stop
// an update there (a child process that kills itself) and see what a crash
// at that point leaves. Null (the default) calls nothing.
using ListStepHook = void (*)(const char* step);
void SetListUpdateStepHook(ListStepHook hook);

}  // namespace webagent
