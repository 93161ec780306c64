#include "internal/Picker.h"

#include "Certpick.h"

namespace picker {
namespace {

const Exports kCertpick = {&::ExecSelectCert, &::GetSelectCertInfo, &::GetCertBinData, &::MemoryFree};
// The page's thread is the only caller, so no lock guards the choice.
const Exports* g_current = &kCertpick;

}  // namespace

const Exports& Current() { return *g_current; }

ScopedExports::ScopedExports(const Exports& exports) : previous_(g_current) { g_current = &exports; }

ScopedExports::~ScopedExports() { g_current = previous_; }

}  // namespace picker
