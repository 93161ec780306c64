// The open and save file dialogs. There is no desktop to show them on, so a
// program or a test answers them: a handler installed here, else the
// environment variable BUNDLE_FILE_DIALOG_ANSWER (one path for every dialog),
// else the dialog counts as cancelled. Nothing here ever waits for a person.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace winpath {

struct FileDialogRequest {
  bool save = false;              // false: open dialog
  std::string filter;             // as the class library takes it: "All Files(*.*)|*.*||"
  std::string default_name;
  bool file_must_exist = false;   // open: refuse names of missing files
  bool prompt_overwrite = false;  // save: the user was asked and agreed
};

// A handler returns the chosen path, a Windows path of the machine as the
// person picked it in the dialog, or nothing for Cancel.
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;

// Installs the handler for the whole process; an empty one removes it.
void SetFileDialogHandler(FileDialogHandler handler);

// Runs a dialog: the answer, or nothing when cancelled. An open dialog whose
// request says the file must exist treats an answer naming a missing file as
// a cancel, as the real dialog never returns one.
std::optional<std::string> RunFileDialog(const FileDialogRequest& request);

// Installs a handler for the lifetime of the object, then restores the one
// before (tests).
class ScopedFileDialogHandler {
 public:
  explicit ScopedFileDialogHandler(FileDialogHandler handler);
  ~ScopedFileDialogHandler();
  ScopedFileDialogHandler(const ScopedFileDialogHandler&) = delete;
  ScopedFileDialogHandler& operator=(const ScopedFileDialogHandler&) = delete;

 private:
  FileDialogHandler previous_;
};

}  // namespace winpath
