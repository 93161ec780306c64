// The registry side of COM: the entries a module writes for its classes,
// component categories and type library, and activation that reads them
// back (ProgID -> CLSID -> InprocServer32 -> DllGetClassObject). Entries
// live under HKEY_CLASSES_ROOT of the platform's file-backed registry, so
// they follow the configured machine root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Unknown.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

struct ClassRegistration {
  CLSID clsid{};
  std::string progid;        // empty: none
  std::string type_name;     // the class key's default value
  std::string module_path;   // InprocServer32
  std::string threading = "Apartment";
  // Controls only: the "Control" mark, toolbox bitmap, misc status, type library.
  bool control = false;
  int bitmap_id = 0;
  DWORD misc_status = 0;
  GUID typelib{};
  std::string typelib_version;
};

// Writes the class key (and the ProgID key when there is a ProgID).
bool RegisterClassEntries(const ClassRegistration& entry);
// Removes the class key with everything below it, and the ProgID key when
// given. Absent keys count as removed.
bool UnregisterClassEntries(const CLSID& clsid, std::string_view progid);

// Component categories, as the standard categories manager keeps them.
bool RegisterCategory(const CATID& catid, LCID lcid, std::string_view description);
bool RegisterClassImplCategories(const CLSID& clsid, const std::vector<CATID>& catids);

struct TypeLibRegistration {
  GUID libid{};
  uint16_t major = 1;
  uint16_t minor = 0;
  LCID lcid = 0;
  std::string help_string;
  std::string module_path;
  std::string help_dir;
  struct Interface {
    IID iid;
    std::string name;
  };
  std::vector<Interface> interfaces;   // dispatch interfaces it describes
};
bool RegisterTypeLib(const TypeLibRegistration& entry);
// Removes the version key of the library (the library key too when no other
// version is left) and the interface keys that point at the library.
bool UnRegisterTypeLib(const GUID& libid, uint16_t major, uint16_t minor);

// Activation.
HRESULT CLSIDFromProgID(std::string_view progid, CLSID* clsid);
HRESULT CoGetClassObject(const CLSID& clsid, DWORD context, const IID& riid, void** object);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& riid,
                         void** object);

// Deletes a key and everything below it; true when it is gone.
bool DeleteRegistryTree(std::string_view key);
