// Clearing memory that held a secret (a key, a password, a PIN, a plain text
// that was enciphered). Every component wipes through this one function, so
// that no wipe is a plain memset the compiler may drop as a dead store just
// before the memory is released.
#pragma once

#include <cstddef>

// Overwrites `size` bytes at `data` with zeros. A null pointer or a size of 0
// does nothing.
void SecureWipe(void* data, size_t size);
