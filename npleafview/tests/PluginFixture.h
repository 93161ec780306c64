// A browser host plus the engine's call trace, for the instance and
// scripting-object tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserHost.h"
#include "TestSupport.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    trace_ = dir_ + "/engine.trace";
    setenv("LEAFVIEW_TRACE", trace_.c_str(), 1);
    unsetenv("LEAFVIEW_REFUSE_ALLOC");
    host_ = std::make_unique<browser_host::BrowserHost>();
  }
  void TearDown() override {
    host_.reset();
    unsetenv("LEAFVIEW_TRACE");
    unsetenv("LEAFVIEW_REFUSE_ALLOC");
  }

  // The engine calls since the last look, one "Function|arg|..." each.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    std::ifstream f(trace_);
    for (std::string line; std::getline(f, line);) out.push_back(line);
    f.close();
    std::ofstream(trace_, std::ios::trunc);
    return out;
  }
  // Only the calls of one engine function.
  std::vector<std::string> Calls(const std::string& function) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
      if (c == function || c.rfind(function + "|", 0) == 0) out.push_back(c);
    return out;
  }

  void Done(browser_host::Instance& i) {
    if (i.script) host_->Release(i.script);
    host_->Destroy(i);
    if (i.window) DestroyWindow(i.window);
  }

  std::string dir_, trace_;
  std::unique_ptr<browser_host::BrowserHost> host_;
};
