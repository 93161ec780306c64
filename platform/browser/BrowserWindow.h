// Browser windows that programs open on a web page (the automation object
// of the desktop's browser, or the shell's "open" of an address).
//
// Every request is recorded, in order, for the host and its tests to see
// (OpenedWindows). A real browser is started only when the user's setting
// HKEY_CURRENT_USER "Software\NVL\Browser" "Program" names one: a host path
// of a program, run directly (no shell) with the address as its one
// argument; without it nothing is started. Only http: and https: addresses
// are taken; any other, or one holding control characters, is refused and
// not recorded.
#pragma once

#include <string>
#include <vector>

namespace browser {

// The frame an overlapped window without a menu adds around its client
// area, in pixels (what AdjustWindowRect gives for an empty client area).
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 38;

struct WindowRequest {
  std::string url;
  // The window's outer rectangle; 0 x 0 lets the browser choose.
  int left = 0, top = 0, width = 0, height = 0;
  bool resizable = true;
  bool tool_bar = true;
  bool status_bar = true;
  bool address_bar = true;
  bool menu_bar = true;
  bool top_most = false;
  bool new_window = true;
  std::string target_frame;
};

enum class OpenResult {
  kRecorded,      // recorded; no browser is configured
  kStarted,       // recorded, and the configured browser was started
  kStartFailed,   // recorded, but the configured browser did not start
  kRefused,       // not an http: or https: address; nothing done
};

// The window of `request`.
OpenResult OpenWindow(const WindowRequest& request);
// The address in an ordinary browser window (the shell's "open").
OpenResult OpenAddress(const std::string& url);

// Whether `url` is an address a window may be opened on.
bool IsWebAddress(const std::string& url);

// What was opened since the process started (or the last Forget), oldest
// first; the last 100 are kept.
std::vector<WindowRequest> OpenedWindows();
void ForgetOpenedWindows();

}  // namespace browser
