// The browser plug-in interface: the types, tables, error codes and variable
// numbers a plug-in and its browser exchange. Written for this bundle from
// what the viewer plug-in uses; the layout follows the interface's field order
// so that a browser's tables line up.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef int16_t NPError;
typedef uint8_t NPBool;
typedef void* NPIdentifier;
typedef char NPUTF8;

constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;

// The plug-in interface version this plug-in speaks, and the first minor
// version that carries scriptable objects.
constexpr uint16_t NP_VERSION_MINOR = 22;
constexpr uint16_t NPVERS_HAS_NPRUNTIME_SCRIPTING = 14;

// Variables the browser asks a plug-in for.
enum NPPVariable : int {
  NPPVpluginScriptableNPObject = 15,
};
typedef int NPNVariable;

struct NPP_t {
  void* pdata;  // the plug-in's own instance data
  void* ndata;  // the browser's
};
typedef NPP_t* NPP;

struct NPRect {
  uint16_t top, left, bottom, right;
};

enum NPWindowType { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

struct NPWindow {
  void* window;  // the native window handle
  int32_t x, y;
  uint32_t width, height;
  NPRect clipRect;
  NPWindowType type;
};

struct NPStream;
struct NPSavedData {
  int32_t len;
  void* buf;
};
typedef void NPPrint;
typedef int16_t NPReason;
typedef uint16_t NPMIMEType_len;
typedef char* NPMIMEType;

// Scriptable values.
enum NPVariantType {
  NPVariantType_Void = 0,
  NPVariantType_Null = 1,
  NPVariantType_Bool = 2,
  NPVariantType_Int32 = 3,
  NPVariantType_Double = 4,
  NPVariantType_String = 5,
  NPVariantType_Object = 6,
};

struct NPString {
  const NPUTF8* UTF8Characters;
  uint32_t UTF8Length;
};

struct NPObject;

struct NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
};

typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, struct NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                           NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPConstructFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                       NPVariant* result);

constexpr uint32_t NP_CLASS_STRUCT_VERSION = 1;

struct NPClass {
  uint32_t structVersion;
  NPAllocateFunctionPtr allocate;
  NPDeallocateFunctionPtr deallocate;
  NPInvalidateFunctionPtr invalidate;
  NPHasMethodFunctionPtr hasMethod;
  NPInvokeFunctionPtr invoke;
  NPInvokeDefaultFunctionPtr invokeDefault;
  NPHasPropertyFunctionPtr hasProperty;
  NPGetPropertyFunctionPtr getProperty;
  NPSetPropertyFunctionPtr setProperty;
  NPRemovePropertyFunctionPtr removeProperty;
  NPEnumerationFunctionPtr enumerate;
  NPConstructFunctionPtr construct;
};

struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
};

// The plug-in's table of entry points, filled by NP_GetEntryPoints.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*newp)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                  char* argv[], NPSavedData* saved);
  NPError (*destroy)(NPP instance, NPSavedData** save);
  NPError (*setwindow)(NPP instance, NPWindow* window);
  NPError (*newstream)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                       uint16_t* stype);
  NPError (*destroystream)(NPP instance, NPStream* stream, NPReason reason);
  void (*asfile)(NPP instance, NPStream* stream, const char* fname);
  int32_t (*writeready)(NPP instance, NPStream* stream);
  int32_t (*write)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
  void (*print)(NPP instance, NPPrint* platformPrint);
  int16_t (*event)(NPP instance, void* event);
  void (*urlnotify)(NPP instance, const char* url, NPReason reason, void* notifyData);
  void* javaClass;  // the browser's slot; the plug-in leaves it as it was
  NPError (*getvalue)(NPP instance, NPPVariable variable, void* value);
  NPError (*setvalue)(NPP instance, NPNVariable variable, void* value);
};

// The browser's table of services, in the interface's slot order. Only the
// slots a plug-in of this bundle calls carry a typed pointer; the others are
// kept so that the layout and the slot count line up.
typedef void (*NPNGenericFunc)();

struct NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*geturl)(NPP instance, const char* url, const char* window);
  NPNGenericFunc posturl, requestread, newstream, write, destroystream, status, uagent;
  void* (*memalloc)(uint32_t size);
  void (*memfree)(void* ptr);
  NPNGenericFunc memflush, reloadplugins, getJavaEnv, getJavaPeer, geturlnotify, posturlnotify,
      getvalue, setvalue, invalidaterect, invalidateregion, forceredraw, getstringidentifier,
      getstringidentifiers, getintidentifier, identifierisstring;
  NPUTF8* (*utf8fromidentifier)(NPIdentifier identifier);
  NPNGenericFunc intfromidentifier;
  NPObject* (*createobject)(NPP npp, NPClass* aClass);
  NPNGenericFunc retainobject, releaseobject, invoke, invokeDefault, evaluate, getproperty,
      setproperty, removeproperty, hasproperty, hasmethod, releasevariantvalue, setexception,
      pushpopupsenabledstate, poppopupsenabledstate, enumerate, pluginthreadasynccall, construct,
      getvalueforurl, setvalueforurl, getauthenticationinfo;
};

// The number of service slots a plug-in of this interface version knows.
constexpr size_t kNPNetscapeFuncsSlots = 48;
static_assert(sizeof(NPNetscapeFuncs) == offsetof(NPNetscapeFuncs, geturl) + kNPNetscapeFuncsSlots * sizeof(void*),
              "every slot is one pointer");

}  // extern "C"
