/*
 * Checks that RunFileDialog returns at once, with either a chosen path or a cancel. The answer
 * comes from an installed handler, or else from BUNDLE_FILE_DIALOG_ANSWER. The test runs on a
 * scratch machine whose C: drive holds only present.txt.
 */
#include "FileDialog.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WinPath.h"

namespace {

using winpath::FileDialogRequest;

TEST(FileDialog, AnswersOrCancelsWithoutWaiting) {
  winpath::Machine m;
  m.root = testing_support::ScratchDir("dialog");
  winpath::ScopedMachine scoped(m);
  std::filesystem::create_directories(m.root + "/c");
  testing_support::WriteFile(m.root + "/c/present.txt", "x");
  const std::string present = "C:\\present.txt";
  const std::string missing = "C:\\missing.txt";
  // Clears any answer left in the environment, so that cases without env see none.
  unsetenv("BUNDLE_FILE_DIALOG_ANSWER");

  FileDialogRequest open{false, "All Files(*.*)|*.*||", "", true, false};
  FileDialogRequest save{true, "All Files(*.*)|*.*||", "", false, true};
  struct Case {
    const char* name;
    const FileDialogRequest* request;
    std::optional<std::string> handler_answer;   // nothing: the user cancels
    bool install_handler;
    const char* env;
    std::optional<std::string> result;
  };
  // An installed handler decides even when it cancels, and the environment is read only when no
  // handler is installed. An open of a file absent from C: comes back as a cancel, and so does an
  // empty answer. A save may name a file that does not exist yet.
  const Case cases[] = {
      {"nobody answers", &open, std::nullopt, false, nullptr, std::nullopt},
      {"handler cancels", &open, std::nullopt, true, nullptr, std::nullopt},
      {"handler picks a file", &open, present, true, nullptr, present},
      {"open of a missing file", &open, missing, true, nullptr, std::nullopt},
      {"save to a new file", &save, missing, true, nullptr, missing},
      {"handler answers empty", &save, std::string(), true, nullptr, std::nullopt},
      {"environment answers", &save, std::nullopt, false, "D:\\y.bin", std::string("D:\\y.bin")},
      {"handler wins over environment", &save, std::nullopt, true, "D:\\y.bin", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.env) setenv("BUNDLE_FILE_DIALOG_ANSWER", c.env, 1);
    bool asked = false;
    bool was_save = false;
    {
      // Scoping the handler to this block removes it before the next case.
      winpath::ScopedFileDialogHandler handler(
          c.install_handler ? winpath::FileDialogHandler([&](const FileDialogRequest& r) {
            asked = true;
            was_save = r.save;
            return c.handler_answer;
          })
                            : winpath::FileDialogHandler());
      EXPECT_EQ(winpath::RunFileDialog(*c.request), c.result);
    }
    // Unset after each case so that a later case does not inherit D:\y.bin.
    unsetenv("BUNDLE_FILE_DIALOG_ANSWER");
    // The handler is asked exactly when it is installed, and it receives the request's own save
    // flag.
    EXPECT_EQ(asked, c.install_handler);
    if (asked) {
      EXPECT_EQ(was_save, c.request->save);
    }
  }
  // The scoped handlers are gone again: nobody answers.
  EXPECT_EQ(winpath::RunFileDialog(save), std::nullopt);
}

}  // namespace
