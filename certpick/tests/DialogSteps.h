// Test code only: answers the dialogs of a run in turn. Each step names the
// dialog it expects (template id; 0 a message box), may do something first
// (insert a card...), and answers an action, or one chosen from what the
// dialog shows. Every snapshot is kept; past the last step the dialog is
// passed on (cancelled).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Dialog.h"

namespace certpick_test {

struct Step {
  int template_id;
  dialog::Action action;
  std::function<void()> before = {};
  std::function<dialog::Action(const dialog::Snapshot&)> decide = {};
};

struct Steps {
  explicit Steps(std::vector<Step> s) : steps(std::move(s)) {}
  std::vector<Step> steps;
  std::vector<dialog::Snapshot> seen;
  size_t next = 0;
  dialog::Action operator()(const dialog::Snapshot& s) {
    seen.push_back(s);
    if (next >= steps.size()) return dialog::Action::None();
    const Step& step = steps[next++];
    EXPECT_EQ(s.template_id, step.template_id) << "step " << next << "\n" << dialog::Describe(s);
    if (step.before) step.before();
    return step.decide ? step.decide(s) : step.action;
  }
};

}  // namespace certpick_test
