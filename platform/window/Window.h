// A small window-and-message layer standing in for the desktop's windows:
// window handles with a replaceable window procedure and user data, sent and
// posted messages (posted ones are delivered in order by PumpMessages), focus,
// client size and the few painting calls the bundle makes. Painting is
// recorded per window so that tests can read what was drawn.
//
// It is one shared library so that every component in a process (a plug-in
// and the engine it hosts) sees the same windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct WindowObject* HWND;
typedef struct PaintContext* HDC;
typedef void* HBRUSH;
typedef void* HGDIOBJ;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t LONG_PTR;
typedef int BOOL;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
  long left, top, right, bottom;
};

struct PAINTSTRUCT {
  HDC hdc;
  RECT rcPaint;
};

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_USERDATA = -21;

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_USER = 0x0400;

constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;

constexpr int BLACK_BRUSH = 4;

inline unsigned LOWORD(uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
inline unsigned HIWORD(uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(unsigned lo, unsigned hi) { return static_cast<LPARAM>((hi & 0xFFFF) << 16 | (lo & 0xFFFF)); }

// Creates a window of the given client size, a child of `parent` when that is
// not null. Its procedure starts as DefWindowProcA. The handles of destroyed
// windows are handed out again, the most recently destroyed first.
BUNDLE_EXPORT HWND CreateWindowSimple(HWND parent, int width, int height);
// Sends WM_DESTROY to the window's procedure, then destroys its children the
// same way (they are still alive while the window handles its message), drops
// the messages posted to it and invalidates the handle. A handle that is not
// a live window gives 0.
BUNDLE_EXPORT BOOL DestroyWindow(HWND window);
BUNDLE_EXPORT BOOL IsWindow(HWND window);
// The window that stands for the desktop: made on first use, never destroyed.
BUNDLE_EXPORT HWND GetDesktopWindow();

BUNDLE_EXPORT LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
BUNDLE_EXPORT LONG_PTR GetWindowLongPtrA(HWND window, int index);

// Runs the window's current procedure at once.
BUNDLE_EXPORT LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window; PumpMessages delivers the queue in order
// and returns how many it delivered (messages for windows gone are dropped).
BUNDLE_EXPORT BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BUNDLE_EXPORT int PumpMessages();

// The default processing: records the message in the window's log.
BUNDLE_EXPORT LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BUNDLE_EXPORT HWND SetFocus(HWND window);
BUNDLE_EXPORT HWND GetFocus();
BUNDLE_EXPORT BOOL GetClientRect(HWND window, RECT* rect);
// Changes the client size and sends WM_SIZE with the new size.
BUNDLE_EXPORT BOOL ResizeWindow(HWND window, int width, int height);

BUNDLE_EXPORT HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BUNDLE_EXPORT BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BUNDLE_EXPORT int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format);
BUNDLE_EXPORT int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BUNDLE_EXPORT HGDIOBJ GetStockObject(int object);

// What happened to a window, one line per event, for tests and diagnostics:
// "DefWindowProc <message>", "DrawText <flags> <text>", "FrameRect <brush>".
BUNDLE_EXPORT std::vector<std::string> WindowLog(HWND window);
BUNDLE_EXPORT void ClearWindowLog(HWND window);
