// The table of one cipher's mode functions, for the tests and the fuzzer
// that run every cipher through one loop.
#pragma once

#include "BlockModes.h"

namespace primitives_tests {

template <class Key>
using ModeFunctions = BlockModeSet<Key>;

}  // namespace primitives_tests
