/*
 * Checks that RunModal takes its answer from an installed DialogRequest handler first, then from
 * the BUNDLE_DIALOG_ANSWER environment variable read as a button id, and otherwise from the
 * request's default button; an answer naming a button the request lacks also falls back to that
 * default.
 */
#include "Dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Cancel is the default button, so every fallback case expects button 2.
dialog::DialogRequest OkCancel() {
  dialog::DialogRequest r;
  r.caption = "Question";
  r.buttons = {{dialog::kIdOk, "OK"}, {dialog::kIdCancel, "Cancel"}};
  r.default_button = dialog::kIdCancel;
  return r;
}

// Who answers a dialog: the handler, else the environment, else the default
// button; an answer naming a button the dialog lacks is the default.
TEST(Dialog, AnswerComesFromHandlerThenEnvironmentThenDefault) {
  struct Case {
    const char* name;
    std::optional<int> handler_answer;
    const char* env;
    int expected;
  };
  const Case cases[] = {
      {"handler OK", dialog::kIdOk, nullptr, dialog::kIdOk},
      {"handler beats environment", dialog::kIdCancel, "1", dialog::kIdCancel},
      {"handler names a missing button", dialog::kIdYes, nullptr, dialog::kIdCancel},
      {"environment OK", std::nullopt, "1", dialog::kIdOk},
      {"environment not a number", std::nullopt, "yes", dialog::kIdCancel},
      {"environment missing button", std::nullopt, "7", dialog::kIdCancel},
      {"nobody: default button", std::nullopt, nullptr, dialog::kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable is set or cleared in each case, because a value left from an earlier case would
    // otherwise answer this one.
    if (c.env)
      setenv("BUNDLE_DIALOG_ANSWER", c.env, 1);
    else
      unsetenv("BUNDLE_DIALOG_ANSWER");
    int seen = 0;
    std::optional<dialog::ScopedDialogHandler> scoped;
    if (c.handler_answer)
      scoped.emplace([&](const dialog::DialogRequest& r) {
        ++seen;
        EXPECT_EQ(r.caption, "Question");
        return *c.handler_answer;
      });
    EXPECT_EQ(dialog::RunModal(OkCancel()), c.expected);
    // An installed handler is asked exactly once; with none installed, seen stays zero.
    EXPECT_EQ(seen, c.handler_answer ? 1 : 0);
  }
  unsetenv("BUNDLE_DIALOG_ANSWER");
}

}  // namespace
