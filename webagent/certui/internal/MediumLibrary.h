// Where the token, secure-key and card media find their outside libraries:
// the machine path that the setting under kMediumLibrariesKey of
// HKEY_LOCAL_MACHINE names under the medium's type name ("USB_TOKEN",
// "SMART_CARD", ...), else the medium's file in the system folder. Only a
// path that names its drive is loaded, never a bare name, so the loader's
// search order never picks the code a medium runs.
#pragma once

#include <string>

namespace certui {

constexpr const char* kMediumLibrariesKey = "Software\\NVL\\WebAgent\\MediumLibraries";

// The machine path of a medium's library; empty when the setting is not a
// text.
std::string MediumLibraryPath(const std::string& typeName, const std::string& libraryFile);
// dlopen of a machine path that names its drive: the handle, or null.
void* OpenMediumLibrary(const std::string& windowsPath);

}  // namespace certui
