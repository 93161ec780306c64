// PKCS#11 libraries the core has loaded, counted per library: a second load
// of the same file gives the same handle, and the library is finalised and
// unloaded when its last load is given back.
#pragma once

#include "internal/Core.h"

#include <p11-kit/pkcs11.h>

#include <string>

namespace vxtcore {

// Loads the library at an absolute Windows path ("X:\..."): 0 with its
// module handle, or the recorded error.
int LoadP11Library(const std::string& windows_path, void** handle);
// Gives one load back; QX_ERR_TOKEN_HANDLE for a handle we do not hold.
int UnloadP11Library(void* handle);
// The function list of a library we hold, or null (recorded as
// QX_ERR_TOKEN_HANDLE), also for a type other than QX_TOKEN_PKCS11.
CK_FUNCTION_LIST* P11Functions(int type, void* handle);

// Records a failed PKCS#11 call: the core's code for `rv` with the call and
// the library's code in the text.
int FailP11(CK_RV rv, const char* call);

// A PKCS#11 text field (blank-padded, UTF-8) without its padding, in code
// page 949.
std::string P11Text(const unsigned char* field, size_t size);

}  // namespace vxtcore
