/*
 * Keeps the installed reference counter in one atomic pointer, set and read without a lock.
 */
#include "CP11References.h"

#include <atomic>

namespace certpick {
namespace {

std::atomic<CP11References*> g_references{nullptr};

}  // namespace

void SetP11References(CP11References* references) { g_references.store(references); }
CP11References* GetP11References() { return g_references.load(); }

}  // namespace certpick
