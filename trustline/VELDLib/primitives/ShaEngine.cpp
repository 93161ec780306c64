#include "ShaEngine.h"

#include <cstdlib>
#include <cstring>

#include "internal/ShaBlocks.h"

#if PRIMITIVES_SHA_EXTENSIONS
#include <cpuid.h>
#endif

namespace primitives_internal {

std::atomic<int> gShaExtensionsInUse{-1};

namespace {

bool AskTheProcessor() {
#if PRIMITIVES_SHA_EXTENSIONS
  // Leaf 1 ECX: SSSE3 is bit 9, SSE4.1 bit 19; leaf 7 EBX: SHA is bit 29.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool ssse3 = ecx & (1u << 9), sse41 = ecx & (1u << 19);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = ebx & (1u << 29);
  return ssse3 && sse41 && sha;
#else
  return false;
#endif
}

}  // namespace

// Asked once: CPUID is slow under a hypervisor, which traps it.
bool ShaExtensionsSupported() {
  static const bool supported = AskTheProcessor();
  return supported;
}

bool ChooseShaEngineOnce() {
  const char* portable = std::getenv("TRUSTLINE_SHA_PORTABLE");
  const bool forcedPortable = portable && *portable && std::strcmp(portable, "0") != 0;
  int choice = !forcedPortable && ShaExtensionsSupported() ? 1 : 0;
  // An explicit choice made meanwhile by another thread wins.
  int unset = -1;
  if (!gShaExtensionsInUse.compare_exchange_strong(unset, choice, std::memory_order_relaxed)) choice = unset;
  return choice != 0;
}

}  // namespace primitives_internal

using namespace primitives_internal;

int sha_engine_active() { return ShaExtensionsInUse() ? SHA_ENGINE_EXTENSIONS : SHA_ENGINE_PORTABLE; }

int sha_engine_select(int engine) {
  if (engine == SHA_ENGINE_PORTABLE) {
    gShaExtensionsInUse.store(0, std::memory_order_relaxed);
    return 1;
  }
  if (engine == SHA_ENGINE_EXTENSIONS && ShaExtensionsSupported()) {
    gShaExtensionsInUse.store(1, std::memory_order_relaxed);
    return 1;
  }
  return 0;
}
