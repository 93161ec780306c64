// The scripting object: its class hooks, the method and property tables, and
// the conversions between script values and the engine's texts and numbers.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "Cp949.h"
#include "PluginInstance.h"
#include "internal/PluginModule.h"

namespace npleafview {
namespace {

enum class Answer { Int, String };

// Bundles one script call: the instance it runs on, the raw arguments and the slot that receives
// the answer; the helpers below read arguments by position and write the answer into result, each
// returning whether the call should succeed.
struct Call {
  nsPluginInstance& self;
  const NPVariant* args;
  uint32_t argc;
  NPVariant* result;

  LEAFVIEW_HANDLE engine() const { return self.engine(); }

  bool Int(int32_t v) const {
    result->type = NPVariantType_Int32;
    result->value.intValue = v;
    return true;
  }
  // A null engine text is answered as the empty text, so engine calls that return no text still
  // give the page a string.
  bool Str(const char* ansi) const { return AnsiToNPString(ansi ? ansi : "", result); }
  // Without an engine a method asks nobody and answers 0 or the empty text.
  bool NoEngine(Answer a) const { return a == Answer::Int ? Int(0) : Str(""); }

  // Only a script string is accepted: a number in this position makes the whole call fail. The
  // UTF-8 text is turned into the engine's ANSI text before use.
  bool Text(uint32_t i, std::string& out) const {
    if (i >= argc || args[i].type != NPVariantType_String) return false;
    out = Utf8ToAnsi(args[i].value.stringValue.UTF8Characters, args[i].value.stringValue.UTF8Length);
    return true;
  }
  // Accepts integers, doubles and strings, and fails on any other type, including bool and a
  // missing argument.
  bool Number(uint32_t i, int32_t& out) const {
    if (i >= argc) return false;
    const NPVariant& v = args[i];
    switch (v.type) {
      case NPVariantType_Int32:
        out = v.value.intValue;
        return true;
      case NPVariantType_Double: {
        // Traced: 3.9 gives 3, -3.9 gives -3, 1e10 gives INT32_MAX, -1e10 gives INT32_MIN and NaN
        // gives 0.
        const double d = v.value.doubleValue;
        // Truncated toward zero; values beyond 32 bits are held at the ends.
        out = std::isnan(d) ? 0 : d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(d);
        return true;
      }
      case NPVariantType_String: {
        const NPString& s = v.value.stringValue;
        // A string is read as a number with cp949::AtoL; a string with no character pointer counts
        // as 0.
        out = s.UTF8Characters ? cp949::AtoL(std::string_view(s.UTF8Characters, s.UTF8Length)) : 0;
        return true;
      }
      default:
        return false;
    }
  }
  // true and false become 1 and 0; anything else goes through Number, so 2, 2.7 and "2" are
  // accepted as flags too.
  bool Flag(uint32_t i, int32_t& out) const {
    if (i < argc && args[i].type == NPVariantType_Bool) {
      out = args[i].value.boolValue ? 1 : 0;
      return true;
    }
    return Number(i, out);
  }
  // "none or 1 flag (none: 1)"
  bool OptionalFlag(int32_t& out) const {
    // No argument means 1, one argument must read as a flag, and two or more make the call fail.
    if (argc == 0) return out = 1, true;
    return argc == 1 && Flag(0, out);
  }
  // Free text passes through the engine's own EncodeParam before it joins a key=value parameter
  // string, so it needs an engine and must only be called after the engine check.
  std::string Enc(const std::string& t) const { return LEAFVIEW_EncodeParam(engine(), t.c_str()); }
  bool Reply(const char* message, const std::string& params) const {
    // The engine answers a named request with text, which is read back as a number with
    // cp949::AtoL and handed to the page as an int32.
    return Int(cp949::AtoL(LEAFVIEW_ProcessMsg(engine(), message, params.c_str())));
  }
};

// Decimal text of a number, as used in parameter strings: D(-5) is "-5".
std::string D(int32_t v) { return std::to_string(v); }

// One text argument, then an engine call returning int32.
template <int (*Fn)(LEAFVIEW_HANDLE, const char*)>
bool OneTextInt(Call& c) {
  std::string t;
  // Exactly one string argument; anything else fails the call before the engine is asked.
  if (c.argc != 1 || !c.Text(0, t)) return false;
  if (!c.engine()) return c.NoEngine(Answer::Int);
  return c.Int(Fn(c.engine(), t.c_str()));
}
template <int (*Fn)(LEAFVIEW_HANDLE)>
bool NoArgInt(Call& c) {
  if (c.argc != 0) return false;
  if (!c.engine()) return c.NoEngine(Answer::Int);
  return c.Int(Fn(c.engine()));
}
template <int (*Fn)(LEAFVIEW_HANDLE, int)>
bool OneNumberInt(Call& c) {
  int32_t n;
  if (c.argc != 1 || !c.Number(0, n)) return false;
  if (!c.engine()) return c.NoEngine(Answer::Int);
  return c.Int(Fn(c.engine(), n));
}
// Handler methods whose answer is a fixed 0 whatever the engine says.
template <int (*Fn)(LEAFVIEW_HANDLE, const char*)>
bool OneTextZero(Call& c) {
  std::string t;
  if (c.argc != 1 || !c.Text(0, t)) return false;
  // The engine's return value is dropped, and the answer is 0 whether or not there is an engine.
  if (c.engine()) Fn(c.engine(), t.c_str());
  return c.Int(0);
}
template <int (*Fn)(LEAFVIEW_HANDLE)>
bool NoArgZero(Call& c) {
  if (c.argc != 0) return false;
  if (c.engine()) Fn(c.engine());
  return c.Int(0);
}
template <const char* (*Fn)(LEAFVIEW_HANDLE)>
bool NoArgString(Call& c) {
  if (c.argc != 0) return false;
  if (!c.engine()) return c.NoEngine(Answer::String);
  return c.Str(Fn(c.engine()));
}
// A named request with one free-text parameter.
bool TextRequest(Call& c, const char* message, const char* key) {
  std::string t;
  if (c.argc != 1 || !c.Text(0, t)) return false;
  if (!c.engine()) return c.NoEngine(Answer::Int);
  // Sends, for example, Search with "Keyword=" followed by the encoded keyword, and answers the
  // number the engine replies.
  return c.Reply(message, std::string(key) + "=" + c.Enc(t));
}
// A named request with one optional flag (1 when absent).
bool FlagRequest(Call& c, const char* message, const char* key) {
  int32_t f;
  if (!c.OptionalFlag(f)) return false;
  if (!c.engine()) return c.NoEngine(Answer::Int);
  // With no argument the flag is 1, so EnableEvent() sends "Enable=1" and EnableEvent(false) sends
  // "Enable=0".
  return c.Reply(message, std::string(key) + "=" + D(f));
}
// A named request on a field: a name and a flag.
bool FieldFlagRequest(Call& c, const char* message) {
  std::string t;
  int32_t f;
  if (c.argc != 2 || !c.Text(0, t) || !c.Flag(1, f)) return false;
  if (!c.engine()) return c.NoEngine(Answer::Int);
  // Both parts travel in one string: a field "a" with flag true gives "Name=" plus the encoded "a"
  // plus "&Flag=1".
  return c.Reply(message, "Name=" + c.Enc(t) + "&Flag=" + D(f));
}

// One row of the method table; answer chooses what NoEngine and NoEngineAnswer give back when
// there is no engine.
struct MethodDef {
  const char* name;
  bool handler;  // a method of its own rather than a generic forward
  Answer answer;
  bool (*run)(Call&);
};

// The order of this table is the index each handler entry point in kHandlers refers to, so rows
// must not be reordered without rebuilding kHandlers.
const MethodDef kMethods[] = {
    {"InitParam", true, Answer::Int,
     [](Call& c) {
       if (c.argc != 0) return false;
       // Answers whatever CreateEngineWindow returns; the call takes no arguments.
       return c.Int(c.self.CreateEngineWindow());
     }},
    {"PostMenuCommand", true, Answer::Int, OneNumberInt<LEAFVIEW_PostMenuCommand>},
    {"SendMenuCommand", true, Answer::Int, OneNumberInt<LEAFVIEW_SendMenuCommand>},
    {"EncodeParam", true, Answer::String,
     [](Call& c) {
       std::string t;
       if (c.argc != 1 || !c.Text(0, t)) return false;
       if (!c.engine()) return c.NoEngine(Answer::String);
       return c.Str(LEAFVIEW_EncodeParam(c.engine(), t.c_str()));
     }},
    {"ProcessMsg", true, Answer::String,
     [](Call& c) {
       std::string m, p;
       if (c.argc != 2 || !c.Text(0, m) || !c.Text(1, p)) return false;
       if (!c.engine()) return c.NoEngine(Answer::String);
       return c.Str(LEAFVIEW_ProcessMsg(c.engine(), m.c_str(), p.c_str()));
     }},
    {"GetVersion", true, Answer::String,
     [](Call& c) {
       // Takes any number of arguments and ignores them all.
       if (!c.engine()) return c.NoEngine(Answer::String);
       return c.Str(LEAFVIEW_ProcessMsg(c.engine(), "GetVersion", ""));
     }},
    {"CheckVersion", true, Answer::Int,
     [](Call& c) {
       std::string t;
       if (c.argc != 1 || !c.Text(0, t)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       return c.Reply("CheckVersion", "VER=" + t);  // sent as given, not encoded
     }},
    {"OpenURL", true, Answer::Int, OneTextInt<LEAFVIEW_OpenURL>},
    {"Open", false, Answer::Int,
     [](Call& c) {
       std::string t;
       // At least one string argument; further arguments are ignored and -1 is always passed as
       // the third engine argument.
       if (c.argc < 1 || !c.Text(0, t)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       return c.Int(LEAFVIEW_Open(c.engine(), t.c_str(), -1));
     }},
    {"OpenURLEnc", false, Answer::Int,
     [](Call& c) {
       std::string a, b, d;
       // The first three arguments must be strings; any beyond the third are ignored.
       if (c.argc < 3 || !c.Text(0, a) || !c.Text(1, b) || !c.Text(2, d)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       return c.Int(LEAFVIEW_OpenURLEnc(c.engine(), a.c_str(), b.c_str(), d.c_str()));
     }},
    {"Close", false, Answer::Int, NoArgInt<LEAFVIEW_Close>},
    {"GetCurPage", false, Answer::Int, NoArgInt<LEAFVIEW_GetCurPage>},
    {"SetCurPage", false, Answer::Int, OneNumberInt<LEAFVIEW_SetCurPage>},
    {"GetNumPages", false, Answer::Int, NoArgInt<LEAFVIEW_GetNumPages>},
    {"Save", false, Answer::Int, OneTextInt<LEAFVIEW_Save>},
    {"ShowToolbar", false, Answer::Int,
     [](Call& c) {
       int32_t f;
       if (!c.OptionalFlag(f)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       return c.Int(LEAFVIEW_ShowToolbar(c.engine(), f));
     }},
    {"ShowPanel", false, Answer::Int,
     [](Call& c) {
       std::string t;
       if (c.argc < 1 || !c.Text(0, t)) return false;
       int32_t f = 1;
       // The flag stays 1 unless exactly two arguments are given and the second reads as a flag;
       // ("x") and ("x", 0, 0) both send 1.
       if (c.argc != 2 || !c.Flag(1, f)) f = 1;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       return c.Int(LEAFVIEW_ShowPanel(c.engine(), t.c_str(), f));
     }},
    {"GetZoom", false, Answer::Int, NoArgInt<LEAFVIEW_GetZoom>},
    {"SetZoom", false, Answer::Int, OneNumberInt<LEAFVIEW_SetZoom>},
    {"ZoomIn", false, Answer::Int, NoArgInt<LEAFVIEW_ZoomIn>},
    {"ZoomOut", false, Answer::Int, NoArgInt<LEAFVIEW_ZoomOut>},
    {"SetSkin", false, Answer::Int, OneTextInt<LEAFVIEW_SetSkin>},
    {"ApplySkin", false, Answer::Int,
     [](Call& c) {
       std::string t;
       if (c.argc != 1 || !c.Text(0, t)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       // The skin is set, the ApplySkin property is raised, then the engine window is created
       // again; the page gets SetSkin's result and CreateEngineWindow's result is dropped.
       const int r = LEAFVIEW_SetSkin(c.engine(), t.c_str());
       LEAFVIEW_SetProperty(c.engine(), "ApplySkin", "1");
       c.self.CreateEngineWindow();
       return c.Int(r);
     }},
    {"Search", false, Answer::Int, [](Call& c) { return TextRequest(c, "Search", "Keyword"); }},
    {"SearchEx", false, Answer::Int,
     [](Call& c) {
       std::string t;
       if (c.argc < 1 || !c.Text(0, t)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       std::string params = "Keyword=" + c.Enc(t);
       int32_t page;
       // A page number is added only for exactly two arguments whose second is a number or numeric
       // string, not a bool: ("abc", 3) adds "&Page=3", while ("abc", true) sends the keyword
       // alone.
       if (c.argc == 2 && c.args[1].type != NPVariantType_Bool && c.Number(1, page)) params += "&Page=" + D(page);
       return c.Reply("SearchEx", params);
     }},
    {"SetTitle", false, Answer::Int, [](Call& c) { return TextRequest(c, "SetTitle", "Title"); }},
    {"EnableEvent", false, Answer::Int, [](Call& c) { return FlagRequest(c, "EnableEvent", "Enable"); }},
    {"SetSecData", false, Answer::Int,
     [](Call& c) {
       std::string a, b;
       if (c.argc != 2 || !c.Text(0, a) || !c.Text(1, b)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       return c.Int(LEAFVIEW_SetSecData(c.engine(), a.c_str(), b.c_str()));
     }},
    {"ShowUI", false, Answer::Int, [](Call& c) { return FlagRequest(c, "ShowUI", "Show"); }},
    {"ShowContextMenu", false, Answer::Int, [](Call& c) { return FlagRequest(c, "ShowContextMenu", "Show"); }},
    {"PrintAndLog", false, Answer::Int,
     [](Call& c) {
       int32_t f;
       if (c.argc != 1 || !c.Flag(0, f)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       // Exactly one flag is needed here, unlike FlagRequest: PrintAndLog(true) sends
       // "ClearLog=1".
       return c.Reply("PrintAndLog", "ClearLog=" + D(f));
     }},
    {"GetPrintLog", false, Answer::String,
     [](Call& c) {
       int32_t v = 0;
       if (c.argc > 1) return false;
       if (c.argc == 1) {
         // A bool argument is allowed but always counts as 0; a number or numeric string sets
         // ClearLog, and any other type fails the call.
         if (c.args[0].type != NPVariantType_Bool && !c.Number(0, v)) return false;
         if (c.args[0].type == NPVariantType_Bool) v = 0;
       }
       if (!c.engine()) return c.NoEngine(Answer::String);
       return c.Str(LEAFVIEW_ProcessMsg(c.engine(), "GetPrintLog", ("ClearLog=" + D(v)).c_str()));
     }},
    {"LoadPDF", true, Answer::Int, OneTextInt<LEAFVIEW_LoadPDF>},
    {"LoadPDFEnc", true, Answer::Int, OneTextInt<LEAFVIEW_LoadPDFEnc>},
    {"FormDataImport", true, Answer::Int, OneTextZero<LEAFVIEW_FormDataImport>},
    {"FormDataExport", true, Answer::Int, OneTextZero<LEAFVIEW_FormDataExport>},
    {"ShowField", true, Answer::Int, NoArgZero<LEAFVIEW_ShowField>},
    {"SignReset", true, Answer::Int, NoArgZero<LEAFVIEW_SignReset>},
    {"FormDataImportString", true, Answer::Int, OneTextZero<LEAFVIEW_FormDataImportString>},
    {"FormDataExportString", true, Answer::String, NoArgString<LEAFVIEW_FormDataExportString>},
    {"GetRequiredDataString", true, Answer::String, NoArgString<LEAFVIEW_GetRequiredDataString>},
    {"CheckRequiredFields", true, Answer::Int, NoArgInt<LEAFVIEW_CheckRequiredFields>},
    {"GetFieldData", false, Answer::String,
     [](Call& c) {
       std::string t;
       if (c.argc != 1 || !c.Text(0, t)) return false;
       if (!c.engine()) return c.NoEngine(Answer::String);
       return c.Str(LEAFVIEW_ProcessMsg(c.engine(), "GetFieldData", ("Name=" + c.Enc(t)).c_str()));
     }},
    {"SetFieldData", false, Answer::Int,
     [](Call& c) {
       std::string a, b;
       if (c.argc != 2 || !c.Text(0, a) || !c.Text(1, b)) return false;
       if (!c.engine()) return c.NoEngine(Answer::Int);
       const std::string name = c.Enc(a);  // the engine sees the name first, then the value
       return c.Reply("SetFieldData", "Name=" + name + "&Data=" + c.Enc(b));
     }},
    {"SetReadOnlyField", false, Answer::Int, [](Call& c) { return FieldFlagRequest(c, "SetReadOnlyField"); }},
    {"SetFocusField", false, Answer::Int, [](Call& c) { return TextRequest(c, "SetFocusField", "Name"); }},
    {"SetFieldRequired", false, Answer::Int, [](Call& c) { return FieldFlagRequest(c, "SetFieldRequired"); }},
    {"SetPasswordField", false, Answer::Int, [](Call& c) { return FieldFlagRequest(c, "SetPasswordField"); }},
    {"GetLastEventParam", false, Answer::String,
     [](Call& c) {
       std::string text;
       // The stored event text is swapped out, so a second call before the next event answers the
       // empty text; no engine is needed.
       text.swap(c.self.last_event_param());  // handed out once
       return c.Str(text.c_str());
     }},
};
// kHandlers and BuildMethodTable use the literal 49 as well, so a new method means changing all
// three together.
static_assert(sizeof(kMethods) / sizeof(kMethods[0]) == 49, "the page knows 49 methods");

// Linear, case-sensitive search returning the first row whose name matches exactly, or null.
const MethodDef* FindMethod(const std::string& name) {
  for (const MethodDef& m : kMethods)
    if (name == m.name) return &m;
  return nullptr;
}

bool RunHandler(nsPluginInstance& self, const NPVariant* args, uint32_t argc, NPVariant* result,
                const MethodDef& def) {
  Call c{self, args, argc, result};
  return def.run(c);
}

// Each handler method gets its own entry point in the method map.
template <size_t I>
bool Handler(nsPluginInstance& self, const NPVariant* args, uint32_t argc, NPVariant* result) {
  // Each index is a separate function with no captures, so a plain ScriptHandler pointer in
  // methodMap still knows which row of kMethods it runs.
  return RunHandler(self, args, argc, result, kMethods[I]);
}
template <size_t... I>
constexpr auto MakeHandlers(std::index_sequence<I...>) {
  return std::array<ScriptHandler, sizeof...(I)>{&Handler<I>...};
}
// Built once, with one entry point for every row, although BuildMethodTable stores only those of
// handler rows.
const auto kHandlers = MakeHandlers(std::make_index_sequence<49>());

struct PropertyDef {
  const char* name;
  NPVariantType type;
};
const PropertyDef kProperties[] = {
    {"Cookie", NPVariantType_String}, {"Title", NPVariantType_String}, {"Enc", NPVariantType_String},
    {"FileName", NPVariantType_String}, {"SecData", NPVariantType_String}, {"SiteSecKey", NPVariantType_String},
    {"SiteSecData", NPVariantType_String}, {"Data", NPVariantType_String}, {"DataEx", NPVariantType_String},
    {"FieldColor", NPVariantType_String}, {"FieldColorRequired", NPVariantType_String},
    {"FieldFocusColor", NPVariantType_String}, {"FieldFocusColorRequired", NPVariantType_String},
    {"XMLEncoding", NPVariantType_String}, {"FormFontMap", NPVariantType_String},
    {"CheckQueryURL", NPVariantType_String}, {"PrintQueryURL", NPVariantType_String},
    {"DipExt", NPVariantType_String}, {"DipDownloadURL", NPVariantType_String},
    {"DipUpdateURL", NPVariantType_String}, {"PUUrl", NPVariantType_String}, {"PUVersion", NPVariantType_String},
    {"PUSessionKey", NPVariantType_String},
    {"FastOpen", NPVariantType_Bool}, {"ShowField", NPVariantType_Bool}, {"ShowFieldFocus", NPVariantType_Bool},
    {"ShowUI", NPVariantType_Bool}, {"SaveUIState", NPVariantType_Bool},
    {"ShowToolbar", NPVariantType_Int32}, {"ShowFindToolbar", NPVariantType_Int32},
    {"ShowAnnotationToolbar", NPVariantType_Int32}, {"ShowPanel", NPVariantType_Int32},
    {"ShowOutline", NPVariantType_Int32}, {"ShowBookMark", NPVariantType_Int32},
    {"ShowPageThumb", NPVariantType_Int32}, {"ShowSearch", NPVariantType_Int32},
    {"ShowAnnotation", NPVariantType_Int32}, {"ShowSignature", NPVariantType_Int32},
    {"ShowContextMenu", NPVariantType_Int32}, {"HideContextMenu", NPVariantType_Int32},
};
// Only these names get a typed answer in GetProperty; any other name that is not a method is still
// passed to the engine and answered as text.
static_assert(sizeof(kProperties) / sizeof(kProperties[0]) == 40, "the page knows 40 properties");

// Identifiers reach the hooks as browser handles; their text is borrowed
// from the browser and given back after the call.
std::string IdentifierText(NPIdentifier id) {
  const NPNetscapeFuncs& b = Browser();
  // Without the browser's conversion function every identifier reads as the empty text, which
  // matches no method.
  if (!b.utf8fromidentifier) return std::string();
  // Given back even when the copy fails.
  const auto give_back = [&b](NPUTF8* p) {
    if (b.memfree) b.memfree(p);
  };
  // The deleter runs even if building the std::string throws, and then Guarded turns the exception
  // into the hook's failure value.
  std::unique_ptr<NPUTF8, decltype(give_back)> s(b.utf8fromidentifier(id), give_back);
  if (!s) return std::string();
  return std::string(s.get());
}

nsPluginInstance* Owner(NPObject* o) { return o ? static_cast<ScriptObject*>(o)->owner : nullptr; }

// Every hook answers the browser with its failure value when anything inside
// throws, and holds the instance while it may reach the engine or the page.
NPObject* Allocate(NPP, NPClass*) {
  // A failed allocation hands the browser null instead of throwing; owner starts null, so every
  // hook answers as for a detached object until an owner is set.
  auto* o = new (std::nothrow) ScriptObject();
  if (o) o->owner = nullptr;
  return o;
}
void Deallocate(NPObject* o) {
  auto* so = static_cast<ScriptObject*>(o);
  Guarded([&] {
    // Removes the object from its instance's set before it is freed, so the set never keeps the
    // address of a deleted object.
    if (so->owner) so->owner->ForgetScriptObject(so);
  });
  delete so;
}
void Invalidate(NPObject* o) {
  auto* so = static_cast<ScriptObject*>(o);
  Guarded([&] {
    if (so->owner) so->owner->ForgetScriptObject(so);
  });
  // After this, hooks find no owner: Invoke answers 0 or the empty text and property reads and
  // writes fail.
  so->owner = nullptr;
}
bool HasMethodHook(NPObject* o, NPIdentifier name) {
  return Guarded(false, [&] {
    const std::string n = IdentifierText(name);
    nsPluginInstance* owner = Owner(o);
    // A detached object still reports the names of kMethods as methods, so scripts keep calling
    // them and get the no-engine answers.
    return owner ? owner->HasMethod(n) : FindMethod(n) != nullptr;
  });
}
bool InvokeHook(NPObject* o, NPIdentifier name, const NPVariant* args, uint32_t argc, NPVariant* result) {
  return Guarded(false, [&] {
    const std::string n = IdentifierText(name);
    // A positive count with no argument array is refused before any helper reads args.
    if (argc > 0 && !args) return false;
    nsPluginInstance* owner = Owner(o);
    if (!owner) return nsPluginInstance::NoEngineAnswer(n, result);
    // Held across the call, because a handler may reach the page and the page may remove the
    // plug-in before the call returns.
    nsPluginInstance::Hold hold(owner);
    return owner->InvokeMethod(n, args, argc, result);
  });
}
bool InvokeDefaultHook(NPObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }
bool HasPropertyHook(NPObject* o, NPIdentifier name) {
  return Guarded(false, [&] {
    const std::string n = IdentifierText(name);
    nsPluginInstance* owner = Owner(o);
    // Every name that is not a method counts as a property, with or without an owner, matching
    // HasProperty.
    return owner ? owner->HasProperty(n) : FindMethod(n) == nullptr;
  });
}
bool GetPropertyHook(NPObject* o, NPIdentifier name, NPVariant* result) {
  return Guarded(false, [&] {
    const std::string n = IdentifierText(name);
    nsPluginInstance* owner = Owner(o);
    if (!owner || !result) return false;
    nsPluginInstance::Hold hold(owner);
    NPVariant v{};
    // The answer is built in a zeroed local variant and copied out only on success, so result is
    // untouched when the read fails.
    if (!owner->GetProperty(n, &v)) return false;
    *result = v;
    return true;
  });
}
bool SetPropertyHook(NPObject* o, NPIdentifier name, const NPVariant* value) {
  return Guarded(false, [&] {
    const std::string n = IdentifierText(name);
    nsPluginInstance* owner = Owner(o);
    // Writes fail on a detached object or a missing value, before any hold is taken.
    if (!owner || !value) return false;
    nsPluginInstance::Hold hold(owner);
    const NPVariant copy = *value;
    return owner->SetProperty(n, copy);
  });
}
bool RemovePropertyHook(NPObject*, NPIdentifier) { return false; }

// Only invocation and property access are wired; default invocation and property removal always
// fail, and enumeration and construction are left out.
NPClass g_script_class = {
    NP_CLASS_STRUCT_VERSION, Allocate,        Deallocate,      Invalidate,         HasMethodHook,
    InvokeHook,              InvokeDefaultHook, HasPropertyHook, GetPropertyHook, SetPropertyHook,
    RemovePropertyHook,      nullptr,         nullptr,
};

}  // namespace

NPClass* ScriptClass() { return &g_script_class; }

void nsPluginInstance::BuildMethodTable() {
  // Filled once; later calls leave the existing map as it is.
  if (!methodMap.empty()) return;
  // Handler rows store their own entry point; the other rows store null and are reached through
  // the table search in InvokeMethod.
  for (size_t i = 0; i < 49; ++i) methodMap[kMethods[i].name] = kMethods[i].handler ? kHandlers[i] : nullptr;
}

void nsPluginInstance::BuildPropertyTable() {
  if (!propertyMap.empty()) return;
  for (const PropertyDef& p : kProperties) propertyMap[p.name] = p.type;
}

// Counts both kinds of rows, so a generic forward is as much a method as a handler.
bool nsPluginInstance::HasMethod(const std::string& name) const { return methodMap.count(name) != 0; }

bool nsPluginInstance::InvokeMethod(const std::string& name, const NPVariant* args, uint32_t argc,
                                    NPVariant* result) {
  auto it = methodMap.find(name);
  if (it == methodMap.end() || !result) return false;
  // A null entry marks a generic forward: its row is found again by name and run the same way.
  if (it->second) return it->second(*this, args, argc, result);
  const MethodDef* def = FindMethod(name);  // the generic forwards, in table order
  return def && RunHandler(*this, args, argc, result, *def);
}

bool nsPluginInstance::NoEngineAnswer(const std::string& name, NPVariant* result) {
  const MethodDef* def = FindMethod(name);
  // Unknown names fail; known names answer 0 or the empty text according to the row's answer kind.
  if (!def || !result) return false;
  if (def->answer == Answer::Int) {
    result->type = NPVariantType_Int32;
    result->value.intValue = 0;
    return true;
  }
  return AnsiToNPString("", result);
}

bool nsPluginInstance::GetProperty(const std::string& name, NPVariant* result) {
  // Fails without an engine and for method names; any other name is asked of the engine.
  if (engine_ == 0 || methodMap.count(name)) return false;
  const std::string v = LEAFVIEW_GetProperty(engine_, name.c_str());
  auto it = propertyMap.find(name);
  if (it != propertyMap.end() && it->second == NPVariantType_Int32) {
    result->type = NPVariantType_Int32;
    // An Int32 property is read as a number: engine text "120" gives 120.
    result->value.intValue = cp949::AtoL(v);
    return true;
  }
  if (it != propertyMap.end() && it->second == NPVariantType_Bool) {
    result->type = NPVariantType_Bool;
    // A Bool property is true for any text that reads as nonzero, so "0" gives false and "2" gives
    // true.
    result->value.boolValue = cp949::AtoL(v) != 0;
    return true;
  }
  return AnsiToNPString(v, result);
}

bool nsPluginInstance::SetProperty(const std::string& name, const NPVariant& value) {
  // Unlike GetProperty, the name is neither checked against propertyMap nor refused when it names
  // a method: any name reaches the engine.
  if (engine_ == 0) return false;
  std::string text;
  switch (value.type) {
    case NPVariantType_String:
      text = Utf8ToAnsi(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length);
      break;
    case NPVariantType_Bool:
      text = value.value.boolValue ? "1" : "0";
      break;
    case NPVariantType_Int32:
      text = std::to_string(value.value.intValue);
      break;
    case NPVariantType_Double: {
      char buf[512];
      // Doubles go to the engine with five decimals: 2.5 becomes "2.50000".
      std::snprintf(buf, sizeof buf, "%.5f", value.value.doubleValue);
      text = buf;
      break;
    }
    default:
      // Null, void and object values are refused and the engine is not called.
      return false;
  }
  LEAFVIEW_SetProperty(engine_, name.c_str(), text.c_str());
  return true;
}

}  // namespace npleafview
