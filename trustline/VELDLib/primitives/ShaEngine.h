// Which code compresses SHA-1 and SHA-256 blocks: the x86 SHA extensions or
// the portable code. Both give the same results; the choice only changes
// the speed. It is made at the first hash: the extensions when the
// processor has them, unless the environment variable
// TRUSTLINE_SHA_PORTABLE is set to anything but "" or "0". It holds for the
// whole process and may be changed at any time, also while other threads
// hash.
#pragma once

enum : int {
  SHA_ENGINE_PORTABLE = 0,
  SHA_ENGINE_EXTENSIONS = 1,
};

int sha_engine_active();
// Returns 1, or 0 with the choice unchanged when the extensions are asked
// for on a processor (or a build) without them, or the engine is unknown.
int sha_engine_select(int engine);
