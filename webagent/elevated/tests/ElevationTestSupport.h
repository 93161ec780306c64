// A machine for the flows that change printers or install lists: its own
// root (shared with the elevated server program through BUNDLE_WINROOT), the
// Windows version that decides whether the module uses the elevated server,
// the site's list key, and the elevated server registered or not.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "PageDriver.h"
#include "Registry.h"
#include "TestSupport.h"
#include "CWebAgentApp.h"
#include "WinPath.h"

namespace elevation_test {

constexpr char kSiteKeyHex[] = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";
constexpr char kVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kControlFolder[] = "C:\\Program Files\\NVL\\WebAgent";

enum class Path { kDirect, kElevated };

inline const char* Name(Path p) { return p == Path::kDirect ? "direct (XP)" : "elevated (Windows 7)"; }

class Machine {
 public:
  // "5.1" (XP) makes the module change printers itself, "6.1" (7) through
  // the elevated server; `register_server` installs the server's class.
  Machine(const std::string& name, Path path, bool register_server = true) : root_(name) {
    namespace reg = winpath::registry;
    using winpath::Hive;
    EXPECT_TRUE(reg::CreateKey(Hive::kLocalMachine, kSettingsKey));
    EXPECT_TRUE(reg::SetValue(Hive::kLocalMachine, kSettingsKey, "ListKey",
                              {winpath::kRegBinary, testing_support::FromHex(kSiteKeyHex)}));
    EXPECT_TRUE(reg::CreateKey(Hive::kLocalMachine, kVersionKey));
    EXPECT_TRUE(reg::SetString(Hive::kLocalMachine, kVersionKey, "CurrentVersion",
                               path == Path::kDirect ? "5.1" : "6.1"));
    if (register_server) RegisterServer();
    std::filesystem::create_directories(Host(kControlFolder));
    TheApp().ExitInstance();
    TheApp().InitInstance();
    EXPECT_EQ(TheApp().use_elevation(), path == Path::kElevated ? 1 : 0);
  }
  ~Machine() {
    // Releases the module's server: the server program ends with its last
    // object.
    TheApp().ExitInstance();
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The server program registers itself, as its installer runs it.
  static void RegisterServer() {
    testing_support::Shell("BUNDLE_WINROOT=" + testing_support::ShellQuote(winpath::Root()) + " " +
                           testing_support::ShellQuote(testing_support::BinDir() + "/ElevatedServer") +
                           " -RegServer");
  }

  static std::string Host(const std::string& windows_path) { return winpath::ToHost(windows_path); }
  static std::string InFolder(const std::string& name) { return Host(std::string(kControlFolder) + "\\" + name); }

  // A list written as UTF-8, sealed without our code under the site key.
  static std::string Sealed(const std::string& xml_utf8) {
    return oracles::IndependentEnvelope(testing_support::Cp949(xml_utf8), kSiteKeyHex);
  }

  const std::string& dir() const { return root_.dir(); }

 private:
  page::ScopedRoot root_;
};

}  // namespace elevation_test
