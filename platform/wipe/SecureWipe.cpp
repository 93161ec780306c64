#include "SecureWipe.h"

#include <string.h>

void SecureWipe(void* data, size_t size) {
  // explicit_bzero is documented to survive dead-store elimination, which a
  // memset before free() does not.
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}
