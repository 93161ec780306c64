// The plug-in interface as a browser lays it out, written here a second time
// without the plug-in's own header, from the interface's published field
// order (Windows form: NPWindow carries no ws_info). The plug-in's types must
// match it field by field, and the plug-in must work for a browser that
// knows only this definition.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NpTypes.h"
#include "Window.h"

namespace browser {

// The interface's error code, a signed 16-bit value; 0 is success, as the constants table in the
// first test checks against NPERR_NO_ERROR.
typedef int16_t Error;
// The per-instance handle the browser passes to every plug-in call; the second test only checks
// that newp has set pdata.
struct Instance {
  void* pdata;
  void* ndata;
};
// Data kept across instances; the second test passes none to either newp or destroy.
struct SavedData {
  int32_t len;
  void* buf;
};
// Four 16-bit edges with no padding, so 8 bytes at offsets 0, 2, 4 and 6; this holds only if the
// plug-in also uses unsigned 16-bit members in this order.
struct Rect {
  uint16_t top;
  uint16_t left;
  uint16_t bottom;
  uint16_t right;
};
// Ends at type, with no ws_info member. If the plug-in's NPWindow had one, every offset check
// below would still pass and only the size check of NPWindow would fail.
struct Window {
  void* window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  Rect clipRect;
  int32_t type;  // an enum: 1 window, 2 drawable
};
// Declared ahead because Variant and Class use Object pointers before its definition.
struct Object;
// A length-delimited text: UTF8Length counts bytes, and the characters need not end in a NUL,
// which is why the second test builds each std::string from pointer and length.
struct String {
  const char* UTF8Characters;
  uint32_t UTF8Length;
};
// The tag comes first and the union after it. On a typical 64-bit target the union is 16 bytes
// (String's pointer and length plus padding) and is 8-aligned by the double, so value starts at 8
// and sizeof(Variant) is 24.
struct Variant {
  int32_t type;  // 0 void, 1 null, 2 bool, 3 int32, 4 double, 5 string, 6 object
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    String stringValue;
    Object* objectValue;
  } value;
};
// The scripting object's function table in the interface's order. The plug-in fills it and the
// browser calls through it, as the second test does with invoke, setProperty and getProperty;
// names travel as opaque identifier pointers.
struct Class {
  uint32_t structVersion;
  Object* (*allocate)(Instance*, Class*);
  void (*deallocate)(Object*);
  void (*invalidate)(Object*);
  bool (*hasMethod)(Object*, void* name);
  bool (*invoke)(Object*, void* name, const Variant* args, uint32_t count, Variant* result);
  bool (*invokeDefault)(Object*, const Variant* args, uint32_t count, Variant* result);
  bool (*hasProperty)(Object*, void* name);
  bool (*getProperty)(Object*, void* name, Variant* result);
  bool (*setProperty)(Object*, void* name, const Variant* value);
  bool (*removeProperty)(Object*, void* name);
  bool (*enumerate)(Object*, void*** names, uint32_t* count);
  bool (*construct)(Object*, const Variant* args, uint32_t count, Variant* result);
};
// The header every scripting object starts with: the browser reaches the functions through _class
// and counts references in referenceCount.
struct Object {
  Class* _class;
  uint32_t referenceCount;
};
// The table the plug-in fills in NP_GetEntryPoints. javaClass is an untyped pointer that only
// holds its slot, so that getvalue and setvalue land at the offsets a browser expects.
struct PluginFuncs {
  uint16_t size;
  uint16_t version;
  Error (*newp)(char* type, Instance*, uint16_t mode, int16_t argc, char** argn, char** argv, SavedData*);
  Error (*destroy)(Instance*, SavedData**);
  Error (*setwindow)(Instance*, Window*);
  Error (*newstream)(Instance*, char* type, void* stream, uint8_t seekable, uint16_t* stype);
  Error (*destroystream)(Instance*, void* stream, int16_t reason);
  void (*asfile)(Instance*, void* stream, const char* fname);
  int32_t (*writeready)(Instance*, void* stream);
  int32_t (*write)(Instance*, void* stream, int32_t offset, int32_t len, void* buffer);
  void (*print)(Instance*, void* print);
  int16_t (*event)(Instance*, void* event);
  void (*urlnotify)(Instance*, const char* url, int16_t reason, void* data);
  void* javaClass;
  Error (*getvalue)(Instance*, int variable, void* value);
  Error (*setvalue)(Instance*, int variable, void* value);
};
// A service this browser leaves empty. An object pointer has a function pointer's size here, so
// the slot keeps every later entry in its place, while nothing can be called through it.
typedef void* Slot;
// The services table handed to NP_Initialize. Only the five services the second test supplies have
// a function type; the second test value-initializes the table, so every other slot there is null.
struct NetscapeFuncs {
  uint16_t size;
  uint16_t version;
  Error (*geturl)(Instance*, const char* url, const char* target);
  Slot posturl, requestread, newstream, write, destroystream, status, uagent;
  void* (*memalloc)(uint32_t size);
  void (*memfree)(void* p);
  Slot memflush, reloadplugins, getJavaEnv, getJavaPeer, geturlnotify, posturlnotify, getvalue, setvalue,
      invalidaterect, invalidateregion, forceredraw, getstringidentifier, getstringidentifiers, getintidentifier,
      identifierisstring;
  char* (*utf8fromidentifier)(void* identifier);
  Slot intfromidentifier;
  Object* (*createobject)(Instance*, Class*);
  Slot retainobject, releaseobject, invoke, invokeDefault, evaluate, getproperty, setproperty, removeproperty,
      hasproperty, hasmethod, releasevariantvalue, setexception, pushpopupsenabledstate, poppopupsenabledstate,
      enumerate, pluginthreadasynccall, construct, getvalueforurl, setvalueforurl, getauthenticationinfo;
};

}  // namespace browser

namespace {

// One row of the layout check: a field's offset and size in the plug-in's type and in the
// browser's copy.
struct Field {
  const char* name;
  size_t plugin_offset, browser_offset, plugin_size, browser_size;
};
// Builds a Field from both definitions. The name is stringized, e.g. "NPVariant.value.boolValue",
// for the failure trace; offsetof accepts a nested member path through the union; and sizeof does
// not evaluate its operand, so the null pointer is never dereferenced.
#define FIELD(plugin_type, browser_type, field)                                                       \
  Field {                                                                                              \
    #plugin_type "." #field, offsetof(plugin_type, field), offsetof(browser::browser_type, field),    \
        sizeof(static_cast<plugin_type*>(nullptr)->field),                                             \
        sizeof(static_cast<browser::browser_type*>(nullptr)->field)                                    \
  }

// Three checks: each browser field's offset and size, the size of each type, and the numeric
// constants a browser relies on. The size pass also catches members the browser copy lacks and
// differing trailing padding, which no field row can see.
TEST(NpapiLayout, EveryFieldSitsWhereTheBrowserLooksForIt) {
  const Field fields[] = {
      FIELD(NPP_t, Instance, pdata), FIELD(NPP_t, Instance, ndata),
      FIELD(NPSavedData, SavedData, len), FIELD(NPSavedData, SavedData, buf),
      FIELD(NPRect, Rect, top), FIELD(NPRect, Rect, left), FIELD(NPRect, Rect, bottom), FIELD(NPRect, Rect, right),
      FIELD(NPWindow, Window, window), FIELD(NPWindow, Window, x), FIELD(NPWindow, Window, y),
      FIELD(NPWindow, Window, width), FIELD(NPWindow, Window, height), FIELD(NPWindow, Window, clipRect),
      FIELD(NPWindow, Window, type),
      FIELD(NPString, String, UTF8Characters), FIELD(NPString, String, UTF8Length),
      FIELD(NPVariant, Variant, type), FIELD(NPVariant, Variant, value),
      FIELD(NPVariant, Variant, value.boolValue), FIELD(NPVariant, Variant, value.intValue),
      FIELD(NPVariant, Variant, value.doubleValue), FIELD(NPVariant, Variant, value.stringValue),
      FIELD(NPVariant, Variant, value.objectValue),
      FIELD(NPObject, Object, _class), FIELD(NPObject, Object, referenceCount),
      FIELD(NPClass, Class, structVersion), FIELD(NPClass, Class, allocate), FIELD(NPClass, Class, deallocate),
      FIELD(NPClass, Class, invalidate), FIELD(NPClass, Class, hasMethod), FIELD(NPClass, Class, invoke),
      FIELD(NPClass, Class, invokeDefault), FIELD(NPClass, Class, hasProperty), FIELD(NPClass, Class, getProperty),
      FIELD(NPClass, Class, setProperty), FIELD(NPClass, Class, removeProperty), FIELD(NPClass, Class, enumerate),
      FIELD(NPClass, Class, construct),
      FIELD(NPPluginFuncs, PluginFuncs, size), FIELD(NPPluginFuncs, PluginFuncs, version),
      FIELD(NPPluginFuncs, PluginFuncs, newp), FIELD(NPPluginFuncs, PluginFuncs, destroy),
      FIELD(NPPluginFuncs, PluginFuncs, setwindow), FIELD(NPPluginFuncs, PluginFuncs, newstream),
      FIELD(NPPluginFuncs, PluginFuncs, destroystream), FIELD(NPPluginFuncs, PluginFuncs, asfile),
      FIELD(NPPluginFuncs, PluginFuncs, writeready), FIELD(NPPluginFuncs, PluginFuncs, write),
      FIELD(NPPluginFuncs, PluginFuncs, print), FIELD(NPPluginFuncs, PluginFuncs, event),
      FIELD(NPPluginFuncs, PluginFuncs, urlnotify), FIELD(NPPluginFuncs, PluginFuncs, javaClass),
      FIELD(NPPluginFuncs, PluginFuncs, getvalue), FIELD(NPPluginFuncs, PluginFuncs, setvalue),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, size), FIELD(NPNetscapeFuncs, NetscapeFuncs, version),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, geturl), FIELD(NPNetscapeFuncs, NetscapeFuncs, posturl),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, requestread), FIELD(NPNetscapeFuncs, NetscapeFuncs, newstream),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, write), FIELD(NPNetscapeFuncs, NetscapeFuncs, destroystream),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, status), FIELD(NPNetscapeFuncs, NetscapeFuncs, uagent),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, memalloc), FIELD(NPNetscapeFuncs, NetscapeFuncs, memfree),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, memflush), FIELD(NPNetscapeFuncs, NetscapeFuncs, reloadplugins),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, getJavaEnv), FIELD(NPNetscapeFuncs, NetscapeFuncs, getJavaPeer),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, geturlnotify), FIELD(NPNetscapeFuncs, NetscapeFuncs, posturlnotify),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, getvalue), FIELD(NPNetscapeFuncs, NetscapeFuncs, setvalue),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, invalidaterect), FIELD(NPNetscapeFuncs, NetscapeFuncs, invalidateregion),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, forceredraw),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, getstringidentifier),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, getstringidentifiers),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, getintidentifier),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, identifierisstring),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, utf8fromidentifier),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, intfromidentifier), FIELD(NPNetscapeFuncs, NetscapeFuncs, createobject),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, retainobject), FIELD(NPNetscapeFuncs, NetscapeFuncs, releaseobject),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, invoke), FIELD(NPNetscapeFuncs, NetscapeFuncs, invokeDefault),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, evaluate), FIELD(NPNetscapeFuncs, NetscapeFuncs, getproperty),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, setproperty), FIELD(NPNetscapeFuncs, NetscapeFuncs, removeproperty),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, hasproperty), FIELD(NPNetscapeFuncs, NetscapeFuncs, hasmethod),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, releasevariantvalue),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, setexception),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, pushpopupsenabledstate),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, poppopupsenabledstate),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, enumerate),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, pluginthreadasynccall),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, construct), FIELD(NPNetscapeFuncs, NetscapeFuncs, getvalueforurl),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, setvalueforurl),
      FIELD(NPNetscapeFuncs, NetscapeFuncs, getauthenticationinfo),
  };
  // SCOPED_TRACE tags every failure in this pass with the field name, and EXPECT keeps going, so
  // one run lists every mismatching field.
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.plugin_offset, f.browser_offset);
    EXPECT_EQ(f.plugin_size, f.browser_size);
  }
  struct Size {
    const char* name;
    size_t plugin, browser;
  };
  // Besides the structures, the scalar and enum types are checked. An enum's size is left to the
  // compiler, so NPPVariable, NPVariantType and NPWindowType are compared with the fixed widths
  // the browser passes them as: int, int32_t and int32_t.
  const Size sizes[] = {
      {"NPP_t", sizeof(NPP_t), sizeof(browser::Instance)},
      {"NPSavedData", sizeof(NPSavedData), sizeof(browser::SavedData)},
      {"NPRect", sizeof(NPRect), sizeof(browser::Rect)},
      {"NPWindow", sizeof(NPWindow), sizeof(browser::Window)},
      {"NPString", sizeof(NPString), sizeof(browser::String)},
      {"NPVariant", sizeof(NPVariant), sizeof(browser::Variant)},
      {"NPObject", sizeof(NPObject), sizeof(browser::Object)},
      {"NPClass", sizeof(NPClass), sizeof(browser::Class)},
      {"NPPluginFuncs", sizeof(NPPluginFuncs), sizeof(browser::PluginFuncs)},
      {"NPNetscapeFuncs", sizeof(NPNetscapeFuncs), sizeof(browser::NetscapeFuncs)},
      {"NPError", sizeof(NPError), sizeof(browser::Error)},
      {"NPBool", sizeof(NPBool), sizeof(uint8_t)},
      {"NPReason", sizeof(NPReason), sizeof(int16_t)},
      {"NPPVariable", sizeof(NPPVariable), sizeof(int)},
      {"NPVariantType", sizeof(NPVariantType), sizeof(int32_t)},
      {"NPWindowType", sizeof(NPWindowType), sizeof(int32_t)},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.plugin, s.browser);
  }
  struct Number {
    const char* name;
    long plugin, browser;
  };
  // The browser's side of each constant is a literal. The variant and window type values match the
  // comments in Variant and Window, and 15 is the variable the second test passes to getvalue to
  // ask for the scripting object.
  const Number numbers[] = {
      {"NPERR_NO_ERROR", NPERR_NO_ERROR, 0},
      {"NPERR_GENERIC_ERROR", NPERR_GENERIC_ERROR, 1},
      {"NPERR_INVALID_INSTANCE_ERROR", NPERR_INVALID_INSTANCE_ERROR, 2},
      {"NPERR_INVALID_FUNCTABLE_ERROR", NPERR_INVALID_FUNCTABLE_ERROR, 3},
      {"NPERR_MODULE_LOAD_FAILED_ERROR", NPERR_MODULE_LOAD_FAILED_ERROR, 4},
      {"NPERR_OUT_OF_MEMORY_ERROR", NPERR_OUT_OF_MEMORY_ERROR, 5},
      {"NPERR_INCOMPATIBLE_VERSION_ERROR", NPERR_INCOMPATIBLE_VERSION_ERROR, 8},
      {"NPPVpluginScriptableNPObject", NPPVpluginScriptableNPObject, 15},
      {"NPVERS_HAS_NPRUNTIME_SCRIPTING", NPVERS_HAS_NPRUNTIME_SCRIPTING, 14},
      {"NPVariantType_Void", NPVariantType_Void, 0},
      {"NPVariantType_Null", NPVariantType_Null, 1},
      {"NPVariantType_Bool", NPVariantType_Bool, 2},
      {"NPVariantType_Int32", NPVariantType_Int32, 3},
      {"NPVariantType_Double", NPVariantType_Double, 4},
      {"NPVariantType_String", NPVariantType_String, 5},
      {"NPVariantType_Object", NPVariantType_Object, 6},
      {"NPWindowTypeWindow", NPWindowTypeWindow, 1},
      {"NPWindowTypeDrawable", NPWindowTypeDrawable, 2},
  };
  // Both sides are held as long, so enum constants and macros compare by value.
  for (const Number& n : numbers) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(n.plugin, n.browser);
  }
}

// A browser built on the definition above alone drives the plug-in: the
// tables, the instance, the window, the scripting object and an event.
std::vector<std::string> g_urls;
// Records each requested URL in order and reports success, ignoring the target; the test reads the
// plug-in's javascript: event URLs from g_urls.
browser::Error GetUrl(browser::Instance*, const char* url, const char*) {
  g_urls.push_back(url);
  return 0;
}
// MemAlloc and MemFree sit on malloc and free, so text the plug-in allocates through memalloc can
// be released with MemFree, as the second test does with returned strings.
void* MemAlloc(uint32_t size) { return std::malloc(size); }
void MemFree(void* p) { std::free(p); }
// In this browser an identifier is the pointer to the name's C string itself, as the invoke and
// property calls below pass them, so converting one is a copy; strdup allocates with malloc, which
// matches MemFree.
char* Utf8FromIdentifier(void* id) { return strdup(static_cast<const char*>(id)); }
// Follows a browser's object creation: the class's allocate makes the object, so the class must
// supply allocate, and then the browser sets the class and the first reference.
browser::Object* CreateObject(browser::Instance* npp, browser::Class* cls) {
  browser::Object* o = cls->allocate(npp, cls);
  o->_class = cls;
  o->referenceCount = 1;
  return o;
}

// Loads the built plug-in and drives it only through the browser definition above: both tables, an
// instance with a name attribute, a window, methods and a property of the scripting object, and
// one document event delivered through the window.
TEST(NpapiLayout, ABrowserOfTheSecondDefinitionDrivesThePlugin) {
  // NPLEAFVIEW_SO overrides the library path; otherwise the loader's search finds
  // libnpleafview.so. RTLD_NOW binds every symbol at load, so a missing one fails here with
  // dlerror's message instead of at a later call.
  const char* path = std::getenv("NPLEAFVIEW_SO");
  void* lib = dlopen(path ? path : "libnpleafview.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto get_entry_points = reinterpret_cast<browser::Error (*)(browser::PluginFuncs*)>(dlsym(lib, "NP_GetEntryPoints"));
  auto initialize = reinterpret_cast<browser::Error (*)(browser::NetscapeFuncs*)>(dlsym(lib, "NP_Initialize"));
  auto shutdown = reinterpret_cast<browser::Error (*)()>(dlsym(lib, "NP_Shutdown"));
  // All three exports are required: the two set up before any instance exists, and shutdown ends
  // the run.
  ASSERT_TRUE(get_entry_points && initialize && shutdown);

  // Value-initialized, so any entry the plug-in leaves unset is null; size tells the plug-in how
  // large this browser's table is.
  browser::PluginFuncs plugin{};
  plugin.size = sizeof plugin;
  // Only the services set below are non-null, so any call to another service during this run would
  // go through a null pointer.
  browser::NetscapeFuncs services{};
  services.size = sizeof services;
  services.version = 27;
  services.geturl = GetUrl;
  services.memalloc = MemAlloc;
  services.memfree = MemFree;
  services.utf8fromidentifier = Utf8FromIdentifier;
  services.createobject = CreateObject;
  // Entry points first, then NP_Initialize with the services table alone, which is the Windows
  // order; the Unix form of NP_Initialize takes both tables.
  ASSERT_EQ(get_entry_points(&plugin), 0);
  EXPECT_EQ(plugin.version, 22);
  ASSERT_EQ(initialize(&services), 0);

  browser::Instance instance{};
  char mime[] = "application/pdf";
  char name[] = "name", value[] = "viewer1";
  char* argn[] = {name};
  char* argv[] = {value};
  // One attribute, name=viewer1, passed as the parallel arrays argn and argv with argc 1; that
  // name comes back later in the event URL's function name. No saved data is passed.
  ASSERT_EQ(plugin.newp(mime, &instance, 1, 1, argn, argv, nullptr), 0);
  ASSERT_NE(instance.pdata, nullptr);
  // A 320 by 200 window. The NPWindow reports the same size with type 1, a window rather than a
  // drawable, and x, y and clipRect stay zero.
  HWND hwnd = CreateWindowSimple(nullptr, 320, 200);
  browser::Window window{};
  window.window = hwnd;
  window.width = 320;
  window.height = 200;
  window.type = 1;
  ASSERT_EQ(plugin.setwindow(&instance, &window), 0);

  browser::Object* object = nullptr;
  // By the constants table above, variable 15 is NPPVpluginScriptableNPObject. The plug-in writes
  // an Object pointer through the void*, so the target must be a pointer-sized slot.
  ASSERT_EQ(plugin.getvalue(&instance, 15, &object), 0);
  ASSERT_NE(object, nullptr);
  browser::Variant result{};
  // Method names go in as plain C strings, this browser's identifier form. GetZoom answers with an
  // int32 variant (type 3) holding 100.
  ASSERT_TRUE(object->_class->invoke(object, const_cast<char*>("GetZoom"), nullptr, 0, &result));
  EXPECT_EQ(result.type, 3);
  EXPECT_EQ(result.value.intValue, 100);
  // A string variant (type 5) given by pointer and length. EncodeParam turns "a b" into "a%20b",
  // which is compared by length because the returned text need not end in a NUL.
  browser::Variant text{};
  text.type = 5;
  text.value.stringValue.UTF8Characters = "a b";
  text.value.stringValue.UTF8Length = 3;
  ASSERT_TRUE(object->_class->invoke(object, const_cast<char*>("EncodeParam"), &text, 1, &result));
  ASSERT_EQ(result.type, 5);
  EXPECT_EQ(std::string(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length), "a%20b");
  // The returned characters are the caller's to free. The releasevariantvalue slot is empty, so
  // the test frees them itself with MemFree, which matches memalloc's malloc.
  MemFree(const_cast<char*>(result.value.stringValue.UTF8Characters));
  browser::Variant half{};
  half.type = 4;
  half.value.doubleValue = 1.5;
  // A double (type 4) written to Title comes back as the string "1.50000", so the property keeps
  // text rather than the variant.
  EXPECT_TRUE(object->_class->setProperty(object, const_cast<char*>("Title"), &half));
  ASSERT_TRUE(object->_class->getProperty(object, const_cast<char*>("Title"), &result));
  ASSERT_EQ(result.type, 5);
  EXPECT_EQ(std::string(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length), "1.50000");
  MemFree(const_cast<char*>(result.value.stringValue.UTF8Characters));

  // Cleared so that only the URL raised by the posted message is compared. PumpMessages lets the
  // window handle the message before the check, and the plug-in answers through geturl with a
  // javascript: URL built from the name attribute.
  g_urls.clear();
  PostMessageA(hwnd, WM_USER + 100, 41, 0);
  PumpMessages();
  EXPECT_EQ(g_urls, std::vector<std::string>{"javascript:viewer1_DocPrinted();void(0);"});

  // With retainobject and releaseobject empty, the test drops its reference itself, as a browser's
  // release would: deallocate when the count reaches zero. The object goes before the instance,
  // the instance before NP_Shutdown, and the window last.
  if (--object->referenceCount == 0) object->_class->deallocate(object);
  EXPECT_EQ(plugin.destroy(&instance, nullptr), 0);
  EXPECT_EQ(shutdown(), 0);
  DestroyWindow(hwnd);
}

}  // namespace
