// The bounded formatter of the Windows SDK (strsafe). Every fixed-size
// formatting goes through it so that no text runs past its buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

constexpr int32_t kStrSafeOk = 0;                                   // S_OK
constexpr int32_t kStrSafeInvalidParameter = int32_t(0x80070057u);   // E_INVALIDARG
constexpr int32_t kStrSafeInsufficientBuffer = int32_t(0x8007007Au); // STRSAFE_E_INSUFFICIENT_BUFFER

// The largest buffer size it accepts, in characters.
constexpr size_t kStrSafeMaxChars = 2147483647;

// Formats at most size - 1 bytes into `buffer` and always terminates it.
// kStrSafeInvalidParameter for a size of 0 or above kStrSafeMaxChars (the
// buffer is not touched) or a format the runtime cannot apply (the buffer
// holds the empty text); kStrSafeInsufficientBuffer when the text was cut.
int32_t StringCchPrintfA(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t StringCchVPrintfA(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
