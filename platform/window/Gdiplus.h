// Start-up and shut-down of the graphics library, which a plug-in brackets
// its life with. Nothing is drawn through it here; the tokens are counted so
// that a caller can see the library is started once and stopped again.
#pragma once

#include <cstdint>

namespace Gdiplus {

enum Status { Ok = 0, InvalidParameter = 2 };

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int SuppressBackgroundThread = 0;
  int SuppressExternalCodecs = 0;
};

struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

BUNDLE_EXPORT Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input,
                                    GdiplusStartupOutput* output);
BUNDLE_EXPORT void GdiplusShutdown(uintptr_t token);
// How many start-ups have not been shut down yet.
BUNDLE_EXPORT int GdiplusActiveCount();

}  // namespace Gdiplus
