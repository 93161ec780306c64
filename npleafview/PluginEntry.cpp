// The plug-in's exported entry points and the table of NPP_ functions the
// browser calls.
#include <string>
#include <vector>

#include "Gdiplus.h"
#include "PluginInstance.h"
#include "internal/PluginModule.h"

using npleafview::Guarded;
using npleafview::nsPluginInstance;
using npleafview::nsPluginInstanceBase;

namespace {

// Zero means GDI+ is not running: NP_Initialize starts it only while the token is zero, and
// NP_Shutdown puts it back to zero so a later NP_Initialize starts it again.
uintptr_t g_gdiplus_token = 0;

// Every object the plug-in hands the browser is an nsPluginInstance.
nsPluginInstance* Plugin(NPP instance) {
  // NPP_New stores the pointer as nsPluginInstanceBase*, so it goes back through that type before
  // the downcast; a direct cast from void* would give a wrong address if the base were not at
  // offset zero. A null instance yields null.
  return instance ? static_cast<nsPluginInstance*>(static_cast<nsPluginInstanceBase*>(instance->pdata)) : nullptr;
}

// The instance must not be null, since its pdata is written. Release deletes the object at once
// only when holds_ is zero; otherwise the last Hold's destructor deletes it.
void DestroyPlugin(NPP instance) {
  nsPluginInstance* plugin = Plugin(instance);
  instance->pdata = nullptr;  // the browser must not reach the object again
  nsPluginInstance::Release(plugin);
}

// The entry points below answer the browser with the failure value of each
// when anything inside throws: nothing may unwind into the browser.

NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*) {
  // The failure value is out of memory, so a throw from new or from the constructor, which frees
  // its engine and rethrows, is reported that way; pdata is set only once construction has
  // finished.
  return Guarded(NPERR_OUT_OF_MEMORY_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* plugin = new nsPluginInstance(instance, argc, argn, argv);
    instance->pdata = plugin;
    return NPERR_NO_ERROR;
  });
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    // Shutdown runs first, retiring or closing the engine and restoring the window procedure, so
    // no window message reaches the object while Release drops it.
    if (nsPluginInstanceBase* plugin = Plugin(instance)) {
      plugin->Shutdown();
      DestroyPlugin(instance);
    }
    return NPERR_NO_ERROR;
  });
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    if (!window) return NPERR_GENERIC_ERROR;
    nsPluginInstance* plugin = Plugin(instance);
    if (!plugin) return NPERR_GENERIC_ERROR;
    // The Hold keeps the object alive through AttachWindow and SetWindow: if DestroyPlugin
    // releases it below, the delete waits until the Hold ends on return.
    nsPluginInstance::Hold hold(plugin);
    // Attaching happens once, on the first call that brings a native window; later calls only pass
    // the window on to SetWindow.
    if (!plugin->IsAttached() && window->window) {
      if (!plugin->AttachWindow(window)) {
        DestroyPlugin(instance);
        return NPERR_MODULE_LOAD_FAILED_ERROR;
      }
    }
    return plugin->SetWindow(window);
  });
}

NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* plugin = Plugin(instance);
    return plugin ? plugin->NewStream(type, stream, seekable, stype) : NPERR_GENERIC_ERROR;
  });
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* plugin = Plugin(instance);
    return plugin ? plugin->DestroyStream(stream, reason) : NPERR_GENERIC_ERROR;
  });
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  Guarded([&] {
    if (nsPluginInstanceBase* plugin = Plugin(instance)) plugin->StreamAsFile(stream, fname);
  });
}

int32_t NPP_WriteReady(NPP instance, NPStream* stream) {
  return Guarded(int32_t{0}, [&] {
    nsPluginInstanceBase* plugin = Plugin(instance);
    // Without an object a fixed non-zero count is returned, so the browser keeps delivering; a
    // throw answers zero.
    return plugin ? plugin->WriteReady(stream) : 0x0FFFFFFF;
  });
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  return Guarded(int32_t{-1}, [&] {
    nsPluginInstanceBase* plugin = Plugin(instance);
    // Returning len without an object claims every byte taken, so the stream goes on and the data
    // is dropped; a throw answers -1, which NPAPI treats as a stream error.
    return plugin ? plugin->Write(stream, offset, len, buffer) : len;
  });
}

void NPP_Print(NPP instance, NPPrint* print) {
  Guarded([&] {
    if (nsPluginInstanceBase* plugin = Plugin(instance)) plugin->Print(print);
  });
}

int16_t NPP_HandleEvent(NPP instance, void* event) {
  return Guarded(int16_t{0}, [&] {
    nsPluginInstanceBase* plugin = Plugin(instance);
    // Zero tells the browser the event was not handled, both without an object and on a throw.
    return plugin ? plugin->HandleEvent(event) : int16_t{0};
  });
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData) {
  Guarded([&] {
    if (nsPluginInstanceBase* plugin = Plugin(instance)) plugin->URLNotify(url, reason, notifyData);
  });
}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* plugin = Plugin(instance);
    return plugin ? plugin->GetValue(variable, value) : NPERR_GENERIC_ERROR;
  });
}

NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    nsPluginInstanceBase* plugin = Plugin(instance);
    return plugin ? plugin->SetValue(variable, value) : NPERR_GENERIC_ERROR;
  });
}

}  // namespace

extern "C" {

BUNDLE_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* funcs) {
  if (!funcs) return NPERR_INVALID_FUNCTABLE_ERROR;
  funcs->version = NP_VERSION_MINOR;
  funcs->newp = NPP_New;
  funcs->destroy = NPP_Destroy;
  funcs->setwindow = NPP_SetWindow;
  funcs->newstream = NPP_NewStream;
  funcs->destroystream = NPP_DestroyStream;
  funcs->asfile = NPP_StreamAsFile;
  funcs->writeready = NPP_WriteReady;
  funcs->write = NPP_Write;
  funcs->print = NPP_Print;
  funcs->event = NPP_HandleEvent;
  funcs->urlnotify = NPP_URLNotify;
  funcs->getvalue = NPP_GetValue;
  funcs->setvalue = NPP_SetValue;
  return NPERR_NO_ERROR;
}

BUNDLE_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser) {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
    // The high byte is the major version and must be zero; the low byte must reach
    // NPVERS_HAS_NPRUNTIME_SCRIPTING, since GetValue builds scripting objects with the browser's
    // createobject. A table with version 0x0100 is refused.
    if ((browser->version >> 8) != 0 || (browser->version & 0xFF) < NPVERS_HAS_NPRUNTIME_SCRIPTING)
      return NPERR_INCOMPATIBLE_VERSION_ERROR;
    npleafview::CopyBrowserTable(*browser);
    // The token doubles as the started flag, so a second NP_Initialize without NP_Shutdown does
    // not start GDI+ again.
    if (g_gdiplus_token == 0) {
      Gdiplus::GdiplusStartupInput input;
      Gdiplus::GdiplusStartup(&g_gdiplus_token, &input, nullptr);
    }
    return NPERR_NO_ERROR;
  });
}

BUNDLE_EXPORT NPError NP_Shutdown() {
  return Guarded(NPERR_GENERIC_ERROR, [&] {
    if (g_gdiplus_token != 0) Gdiplus::GdiplusShutdown(g_gdiplus_token);
    g_gdiplus_token = 0;
    return NPERR_NO_ERROR;
  });
}

// How a browser on this platform learns the plug-in's MIME types: one
// "type:extensions:description" entry per registered type, made from the
// same three registration lists the plug-in carries.
BUNDLE_EXPORT const char* NP_GetMIMEDescription() {
  return Guarded(static_cast<const char*>(nullptr), [&] {
    // The text is built on the first call and kept in a function-local static, so the returned
    // pointer stays valid for the module's life and later calls reuse it.
    static const std::string description = [] {
      // Splits on '|' keeping empty parts: "a||b" gives a, an empty part and b, and an empty
      // string gives one empty part.
      auto split = [](std::string s) {
        std::vector<std::string> parts;
        size_t start = 0, bar;
        while ((bar = s.find('|', start)) != std::string::npos) {
          parts.push_back(s.substr(start, bar - start));
          start = bar + 1;
        }
        parts.push_back(s.substr(start));
        return parts;
      };
      // Entries 0, 1 and 2 of kRegistration give the types, extensions and descriptions, matched
      // by position.
      const auto types = split(npleafview::kRegistration[0].value);
      const auto extents = split(npleafview::kRegistration[1].value);
      const auto names = split(npleafview::kRegistration[2].value);
      std::string out;
      // One entry per type; a shorter list leaves that field empty. Example: types "t1|t2",
      // extensions "e1" and descriptions "n1|n2" give "t1:e1:n1;t2::n2".
      for (size_t i = 0; i < types.size(); ++i) {
        if (i) out += ";";
        out += types[i] + ":" + (i < extents.size() ? extents[i] : "") + ":" + (i < names.size() ? names[i] : "");
      }
      return out;
    }();
    return description.c_str();
  });
}

}  // extern "C"
