/*
 * Emulates desktop windows inside one process with a single lazily made Desktop: a map from handle
 * to live WindowObject, a stack of freed objects whose addresses are handed out again as handles,
 * a queue of posted messages, the focus and the graphics start-up tokens. Each call first resolves
 * its handle with Find, so a handle that is not in the map does nothing and returns 0 or null.
 * Sent messages call the window procedure at once; posted ones wait in the queue until
 * PumpMessages. Painting and DefWindowProcA only append text lines to the window's log.
 */
#include "Window.h"

#include <deque>
#include <map>
#include <memory>
#include <set>

#include "Gdiplus.h"

struct WindowObject {
  HWND parent = nullptr;
  // Set before WM_DESTROY is sent, so a DestroyWindow call on the same window from inside its own
  // handling returns 1 without sending the message again.
  bool destroying = false;  // its WM_DESTROY has been sent
  WNDPROC proc = DefWindowProcA;
  LONG_PTR user_data = 0;
  RECT client{0, 0, 0, 0};
  std::vector<std::string> log;
};

struct PaintContext {
  // The only link from a device context back to its window; DrawTextA and FrameRect fail once that
  // window is gone.
  HWND window;
};

namespace {

struct Posted {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// All state lives on the caller's thread, as on the desktop.
struct Desktop {
  std::map<HWND, std::unique_ptr<WindowObject>> windows;
  // Handles of destroyed windows, the most recent last: the desktop hands
  // them out again, so a caller that keeps a dead handle soon holds someone
  // else's window, as it would on the desktop.
  std::vector<std::unique_ptr<WindowObject>> recycled;
  std::deque<Posted> queue;
  HWND focus = nullptr;
  HWND desktop_window = nullptr;
  std::set<uintptr_t> gdiplus_tokens;
  // Starts at 1 and only grows, so a token handed out is never 0.
  uintptr_t next_token = 1;
};

Desktop& desktop() {
  static Desktop d;
  return d;
}

// A handle is the address of its WindowObject; only handles present in the live map count, so a
// freed handle is invalid until CreateWindowSimple hands it out again.
WindowObject* Find(HWND w) {
  auto& ws = desktop().windows;
  return ws.count(w) ? w : nullptr;
}

// Only the address matters: GetStockObject returns it as the black brush and FrameRect compares
// against it.
char g_black_brush;

}  // namespace

HWND CreateWindowSimple(HWND parent, int width, int height) {
  std::unique_ptr<WindowObject> obj;
  auto& recycled = desktop().recycled;
  if (recycled.empty()) {
    obj = std::make_unique<WindowObject>();
  } else {
    obj = std::move(recycled.back());
    recycled.pop_back();
    *obj = WindowObject{};
  }
  // A parent that is not a live window makes the new window top-level.
  obj->parent = Find(parent);
  obj->client = RECT{0, 0, width, height};
  HWND h = obj.get();
  desktop().windows.emplace(h, std::move(obj));
  return h;
}

HWND GetDesktopWindow() {
  if (!desktop().desktop_window) desktop().desktop_window = CreateWindowSimple(nullptr, 1024, 768);
  return desktop().desktop_window;
}

BOOL DestroyWindow(HWND window) {
  WindowObject* w = Find(window);
  if (!w || window == desktop().desktop_window) return 0;
  if (w->destroying) return 1;
  // The window hears WM_DESTROY first, while its children still live; then
  // the children go, each hearing its own.
  w->destroying = true;
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Children are collected first because each recursive DestroyWindow removes an entry from the
  // map that is being iterated.
  std::vector<HWND> children;
  for (auto& [h, obj] : desktop().windows)
    if (obj->parent == window) children.push_back(h);
  // The window itself is still in the map here, so children handling WM_DESTROY still see their
  // parent alive.
  for (HWND c : children) DestroyWindow(c);
  Desktop& d = desktop();
  if (d.focus == window) d.focus = nullptr;
  // What was posted to it dies with it, so the next owner of the handle
  // does not receive it.
  for (auto it = d.queue.begin(); it != d.queue.end();)
    it = it->window == window ? d.queue.erase(it) : it + 1;
  // Ownership moves to the recycle stack rather than freeing the object, so the handle's memory
  // stays valid for reuse.
  auto node = d.windows.extract(window);
  d.recycled.push_back(std::move(node.mapped()));
  return 1;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  WindowObject* w = Find(window);
  if (!w) return 0;
  LONG_PTR old = 0;
  if (index == GWL_WNDPROC) {
    old = reinterpret_cast<LONG_PTR>(w->proc);
    // Passing 0 restores DefWindowProcA, so a window always has a procedure to call; an unknown
    // index changes nothing and returns 0.
    w->proc = value ? reinterpret_cast<WNDPROC>(value) : DefWindowProcA;
  } else if (index == GWL_USERDATA) {
    old = w->user_data;
    w->user_data = value;
  }
  return old;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  WindowObject* w = Find(window);
  if (!w) return 0;
  if (index == GWL_WNDPROC) return reinterpret_cast<LONG_PTR>(w->proc);
  if (index == GWL_USERDATA) return w->user_data;
  return 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = Find(window);
  if (!w) return 0;
  return w->proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Find(window)) return 0;
  desktop().queue.push_back(Posted{window, message, wParam, lParam});
  return 1;
}

int PumpMessages() {
  int delivered = 0;
  auto& q = desktop().queue;
  while (!q.empty()) {
    // Copied and popped before delivery because the procedure may post more; those are delivered
    // by this same call, since the loop runs until the queue is empty.
    Posted m = q.front();
    q.pop_front();
    if (!Find(m.window)) continue;
    SendMessageA(m.window, m.message, m.wParam, m.lParam);
    ++delivered;
  }
  return delivered;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is logged as a decimal number, e.g. WM_USER gives "DefWindowProc 1024".
  if (WindowObject* w = Find(window)) w->log.push_back("DefWindowProc " + std::to_string(message));
  return 0;
}

HWND SetFocus(HWND window) {
  HWND old = desktop().focus;
  // A handle that is not a live window leaves the focus as it was, but the current focus is still
  // returned.
  if (Find(window)) desktop().focus = window;
  return old;
}

HWND GetFocus() { return desktop().focus; }

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowObject* w = Find(window);
  if (!w || !rect) return 0;
  *rect = w->client;
  return 1;
}

BOOL ResizeWindow(HWND window, int width, int height) {
  WindowObject* w = Find(window);
  if (!w) return 0;
  w->client = RECT{0, 0, width, height};
  // The width goes in the low 16 bits and the height in the high 16: 300 by 200 gives lParam (200
  // << 16) | 300. The client rect is updated before sending, so the handler reads the new size.
  SendMessageA(window, WM_SIZE, 0, MAKELPARAM(static_cast<unsigned>(width), static_cast<unsigned>(height)));
  return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  WindowObject* w = Find(window);
  if (!w || !paint) return nullptr;
  // Each BeginPaint allocates a new context, which EndPaint deletes; the window argument of
  // EndPaint is not consulted.
  paint->hdc = new PaintContext{window};
  paint->rcPaint = w->client;
  return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return 0;
  delete paint->hdc;
  return 1;
}

int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format) {
  if (!dc || !text) return 0;
  WindowObject* w = Find(dc->window);
  if (!w) return 0;
  // A negative length takes the text up to its NUL; the rectangle is not used.
  std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  w->log.push_back("DrawText " + std::to_string(format) + " " + s);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!dc) return 0;
  WindowObject* w = Find(dc->window);
  if (!w) return 0;
  w->log.push_back(std::string("FrameRect ") + (brush == &g_black_brush ? "black" : "other"));
  return 1;
}

HGDIOBJ GetStockObject(int object) { return object == BLACK_BRUSH ? &g_black_brush : nullptr; }

std::vector<std::string> WindowLog(HWND window) {
  WindowObject* w = Find(window);
  return w ? w->log : std::vector<std::string>{};
}

void ClearWindowLog(HWND window) {
  if (WindowObject* w = Find(window)) w->log.clear();
}

namespace Gdiplus {

Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  *token = desktop().next_token++;
  desktop().gdiplus_tokens.insert(*token);
  return Ok;
}

// Shutting down an unknown or already released token does nothing.
void GdiplusShutdown(uintptr_t token) { desktop().gdiplus_tokens.erase(token); }

int GdiplusActiveCount() { return static_cast<int>(desktop().gdiplus_tokens.size()); }

}  // namespace Gdiplus
