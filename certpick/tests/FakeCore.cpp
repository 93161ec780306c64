// A crypto core that exports only a few of the core's functions, for the
// binding's missing-entry handling. It counts every call it gets.
#include <cstdlib>

extern "C" {

BUNDLE_EXPORT int g_fake_core_calls = 0;

BUNDLE_EXPORT int QXInit(const char*) {
  ++g_fake_core_calls;
  return 0;
}

BUNDLE_EXPORT void QXFree(void* block) {
  ++g_fake_core_calls;
  std::free(block);
}

BUNDLE_EXPORT int QXGetErrorNum(int* code) {
  ++g_fake_core_calls;
  if (code) *code = 0x5011;
  return 0;
}

}  // extern "C"
