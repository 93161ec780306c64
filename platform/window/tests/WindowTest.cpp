/*
 * Tests the window layer through its public calls. The windows and message queue are shared by
 * every test, and g_seen collects what Recorder is sent, so each test that inspects g_seen clears
 * it first and destroys the windows it makes. Procedures are swapped in with SetWindowLongPtrA,
 * and the tests then check delivery order, destruction order, handle reuse, the desktop window and
 * graphics token counting.
 */
#include "Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gdiplus.h"

namespace {

std::vector<std::string> g_seen;

LRESULT Recorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Records "<message>:<wParam>", and returns 7 so a test can see that SendMessageA passes the
  // procedure's result back.
  g_seen.push_back(std::to_string(msg) + ":" + std::to_string(wp));
  return 7;
}

TEST(Window, PostedMessagesArriveInOrderAndOnlyForLiveWindows) {
  g_seen.clear();
  HWND a = CreateWindowSimple(nullptr, 10, 10);
  HWND b = CreateWindowSimple(nullptr, 10, 10);
  SetWindowLongPtrA(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  SetWindowLongPtrA(b, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  PostMessageA(a, WM_USER, 1, 0);
  PostMessageA(b, WM_USER, 2, 0);
  PostMessageA(a, WM_USER, 3, 0);
  EXPECT_TRUE(g_seen.empty()) << "posting must not deliver";
  DestroyWindow(b);  // WM_DESTROY reaches b's procedure; its queued message is dropped
  // Only a's two messages remain; b's was removed from the queue when b was destroyed.
  EXPECT_EQ(PumpMessages(), 2);
  // "2:0" is WM_DESTROY reaching b during DestroyWindow, before the pump runs; 1024 is WM_USER.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"2:0", "1024:1", "1024:3"}));
  // A destroyed handle is refused by PostMessageA.
  EXPECT_FALSE(PostMessageA(b, WM_USER, 4, 0));
  DestroyWindow(a);
}

TEST(Window, ProcedureReplacementReturnsThePreviousOne) {
  HWND w = CreateWindowSimple(nullptr, 10, 10);
  LONG_PTR old = SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(DefWindowProcA));
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 7);
  // Handing back the value returned by the first replacement restores the default procedure.
  SetWindowLongPtrA(w, GWL_WNDPROC, old);
  SendMessageA(w, WM_USER, 0, 0);
  // One entry only: the earlier message went to Recorder, which writes nothing to the log.
  EXPECT_EQ(WindowLog(w), (std::vector<std::string>{"DefWindowProc 1024"}));
  // A new window's user data starts at 0, which is what the call returns as the previous value.
  EXPECT_EQ(SetWindowLongPtrA(w, GWL_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_USERDATA), 42);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
}

TEST(Window, ResizeSendsSize) {
  g_seen.clear();
  HWND w = CreateWindowSimple(nullptr, 100, 50);
  SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  ResizeWindow(w, 300, 200);
  RECT r;
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  // WM_SIZE is 5 and its wParam is 0; the size in lParam is checked through GetClientRect instead.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"5:0"}));
  DestroyWindow(w);
}

// Each window names itself in what it records, and tells whether its child
// is still alive when it hears WM_DESTROY.
std::vector<std::string> g_destroyed;
HWND g_child = nullptr;
LRESULT ParentProc(HWND, UINT msg, WPARAM, LPARAM) {
  // IsWindow on the child tells whether the child is still alive while the parent handles
  // WM_DESTROY.
  if (msg == WM_DESTROY) g_destroyed.push_back(std::string("parent, child alive: ") + (IsWindow(g_child) ? "yes" : "no"));
  return 0;
}
LRESULT ChildProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_DESTROY) g_destroyed.push_back("child");
  return 0;
}

TEST(Window, TheParentHearsItsDestructionBeforeItsChildren) {
  g_destroyed.clear();
  HWND parent = CreateWindowSimple(nullptr, 100, 50);
  g_child = CreateWindowSimple(parent, 10, 10);
  SetWindowLongPtrA(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
  SetWindowLongPtrA(g_child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ChildProc));
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"parent, child alive: yes", "child"}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(g_child));
  // A second destroy of the same handle gives 0 because the handle is no longer live.
  EXPECT_FALSE(DestroyWindow(parent));
}

// A handle lives on after its window: the next window may get it. What was
// posted to the old window must not reach the new one.
TEST(Window, AReusedHandleGetsNothingOfItsFormerWindow) {
  g_seen.clear();
  HWND old_window = CreateWindowSimple(nullptr, 10, 10);
  PostMessageA(old_window, WM_USER, 1, 0);
  DestroyWindow(old_window);
  HWND fresh = CreateWindowSimple(nullptr, 20, 20);
  // The freed handle sits on top of the recycle stack, so the next window made gets it back.
  ASSERT_EQ(fresh, old_window) << "the most recently freed handle comes back first";
  EXPECT_EQ(GetWindowLongPtrA(fresh, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcA));
  EXPECT_EQ(GetWindowLongPtrA(fresh, GWL_USERDATA), 0);
  SetWindowLongPtrA(fresh, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  // Nothing is delivered: the message posted to the old window was removed when that window was
  // destroyed.
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_TRUE(g_seen.empty());
  DestroyWindow(fresh);
}

TEST(Window, TheDesktopWindowIsOneAndStays) {
  HWND desktop = GetDesktopWindow();
  ASSERT_TRUE(IsWindow(desktop));
  EXPECT_EQ(GetDesktopWindow(), desktop);
  // The desktop window refuses to be destroyed and stays valid.
  EXPECT_FALSE(DestroyWindow(desktop));
  EXPECT_TRUE(IsWindow(desktop));
}

TEST(Gdiplus, TokensAreCountedUntilShutdown) {
  uintptr_t t = 0;
  Gdiplus::GdiplusStartupInput in;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&t, &in, nullptr), Gdiplus::Ok);
  // Tokens start at 1, so a successful start-up never yields 0.
  EXPECT_NE(t, 0u);
  EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 1);
  Gdiplus::GdiplusShutdown(t);
  EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 0);
}

}  // namespace
