/*
 * Ties one browser plug-in object to a document engine reached through the LEAFVIEW_ calls and to
 * the page's native window, and turns engine events into script calls on the page. AttachWindow
 * subclasses the window and stores the object in its user data, which PluginWndProc reads back on
 * each message; Shutdown and ForgetWindow undo both. While holds_ is above zero, Release marks the
 * object released without deleting it and Shutdown moves the engine to retired_engine_; the last
 * Hold's destructor finishes both. Engine events arrive through OnEngineEvent and OnEngineEventEx
 * and leave as javascript: URLs built by SendScript.
 */
#include "PluginInstance.h"

#include <cstdlib>
#include <cstring>

#include "AsciiText.h"
#include "Cp949.h"
#include "internal/PluginModule.h"

namespace npleafview {
namespace {

nsPluginInstance* InstanceOf(HWND window) {
  // The user data is zero before AttachWindow and after Shutdown or ForgetWindow, so PluginWndProc
  // then gets null and takes its no-object paths.
  return reinterpret_cast<nsPluginInstance*>(GetWindowLongPtrA(window, GWL_USERDATA));
}

}  // namespace

nsPluginInstance::nsPluginInstance(NPP instance, int16_t argc, char* argn[], char* argv[]) : npp_(instance) {
  BuildMethodTable();
  BuildPropertyTable();
  // The engine exists before the attribute loop, so each SetProperty below has one to reach.
  if (engine_ == 0) engine_ = LEAFVIEW_Alloc(0);
  try {
    for (int16_t i = 0; i < argc; ++i) {
      // Entries with a null name are skipped; a null value counts as an empty string.
      if (!argn || !argv || !argn[i]) continue;
      const char* value = argv[i] ? argv[i] : "";
      NPVariant v;
      v.type = NPVariantType_String;
      v.value.stringValue.UTF8Characters = value;
      v.value.stringValue.UTF8Length = static_cast<uint32_t>(std::strlen(value));
      SetProperty(argn[i], v);  // every attribute reaches the engine first
      // The three attributes match in any letter case; delayed is on when its value converts to
      // non-zero.
      if (ascii::EqualNoCase(argn[i], "name")) name_ = value;
      else if (ascii::EqualNoCase(argn[i], "fullname")) fullname_ = value;
      else if (ascii::EqualNoCase(argn[i], "delayed")) delayed_ = cp949::AtoL(value) != 0;
    }
  } catch (...) {
    // No destructor runs for a half-made instance: its engine goes here.
    if (engine_ != 0) LEAFVIEW_Free(engine_);
    // Zeroed and rethrown so NPP_New's guard reports the failure and never stores this object.
    engine_ = 0;
    throw;
  }
}

nsPluginInstance::~nsPluginInstance() {
  // Scripting objects the browser still holds must not reach a freed instance.
  for (ScriptObject* o : script_objects_) o->owner = nullptr;
  FreeRetiredEngine();
  if (engine_ != 0) {
    const LEAFVIEW_HANDLE e = engine_;
    // The member is cleared before LEAFVIEW_Free, so nothing reached during the free finds the
    // handle.
    engine_ = 0;
    LEAFVIEW_Free(e);
  }
}

nsPluginInstance::Hold::~Hold() {
  nsPluginInstance* const self = instance_;
  // Only the Hold that brings holds_ to zero goes on, and a Hold on null does nothing; with two
  // nested Holds the inner one takes holds_ from 2 to 1 and returns.
  if (!self || --self->holds_ > 0) return;
  if (self->retired_engine_ != 0) {
    // Whatever the engine does while it closes finds the instance alive.
    ++self->holds_;
    self->FreeRetiredEngine();
    --self->holds_;
  }
  // released_ was set by Release while a Hold was active, so the deferred delete happens here.
  if (self->released_) delete self;
}

void nsPluginInstance::Release(nsPluginInstance* instance) {
  if (!instance) return;
  instance->released_ = true;
  for (ScriptObject* o : instance->script_objects_) o->owner = nullptr;
  // The set is emptied so the destructor's loop finds nothing left to clear.
  instance->script_objects_.clear();
  if (instance->holds_ == 0) delete instance;
}

void nsPluginInstance::FreeRetiredEngine() {
  if (retired_engine_ == 0) return;
  const LEAFVIEW_HANDLE e = retired_engine_;
  // Cleared before closing, so a nested call reaching this during LEAFVIEW_Close finds zero and
  // does not free the engine twice.
  retired_engine_ = 0;
  LEAFVIEW_Close(e);
  LEAFVIEW_Free(e);
}

bool nsPluginInstance::AttachWindow(NPWindow* w) {
  if (!w || !w->window) return false;
  window_ = static_cast<HWND>(w->window);
  previous_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PluginWndProc)));
  SetWindowLongPtrA(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  attached_ = true;
  // With no engine the window still counts as attached, and PluginWndProc paints only a black
  // frame.
  if (engine_ == 0) return true;
  LEAFVIEW_SetEventHandler(engine_, OnEngineEvent, this);
  LEAFVIEW_SetEventHandlerEx(engine_, OnEngineEventEx, this);
  if (delayed_) return true;  // the page creates the engine window with InitParam
  CreateEngineWindow();
  return true;
}

int nsPluginInstance::CreateEngineWindow() {
  if (engine_ == 0) return 0;
  // Properties are applied before the engine window is created, and the extent starts from the
  // current client rectangle; WM_SIZE keeps it current after that.
  LEAFVIEW_ApplyProperty(engine_);
  LEAFVIEW_Create(engine_, window_, 0, 0, 1);
  RECT r{0, 0, 0, 0};
  GetClientRect(window_, &r);
  LEAFVIEW_SetExtent(engine_, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top), 0);
  return 0;
}

void nsPluginInstance::Shutdown() {
  if (engine_ != 0) {
    const LEAFVIEW_HANDLE e = engine_;
    engine_ = 0;
    // With a Hold active, the last Hold's destructor later closes and frees the engine through
    // FreeRetiredEngine.
    if (holds_ > 0) {
      retired_engine_ = e;  // a call into it has not returned yet
    } else {
      LEAFVIEW_Close(e);
      LEAFVIEW_Free(e);
    }
  }
  if (window_) {
    // Restoring the procedure and clearing the user data stop PluginWndProc from reaching this
    // object through the window.
    SetWindowLongPtrA(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
    SetWindowLongPtrA(window_, GWL_USERDATA, 0);
  }
  window_ = nullptr;
  attached_ = false;
}

void nsPluginInstance::ForgetWindow(HWND window) {
  if (window != window_) return;
  SetWindowLongPtrA(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
  SetWindowLongPtrA(window_, GWL_USERDATA, 0);
  window_ = nullptr;
  previous_proc_ = nullptr;
  attached_ = false;
}

NPError nsPluginInstance::GetValue(NPPVariable variable, void* value) {
  if (variable != NPPVpluginScriptableNPObject) return NPERR_NO_ERROR;
  if (!value || !Browser().createobject) return NPERR_GENERIC_ERROR;
  NPObject* o = Browser().createobject(npp_, ScriptClass());
  if (!o) return NPERR_OUT_OF_MEMORY_ERROR;
  auto* so = static_cast<ScriptObject*>(o);
  so->owner = this;
  // Recorded so Release and the destructor can clear owner on objects the browser still holds.
  script_objects_.insert(so);
  *static_cast<NPObject**>(value) = o;
  return NPERR_NO_ERROR;
}

void nsPluginInstance::SendScript(const std::string& function, const std::string& arguments) {
  // Both names must pass IsScriptIdentifier, since they go into the URL as written. Example: name_
  // "viewer" and a saved document give "javascript:viewer_DocSaved();void(0);".
  if (released_ || !IsScriptIdentifier(name_) || !IsScriptIdentifier(function) || !Browser().geturl) return;
  const std::string url = "javascript:" + function + "(" + arguments + ");void(0);";
  Browser().geturl(npp_, url.c_str(), nullptr);
}

void nsPluginInstance::OnDocumentEvent(WPARAM kind) {
  const char* suffix = kind == LEAFVIEW_EVENT_PRINTED ? "_DocPrinted"
                       : kind == LEAFVIEW_EVENT_SAVED ? "_DocSaved"
                       : kind == LEAFVIEW_EVENT_SIGNED ? "_DocSigned"
                                                       : nullptr;
  if (!suffix) return;
  SendScript(name_ + suffix, "");
}

int nsPluginInstance::OnEngineEvent(void* context, const char* event, const char* params) {
  return Guarded(1, [&] {
    auto* self = static_cast<nsPluginInstance*>(context);
    if (!self || !event || !*event) return 1;
    // The Hold defers any deletion or engine freeing asked for during SendScript until this
    // callback returns.
    Hold hold(self);
    self->SendScript(self->name_ + "_" + AnsiToUtf8(event), ScriptStringLiteral(AnsiToUtf8(params ? params : "")));
    return 1;
  });
}

int nsPluginInstance::OnEngineEventEx(void* context, const char* event, const char* text, int handOver) {
  return Guarded(1, [&] {
    auto* self = static_cast<nsPluginInstance*>(context);
    if (!self || !event || !*event) return 1;
    Hold hold(self);
    const std::string function = self->name_ + "_" + AnsiToUtf8(event);
    if (!IsScriptIdentifier(function)) return 1;
    std::string argument;
    // Zero passes the text inline; otherwise the page receives an expression that fetches it.
    // Example: name_ "viewer" with no fullname gives the argument
    // "document.viewer.GetLastEventParam()".
    if (handOver == 0) {
      argument = ScriptStringLiteral(AnsiToUtf8(text ? text : ""));
    } else {
      // The text itself stays in the plug-in; the page fetches it back once.
      self->last_event_param_ = text ? text : "";
      const std::string holder = !self->fullname_.empty() ? self->fullname_ : "document." + self->name_;
      if (!IsScriptPath(holder)) return 1;
      argument = holder + ".GetLastEventParam()";
    }
    self->SendScript(function, argument);
    return 1;
  });
}

LRESULT PluginWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    nsPluginInstance* self = InstanceOf(window);
    nsPluginInstance::Hold hold(self);
    const LEAFVIEW_HANDLE engine = self ? self->engine() : 0;
    switch (message) {
      case WM_DESTROY:
        // The engine's own window goes first, then the subclassing is undone; the message still
        // reaches DefWindowProcA below.
        if (engine) DestroyWindow(LEAFVIEW_GetWindow(engine));
        if (self) self->ForgetWindow(window);
        break;
      case WM_SIZE:
        // For WM_SIZE, the low and high words of lParam are the new client width and height.
        if (engine) LEAFVIEW_SetExtent(engine, static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)), 1);
        break;
      case WM_SETFOCUS:
        if (engine) SetFocus(LEAFVIEW_GetWindow(engine));
        break;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r{0, 0, 0, 0};
        GetClientRect(window, &r);
        if (!self) {
          DrawTextA(dc, "Error occured", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        } else if (!engine) {
          FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(window, &ps);
        break;
      }
      case WM_ERASEBKGND:
        if (self) return 1;
        break;
      case WM_KEYDOWN:
        // A key the engine takes as an accelerator returns 1 without reaching DefWindowProcA.
        if (engine && LEAFVIEW_TranslateFrameAccelerator(engine, WM_KEYDOWN, wParam, lParam)) return 1;
        break;
      case LEAFVIEW_WM_DOCEVENT:
        if (self) self->OnDocumentEvent(wParam);
        break;
      default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  });
}

}  // namespace npleafview
