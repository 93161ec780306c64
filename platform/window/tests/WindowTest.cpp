#include "Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gdiplus.h"

namespace {

std::vector<std::string> g_seen;

LRESULT Recorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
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
  EXPECT_EQ(PumpMessages(), 2);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"2:0", "1024:1", "1024:3"}));
  EXPECT_FALSE(PostMessageA(b, WM_USER, 4, 0));
  DestroyWindow(a);
}

TEST(Window, ProcedureReplacementReturnsThePreviousOne) {
  HWND w = CreateWindowSimple(nullptr, 10, 10);
  LONG_PTR old = SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(DefWindowProcA));
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 7);
  SetWindowLongPtrA(w, GWL_WNDPROC, old);
  SendMessageA(w, WM_USER, 0, 0);
  EXPECT_EQ(WindowLog(w), (std::vector<std::string>{"DefWindowProc 1024"}));
  EXPECT_EQ(SetWindowLongPtrA(w, GWL_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_USERDATA), 42);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
}

TEST(Window, ChildrenAreDestroyedFirstAndResizeSendsSize) {
  g_seen.clear();
  HWND parent = CreateWindowSimple(nullptr, 100, 50);
  HWND child = CreateWindowSimple(parent, 10, 10);
  SetWindowLongPtrA(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  ResizeWindow(parent, 300, 200);
  RECT r;
  ASSERT_TRUE(GetClientRect(parent, &r));
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"5:0", "2:0"}));
}

TEST(Window, TheDesktopWindowIsOneAndStays) {
  HWND desktop = GetDesktopWindow();
  ASSERT_TRUE(IsWindow(desktop));
  EXPECT_EQ(GetDesktopWindow(), desktop);
  EXPECT_FALSE(DestroyWindow(desktop));
  EXPECT_TRUE(IsWindow(desktop));
}

TEST(Gdiplus, TokensAreCountedUntilShutdown) {
  uintptr_t t = 0;
  Gdiplus::GdiplusStartupInput in;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&t, &in, nullptr), Gdiplus::Ok);
  EXPECT_NE(t, 0u);
  EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 1);
  Gdiplus::GdiplusShutdown(t);
  EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 0);
}

}  // namespace
