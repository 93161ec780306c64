// Loading the outside libraries the picker calls (the crypto core, the card
// reader, the phone library) by absolute path only: the dynamic loader's
// search order never chooses the code we run.
#pragma once

#include <string>
#include <vector>

namespace certpick {

// What closing a loaded library does: unmap its code, or keep it mapped
// for the rest of the process (for a library whose state, such as an
// OpenSSL library context held in a static, must not lose its code and
// data while anything may still reach it).
enum class OnClose { kUnmap, kKeepMapped };

// `file` from the first of `host_folders` that has it (folders that are not
// absolute host paths are passed over): the handle, or null. Each failure
// is reported as a debug text.
void* LoadLibraryFrom(const std::vector<std::string>& host_folders, const char* file,
                      std::string* loaded_from = nullptr, OnClose on_close = OnClose::kUnmap);

// The picker's own folder, then its install folder (host paths).
std::vector<std::string> PickerLibraryFolders();

// A function of a loaded library by name, typed as `fn`; null when missing.
void* FindSymbol(void* library, const char* name);
template <typename Fn>
void Resolve(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(FindSymbol(library, name));
}

}  // namespace certpick
