#include "ScriptBridge.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <duktape.h>

#include "AnswerScript.h"
#include "ComRegistry.h"
#include "Cp949.h"
#include "Dispatch.h"
#include "HostFile.h"
#include "WinPath.h"

namespace pagehost {
namespace {

constexpr const char* kDispatchKey = DUK_HIDDEN_SYMBOL("dispatch");
// The most pagehost.readFile hands a page.
constexpr size_t kMaxReadFile = size_t{256} << 20;
constexpr const char* kBridgeKey = "bridge";

// The most arguments a call hands a control; none of their methods takes
// nearly as many.
constexpr duk_size_t kMaxArguments = 64;

// Wraps a dispatch handle so that any property name of the script becomes a
// method call through the object's dispatch interface. The arguments are
// copied with the slice the engine started with: a page that replaces
// Array.prototype.slice changes nothing here.
constexpr char kPrelude[] = R"JS(
(function (g, native) {
  var toArray = Function.prototype.call.bind(Array.prototype.slice);
  function wrap(handle) {
    return new Proxy(handle, {
      get: function (target, key) {
        if (typeof key !== 'string') return undefined;
        var id = native.dispid(target, key);
        if (id === undefined) return undefined;
        return function () {
          return native.invoke(target, id, key, toArray(arguments));
        };
      }
    });
  }
  g.ActiveXObject = function (progid) { return wrap(native.create(String(progid))); };
})
)JS";

ScriptBridge* BridgeOf(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kBridgeKey);
  auto* bridge = static_cast<ScriptBridge*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return bridge;
}

IDispatch* DispatchOf(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return nullptr;
  duk_get_prop_string(ctx, idx, kDispatchKey);
  auto* p = static_cast<IDispatch*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return p;
}

duk_ret_t ReleaseHandle(duk_context* ctx) {
  duk_get_prop_string(ctx, 0, kDispatchKey);
  if (auto* p = static_cast<IDispatch*>(duk_get_pointer(ctx, -1))) p->Release();
  duk_pop(ctx);
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, kDispatchKey);
  return 0;
}

void PushHandle(duk_context* ctx, IDispatch* object) {
  duk_push_object(ctx);
  duk_push_pointer(ctx, object);
  duk_put_prop_string(ctx, -2, kDispatchKey);
  duk_push_c_function(ctx, ReleaseHandle, 1);
  duk_set_finalizer(ctx, -2);
}

const char* HresultName(HRESULT hr) {
  switch (hr) {
    case DISP_E_MEMBERNOTFOUND: return "member not found";
    case DISP_E_TYPEMISMATCH: return "type mismatch";
    case DISP_E_BADPARAMCOUNT: return "wrong number of arguments";
    case DISP_E_OVERFLOW: return "number out of range";
    case DISP_E_UNKNOWNNAME: return "unknown name";
    case CO_E_CLASSSTRING: return "class not registered";
    case REGDB_E_CLASSNOTREG: return "class not registered";
    case CO_E_DLLNOTFOUND: return "control library not found";
    case E_OUTOFMEMORY: return "out of memory";
    default: return "failed";
  }
}

// A script value as a VARIANT the host owns. Out-argument holders are
// handled by the caller.
void ToVariant(duk_context* ctx, duk_idx_t idx, VARIANT* v) {
  VariantInit(v);
  if (duk_is_undefined(ctx, idx)) return;
  if (duk_is_null(ctx, idx)) {
    v->vt = VT_NULL;
  } else if (duk_is_boolean(ctx, idx)) {
    v->vt = VT_BOOL;
    v->boolVal = duk_get_boolean(ctx, idx) ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (duk_is_number(ctx, idx)) {
    const double d = duk_get_number(ctx, idx);
    if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0) {
      v->vt = VT_I4;
      v->lVal = static_cast<int32_t>(d);
    } else {
      v->vt = VT_R8;
      v->dblVal = d;
    }
  } else if (duk_is_buffer_data(ctx, idx)) {
    duk_size_t size = 0;
    const void* p = duk_get_buffer_data(ctx, idx, &size);
    *v = MakeBytesVariant(static_cast<const uint8_t*>(p), size);
  } else {
    duk_size_t len = 0;
    const char* s = duk_safe_to_lstring(ctx, idx, &len);
    v->vt = VT_BSTR;
    v->bstrVal = BstrFromUtf8(std::string_view(s, len));
  }
}

void PushVariant(duk_context* ctx, const VARIANT& v) {
  switch (v.vt) {
    case VT_NULL: duk_push_null(ctx); break;
    case VT_I2: duk_push_int(ctx, v.iVal); break;
    case VT_I4: duk_push_int(ctx, v.lVal); break;
    case VT_UI1: duk_push_uint(ctx, v.bVal); break;
    case VT_R8: duk_push_number(ctx, v.dblVal); break;
    case VT_BOOL: duk_push_boolean(ctx, v.boolVal != 0); break;
    case VT_BSTR: {
      const std::string s = Utf8FromBstr(v.bstrVal);
      duk_push_lstring(ctx, s.data(), s.size());
      break;
    }
    case VT_ARRAY | VT_UI1: {
      const std::vector<uint8_t> bytes = BytesOfVariant(v);
      void* p = duk_push_fixed_buffer(ctx, bytes.size());
      if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
      duk_push_buffer_object(ctx, -1, 0, bytes.size(), DUK_BUFOBJ_UINT8ARRAY);
      duk_remove(ctx, -2);
      break;
    }
    default: duk_push_undefined(ctx); break;
  }
}

bool IsHolder(duk_context* ctx, duk_idx_t idx) {
  return duk_is_object(ctx, idx) && !duk_is_function(ctx, idx) && !duk_is_buffer_data(ctx, idx) &&
         !duk_is_array(ctx, idx);
}

// native.create(progid)
duk_ret_t Create(duk_context* ctx) {
  HRESULT hr = S_OK;
  IDispatch* object = nullptr;
  char message[256];
  {
    const std::string progid = duk_require_string(ctx, 0);
    CLSID clsid{};
    hr = CLSIDFromProgID(progid, &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
    std::snprintf(message, sizeof message, "cannot create %s: %s (0x%08X)", progid.c_str(), HresultName(hr),
                  static_cast<unsigned>(hr));
  }
  if (FAILED(hr)) return duk_error(ctx, DUK_ERR_ERROR, "%s", message);
  PushHandle(ctx, object);
  return 1;
}

// native.dispid(handle, name): the DISPID, or undefined for an unknown name.
duk_ret_t DispId(duk_context* ctx) {
  IDispatch* object = DispatchOf(ctx, 0);
  DISPID id = DISPID_UNKNOWN;
  const bool found = object && SUCCEEDED(DispatchGetId(object, duk_require_string(ctx, 1), &id));
  if (!found) return 0;
  duk_push_int(ctx, id);
  return 1;
}

// native.invoke(handle, dispid, name, args)
//
// A script error unwinds without running C++ destructors, and a page's
// holder may have a getter or setter that throws. So the call runs in three
// steps: the holders' values are read into an array of ours; the call is
// made and its answers put into another array of ours, with every C++ value
// released before the step ends; only then are the holders given their new
// values.
duk_ret_t Invoke(duk_context* ctx) {
  IDispatch* object = DispatchOf(ctx, 0);
  const DISPID id = duk_require_int(ctx, 1);
  const char* name = duk_require_string(ctx, 2);
  if (!object) return duk_error(ctx, DUK_ERR_TYPE_ERROR, "%s: not a control", name);
  // The count sizes what is made below, before any method sees it.
  const duk_size_t count = duk_is_array(ctx, 3) ? duk_get_length(ctx, 3) : kMaxArguments + 1;
  if (count > kMaxArguments)
    return duk_error(ctx, DUK_ERR_RANGE_ERROR, "%s: %s (0x%08X)", name, HresultName(DISP_E_BADPARAMCOUNT),
                     static_cast<unsigned>(DISP_E_BADPARAMCOUNT));
  constexpr duk_idx_t kValues = 4, kAnswers = 5;
  duk_push_array(ctx);   // kValues: each argument, a holder's value in its place
  for (duk_size_t i = 0; i < count; ++i) {
    duk_get_prop_index(ctx, 3, static_cast<duk_uarridx_t>(i));
    // An out-argument: { value: ... } passed by reference.
    if (IsHolder(ctx, -1)) {
      duk_get_prop_string(ctx, -1, "value");
      duk_remove(ctx, -2);
    }
    duk_put_prop_index(ctx, kValues, static_cast<duk_uarridx_t>(i));
  }
  duk_push_array(ctx);   // kAnswers: the holders' new values, then the result
  HRESULT hr = S_OK;
  {
    std::vector<VARIANT> args(count);
    std::vector<VARIANT> holders(count);
    std::vector<bool> is_holder(count, false);
    for (duk_size_t i = 0; i < count; ++i) {
      VariantInit(&holders[i]);
      duk_get_prop_index(ctx, 3, static_cast<duk_uarridx_t>(i));
      is_holder[i] = IsHolder(ctx, -1);
      duk_pop(ctx);
      duk_get_prop_index(ctx, kValues, static_cast<duk_uarridx_t>(i));
      if (is_holder[i]) {
        ToVariant(ctx, -1, &holders[i]);
        VariantInit(&args[i]);
        args[i].vt = VT_BYREF | VT_VARIANT;
        args[i].pvarVal = &holders[i];
      } else {
        ToVariant(ctx, -1, &args[i]);
      }
      duk_pop(ctx);
    }
    VARIANT result;
    VariantInit(&result);
    hr = DispatchInvoke(object, id, args, &result);
    for (duk_size_t i = 0; i < count; ++i) {
      if (is_holder[i]) {
        PushVariant(ctx, holders[i]);
        duk_put_prop_index(ctx, kAnswers, static_cast<duk_uarridx_t>(i));
        VariantClear(&holders[i]);
      } else {
        VariantClear(&args[i]);
      }
    }
    if (SUCCEEDED(hr)) {
      PushVariant(ctx, result);
      duk_put_prop_index(ctx, kAnswers, static_cast<duk_uarridx_t>(count));
    }
    VariantClear(&result);
  }
  for (duk_size_t i = 0; i < count; ++i) {
    duk_get_prop_index(ctx, 3, static_cast<duk_uarridx_t>(i));
    if (IsHolder(ctx, -1)) {
      duk_get_prop_index(ctx, kAnswers, static_cast<duk_uarridx_t>(i));
      duk_put_prop_string(ctx, -2, "value");
    }
    duk_pop(ctx);
  }
  if (FAILED(hr))
    return duk_error(ctx, DUK_ERR_ERROR, "%s: %s (0x%08X)", name, HresultName(hr), static_cast<unsigned>(hr));
  duk_get_prop_index(ctx, kAnswers, static_cast<duk_uarridx_t>(count));
  return 1;
}

// pagehost.log(...)
duk_ret_t LogLine(duk_context* ctx) {
  const duk_idx_t n = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < n; ++i) duk_safe_to_string(ctx, i);
  duk_push_string(ctx, " ");
  duk_insert(ctx, 0);
  duk_join(ctx, n);
  if (!BridgeOf(ctx)->Log(duk_get_string(ctx, -1)))
    return duk_error(ctx, DUK_ERR_ERROR, "log: cannot write page.log");
  return 0;
}

// The bytes of a script value: a byte array as it is, anything else as its
// text.
std::string ScriptBytes(duk_context* ctx, duk_idx_t idx) {
  duk_size_t size = 0;
  if (duk_is_buffer_data(ctx, idx)) {
    const void* p = duk_get_buffer_data(ctx, idx, &size);
    return p ? std::string(static_cast<const char*>(p), size) : std::string();
  }
  const char* s = duk_safe_to_lstring(ctx, idx, &size);
  return std::string(s, size);
}

// A plain file name inside the output folder: no folder part, no hidden
// file, nothing a shell or another system would read otherwise. The README
// states the same rule for page authors.
constexpr char kNameRule[] = "letters, digits, '.', '_' and '-', at most 128, not starting with '.'";
bool SafeName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 128) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

// pagehost.writeFile(name, text or bytes)
duk_ret_t WriteFile(duk_context* ctx) {
  ScriptBridge* bridge = BridgeOf(ctx);
  const char* name = duk_require_string(ctx, 0);
  bool named = false;
  bool ok = false;
  {
    const std::string file = name;
    named = SafeName(file);
    if (!bridge->out_dir().empty() && named) {
      const std::string data = ScriptBytes(ctx, 1);
      ok = hostfile::ReplaceFile(bridge->out_dir() + "/" + file, data) == hostfile::WriteStatus::kOk;
    }
  }
  // A name the rule refuses is the page's mistake, not the disk's: say so.
  if (!named) return duk_error(ctx, DUK_ERR_ERROR, "writeFile: refused name \"%s\" (%s)", name, kNameRule);
  if (!ok) return duk_error(ctx, DUK_ERR_ERROR, "writeFile: cannot write %s", name);
  return 0;
}

// The host file of a path the page names: a path of the machine, as every
// path a page hands the controls is. Script texts are UTF-8; the machine's
// paths are code page 949.
std::string MachineFile(duk_context* ctx, duk_idx_t idx) {
  return winpath::ToHost(cp949::FromUtf8(duk_require_string(ctx, idx)));
}

// pagehost.readFile(path): the file's bytes as a Uint8Array, as the person
// who made the file would hand it over. (Script errors unwind without C++
// destructors, so every string lives in a scope that ends before one.)
duk_ret_t ReadMachineFile(duk_context* ctx) {
  duk_require_string(ctx, 0);
  bool ok = false;
  {
    const std::string host = MachineFile(ctx, 0);
    std::string data;
    ok = !host.empty() && hostfile::ReadRegularFile(host, data, kMaxReadFile) == hostfile::ReadStatus::kOk;
    if (ok) {
      void* p = duk_push_fixed_buffer(ctx, data.size());
      if (!data.empty()) std::memcpy(p, data.data(), data.size());
      duk_push_buffer_object(ctx, -1, 0, data.size(), DUK_BUFOBJ_UINT8ARRAY);
    }
  }
  if (!ok) return duk_error(ctx, DUK_ERR_ERROR, "readFile: cannot read %s", duk_get_string(ctx, 0));
  return 1;
}

// pagehost.saveFile(path, text or bytes): keeps data in a file of the
// machine, as a download the person saves.
duk_ret_t SaveMachineFile(duk_context* ctx) {
  duk_require_string(ctx, 0);
  bool ok = false;
  {
    const std::string host = MachineFile(ctx, 0);
    if (!host.empty() && host.back() != '/') {
      const std::string data = ScriptBytes(ctx, 1);
      ok = hostfile::ReplaceFile(host, data) == hostfile::WriteStatus::kOk;
    }
  }
  if (!ok) return duk_error(ctx, DUK_ERR_ERROR, "saveFile: cannot write %s", duk_get_string(ctx, 0));
  return 0;
}

void PutFunction(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t args) {
  duk_push_c_function(ctx, fn, args);
  duk_put_prop_string(ctx, -2, name);
}

}  // namespace

ScriptBridge::ScriptBridge(std::string out_dir) : out_dir_(std::move(out_dir)) {
  ctx_ = duk_create_heap_default();
  duk_push_global_stash(ctx_);
  duk_push_pointer(ctx_, this);
  duk_put_prop_string(ctx_, -2, kBridgeKey);
  duk_pop(ctx_);

  duk_push_global_object(ctx_);
  duk_push_object(ctx_);
  PutFunction(ctx_, "log", LogLine, DUK_VARARGS);
  PutFunction(ctx_, "writeFile", WriteFile, 2);
  PutFunction(ctx_, "readFile", ReadMachineFile, 1);
  PutFunction(ctx_, "saveFile", SaveMachineFile, 2);
  duk_push_string(ctx_, out_dir_.c_str());
  duk_put_prop_string(ctx_, -2, "outDir");
  duk_put_prop_string(ctx_, -2, "pagehost");
  duk_pop(ctx_);

  // The prelude gets the global object and the natives.
  duk_push_string(ctx_, "prelude");
  if (duk_pcompile_lstring_filename(ctx_, DUK_COMPILE_EVAL, kPrelude, sizeof kPrelude - 1) == 0 &&
      duk_pcall(ctx_, 0) == 0) {
    duk_push_global_object(ctx_);
    duk_push_object(ctx_);
    PutFunction(ctx_, "create", Create, 1);
    PutFunction(ctx_, "dispid", DispId, 2);
    PutFunction(ctx_, "invoke", Invoke, 4);
    if (duk_pcall(ctx_, 2) != 0) std::fprintf(stderr, "pagehost: %s\n", duk_safe_to_string(ctx_, -1));
  } else {
    std::fprintf(stderr, "pagehost: %s\n", duk_safe_to_string(ctx_, -1));
  }
  duk_pop(ctx_);
}

ScriptBridge::~ScriptBridge() {
  // Runs the finalizers, which release the controls.
  duk_destroy_heap(ctx_);
}

bool ScriptBridge::Log(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (out_dir_.empty()) return true;
  return hostfile::AppendToFile(out_dir_ + "/page.log", line + "\n") == hostfile::WriteStatus::kOk;
}

bool ScriptBridge::Run(const std::string& name, const std::string& source) {
  duk_push_string(ctx_, name.c_str());
  if (duk_pcompile_lstring_filename(ctx_, 0, source.data(), source.size()) != 0 || duk_pcall(ctx_, 0) != 0) {
    std::fprintf(stderr, "pagehost: %s\n", duk_safe_to_stacktrace(ctx_, -1));
    duk_pop(ctx_);
    return false;
  }
  duk_pop(ctx_);
  duk_gc(ctx_, 0);
  return true;
}

namespace {

void PutString(duk_context* ctx, const char* name, const std::string& cp949_text) {
  duk_push_string(ctx, cp949::ToUtf8(cp949_text).c_str());
  duk_put_prop_string(ctx, -2, name);
}

void PutInt(duk_context* ctx, const char* name, int value) {
  duk_push_int(ctx, value);
  duk_put_prop_string(ctx, -2, name);
}

void PutBool(duk_context* ctx, const char* name, bool value) {
  duk_push_boolean(ctx, value);
  duk_put_prop_string(ctx, -2, name);
}

template <class T, class F>
void PutArray(duk_context* ctx, const char* name, const std::vector<T>& items, F push) {
  duk_push_array(ctx);
  for (size_t i = 0; i < items.size(); ++i) {
    push(items[i]);
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  duk_put_prop_string(ctx, -2, name);
}

const char* EventName(dialog::Event::Kind kind) {
  switch (kind) {
    case dialog::Event::Kind::kBalloonShown: return "balloon";
    case dialog::Event::Kind::kBalloonClosed: return "balloonClosed";
    case dialog::Event::Kind::kBanner: return "banner";
  }
  return "";
}

// The snapshot as the page sees it. The older fields (lines, buttons as
// labels) stay for pages written for message boxes.
void PushSnapshot(duk_context* ctx, const dialog::Snapshot& s) {
  const dialog::DialogRequest request = dialog::RequestFor(s);
  duk_push_object(ctx);
  PutInt(ctx, "templateId", s.template_id);
  PutString(ctx, "caption", s.caption);
  PutInt(ctx, "ownerTemplateId", s.owner_template);
  PutInt(ctx, "focus", s.focus);
  PutArray(ctx, "lines", request.lines, [&](const std::string& l) { duk_push_string(ctx, cp949::ToUtf8(l).c_str()); });
  PutArray(ctx, "buttons", request.buttons,
           [&](const dialog::Button& b) { duk_push_string(ctx, cp949::ToUtf8(b.label).c_str()); });
  PutArray(ctx, "controls", s.controls, [&](const dialog::ControlState& c) {
    duk_push_object(ctx);
    PutInt(ctx, "id", c.id);
    duk_push_string(ctx, dialog::KindName(c.kind));
    duk_put_prop_string(ctx, -2, "kind");
    PutString(ctx, "text", c.text);
    PutBool(ctx, "enabled", c.enabled);
    PutBool(ctx, "visible", c.visible);
    PutBool(ctx, "checked", c.checked);
    PutBool(ctx, "isDefault", c.is_default);
    if (c.kind == dialog::ControlKind::kList || c.kind == dialog::ControlKind::kCombo) {
      PutArray(ctx, "columns", c.columns,
               [&](const dialog::Column& col) { duk_push_string(ctx, cp949::ToUtf8(col.heading).c_str()); });
      PutArray(ctx, "rows", c.rows, [&](const dialog::RowState& r) {
        duk_push_array(ctx);
        for (size_t i = 0; i < r.cells.size(); ++i) {
          duk_push_string(ctx, cp949::ToUtf8(r.cells[i]).c_str());
          duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
        }
      });
      PutInt(ctx, "selected", c.selected);
    }
  });
  PutArray(ctx, "pages", s.pages, [&](const std::string& p) { duk_push_string(ctx, cp949::ToUtf8(p).c_str()); });
  PutInt(ctx, "page", s.page);
  PutBool(ctx, "menuOpen", s.menu_open);
  PutArray(ctx, "menu", s.menu, [&](const dialog::MenuItemState& m) {
    duk_push_object(ctx);
    PutInt(ctx, "id", m.id);
    PutString(ctx, "text", m.text);
    PutBool(ctx, "checked", m.checked);
    PutBool(ctx, "enabled", m.enabled);
  });
  PutArray(ctx, "events", s.events, [&](const dialog::Event& e) {
    duk_push_object(ctx);
    duk_push_string(ctx, EventName(e.kind));
    duk_put_prop_string(ctx, -2, "kind");
    PutInt(ctx, "control", e.control);
    PutString(ctx, "title", e.title);
    PutString(ctx, "text", e.text);
  });
  PutString(ctx, "refused", s.refused);
  PutString(ctx, "text", dialog::Describe(s));
}

// What the page answered: a number presses that button (chooses that item
// of an open menu), a button's label presses it, any other text is an
// action.
dialog::Action ActionFrom(duk_context* ctx, const dialog::Snapshot& s) {
  if (duk_is_number(ctx, -1)) {
    const int id = duk_get_int(ctx, -1);
    return s.menu_open ? dialog::Action::Menu(id) : dialog::Action::Press(id);
  }
  if (!duk_is_string(ctx, -1)) return dialog::Action::None();
  const std::string utf8 = duk_get_string(ctx, -1);
  const std::string text = cp949::FromUtf8(utf8);
  for (const dialog::ControlState& c : s.controls)
    if (c.kind == dialog::ControlKind::kButton && c.visible && c.text == text) return dialog::Action::Press(c.id);
  dialog::Action action;
  std::string error;
  if (dialog::ParseAction(utf8, &action, &error)) return action;
  std::fprintf(stderr, "pagehost: onDialog answered \"%s\": %s\n", utf8.c_str(), error.c_str());
  return dialog::Action::None();
}

}  // namespace

dialog::Action ScriptBridge::AnswerDialog(const dialog::Snapshot& snapshot) {
  dialog::Action answer;
  duk_push_global_object(ctx_);
  duk_get_prop_string(ctx_, -1, "pagehost");
  duk_get_prop_string(ctx_, -1, "onDialog");
  if (duk_is_function(ctx_, -1)) {
    PushSnapshot(ctx_, snapshot);
    if (duk_pcall(ctx_, 1) == 0)
      answer = ActionFrom(ctx_, snapshot);
    else
      std::fprintf(stderr, "pagehost: onDialog: %s\n", duk_safe_to_string(ctx_, -1));
  }
  duk_pop_3(ctx_);
  return answer;
}

}  // namespace pagehost
