// The plug-in's exported entry points and the table of NPP_ functions the
// browser calls.
#include <new>
#include <string>
#include <vector>

#include "Gdiplus.h"
#include "PluginInstance.h"
#include "internal/PluginModule.h"

using npleafview::nsPluginInstance;
using npleafview::nsPluginInstanceBase;

namespace {

uintptr_t g_gdiplus_token = 0;

nsPluginInstanceBase* Plugin(NPP instance) {
  return instance ? static_cast<nsPluginInstanceBase*>(instance->pdata) : nullptr;
}

void DestroyPlugin(NPP instance) {
  delete Plugin(instance);
  instance->pdata = nullptr;  // the browser must not reach the freed object again
}

NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = nullptr;
  try {
    plugin = new nsPluginInstance(instance, argc, argn, argv);
  } catch (const std::bad_alloc&) {
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  instance->pdata = plugin;
  return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (nsPluginInstanceBase* plugin = Plugin(instance)) {
    plugin->Shutdown();
    DestroyPlugin(instance);
  }
  return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (!window) return NPERR_GENERIC_ERROR;
  nsPluginInstanceBase* plugin = Plugin(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  if (!plugin->IsAttached() && window->window) {
    if (!plugin->AttachWindow(window)) {
      DestroyPlugin(instance);
      return NPERR_MODULE_LOAD_FAILED_ERROR;
    }
  }
  return plugin->SetWindow(window);
}

NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->NewStream(type, stream, seekable, stype) : NPERR_GENERIC_ERROR;
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->DestroyStream(stream, reason) : NPERR_GENERIC_ERROR;
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  if (nsPluginInstanceBase* plugin = Plugin(instance)) plugin->StreamAsFile(stream, fname);
}

int32_t NPP_WriteReady(NPP instance, NPStream* stream) {
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->WriteReady(stream) : 0x0FFFFFFF;
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->Write(stream, offset, len, buffer) : len;
}

void NPP_Print(NPP instance, NPPrint* print) {
  if (nsPluginInstanceBase* plugin = Plugin(instance)) plugin->Print(print);
}

int16_t NPP_HandleEvent(NPP instance, void* event) {
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->HandleEvent(event) : 0;
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData) {
  if (nsPluginInstanceBase* plugin = Plugin(instance)) plugin->URLNotify(url, reason, notifyData);
}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->GetValue(variable, value) : NPERR_GENERIC_ERROR;
}

NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  nsPluginInstanceBase* plugin = Plugin(instance);
  return plugin ? plugin->SetValue(variable, value) : NPERR_GENERIC_ERROR;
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
  if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
  if ((browser->version >> 8) != 0 || (browser->version & 0xFF) < NPVERS_HAS_NPRUNTIME_SCRIPTING)
    return NPERR_INCOMPATIBLE_VERSION_ERROR;
  npleafview::CopyBrowserTable(*browser);
  if (g_gdiplus_token == 0) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&g_gdiplus_token, &input, nullptr);
  }
  return NPERR_NO_ERROR;
}

BUNDLE_EXPORT NPError NP_Shutdown() {
  if (g_gdiplus_token != 0) Gdiplus::GdiplusShutdown(g_gdiplus_token);
  g_gdiplus_token = 0;
  return NPERR_NO_ERROR;
}

// How a browser on this platform learns the plug-in's MIME types: one
// "type:extensions:description" entry per registered type, made from the
// same three registration lists the plug-in carries.
BUNDLE_EXPORT const char* NP_GetMIMEDescription() {
  static const std::string description = [] {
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
    const auto types = split(npleafview::kRegistration[0].value);
    const auto extents = split(npleafview::kRegistration[1].value);
    const auto names = split(npleafview::kRegistration[2].value);
    std::string out;
    for (size_t i = 0; i < types.size(); ++i) {
      if (i) out += ";";
      out += types[i] + ":" + (i < extents.size() ? extents[i] : "") + ":" + (i < names.size() ? names[i] : "");
    }
    return out;
  }();
  return description.c_str();
}

}  // extern "C"
