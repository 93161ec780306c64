// What the system tells a program about itself. The version comes from the
// machine's registry, as Windows keeps it: under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows NT\CurrentVersion", the values
// "CurrentVersion" (REG_SZ "major.minor") and "CurrentBuildNumber" (REG_SZ). A machine whose
// registry holds neither is Windows 7 (6.1, build 7601).
#pragma once

#include <cstdint>

constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  uint32_t dwOSVersionInfoSize;
  uint32_t dwMajorVersion;
  uint32_t dwMinorVersion;
  uint32_t dwBuildNumber;
  uint32_t dwPlatformId;
  char szCSDVersion[128];
};

// Fills the record; 0 (failure) when its size field is not the record's
// size or the registry's version text is not "major.minor".
int GetVersionExA(OSVERSIONINFOA* info);

// The user's language (LANGID): HKEY_CURRENT_USER "Control Panel\International"
// "Locale", a hexadecimal locale id as Windows keeps it ("00000412"), whose
// low 16 bits are the language; 0x0412 (Korean) when the value is missing or
// not such a number.
uint16_t GetUserDefaultLangID();
