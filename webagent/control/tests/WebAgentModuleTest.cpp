// The control module: registration into the machine's registry, creation by
// ProgID through that registration, unregistration and the elevation flag.
#include "CWebAgentApp.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ComRegistry.h"
#include "PageDriver.h"
#include "Registry.h"

namespace {

using winpath::Hive;
namespace reg = winpath::registry;

// Loads the built module and looks up its three exported entry points. If loading fails, handle
// and every pointer stay null, which the tests check before calling anything.
struct Library {
  void* handle = nullptr;
  HRESULT (*Register)() = nullptr;
  HRESULT (*Unregister)() = nullptr;
  HRESULT (*CanUnload)() = nullptr;
  std::string path;
  Library() {
    path = testing_support::BinDir() + "/libWebAgent.so";
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here and not at a
    // later call.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    Register = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer"));
    Unregister = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllUnregisterServer"));
    CanUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
  }
};

const char kCtrl[] = "CLSID\\{0A8DFD14-EA96-4292-A74A-A0738ED262F6}";
const char kPage[] = "CLSID\\{7B0B2E9A-889D-491E-B68F-8D510C3E6199}";
const char kLib[] = "TypeLib\\{1FE4650E-64B6-4FBE-96C9-3DEB450E3103}";
const char kScripting[] = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const char kInitializing[] = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

// Reads a string value under the classes root, where an empty name means the key's default value.
// A missing value becomes <absent>, so a failure shows an absent value differently from an empty
// one.
std::string Value(const std::string& key, const std::string& name = "") {
  return reg::GetString(Hive::kClassesRoot, key, name).value_or("<absent>");
}

TEST(WebAgentModule, RegisterCreateByProgIdAndUnregister) {
  page::ScopedRoot root("module");
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  // Registration must succeed before the registry can be checked or the control created by ProgID.
  ASSERT_EQ(lib.Register(), S_OK);

  const std::string ctrl = kCtrl, page = kPage, typelib = kLib;
  struct Entry {
    std::string key, name, expected;
  };
  const Entry entries[] = {
      {"WEBAGENT.WebAgentCtrl.1", "", "WebAgent Control"},
      {"WEBAGENT.WebAgentCtrl.1\\CLSID", "", "{0A8DFD14-EA96-4292-A74A-A0738ED262F6}"},
      {ctrl, "", "WebAgent Control"},
      {ctrl + "\\ProgID", "", "WEBAGENT.WebAgentCtrl.1"},
      {ctrl + "\\InprocServer32", "", lib.path},
      {ctrl + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {ctrl + "\\MiscStatus\\1", "", "131473"},
      {ctrl + "\\TypeLib", "", "{1FE4650E-64B6-4FBE-96C9-3DEB450E3103}"},
      {ctrl + "\\Version", "", "1.0"},
      {ctrl + "\\ToolboxBitmap32", "", lib.path + ", 1"},
      {page, "", "WebAgent Property Page"},
      {page + "\\InprocServer32", "", lib.path},
      {typelib + "\\1.0", "", "WebAgent ActiveX Control module"},
      {typelib + "\\1.0\\0\\win32", "", lib.path},
      {"Interface\\{78FFA267-897C-4A0B-A138-FA9ACA6A9230}", "", "_DWebAgent"},
      {std::string("Component Categories\\") + kScripting, "409", "Controls that are safely scriptable"},
      {std::string("Component Categories\\") + kInitializing, "409",
       "Controls safely initializable from persistent data"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.key + " " + e.name);
    EXPECT_EQ(Value(e.key, e.name), e.expected);
  }
  for (const char* cat : {kScripting, kInitializing})
    EXPECT_TRUE(reg::KeyExists(Hive::kClassesRoot, ctrl + "\\Implemented Categories\\" + cat)) << cat;
  // The property page gets no ProgID entry.
  EXPECT_FALSE(reg::KeyExists(Hive::kClassesRoot, "WEBAGENT.WebAgentPropPage.1\\CLSID"));

  // A page creates the control by its ProgID and calls it.
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID("WEBAGENT.WebAgentCtrl.1", &clsid), S_OK);
  IDispatch* disp = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp)),
            S_OK);
  // While the created control is alive the module refuses to unload, and after the last Release it
  // allows it.
  EXPECT_EQ(lib.CanUnload(), S_FALSE);
  page::Reply sealed, opened;
  // Encrypting and then decrypting with the same key text returns the plain text, so the object
  // created through the registry works end to end.
  page::Call(disp, "ExecEncrypt", {page::Str("k"), page::Str("round trip")}, &sealed);
  page::Call(disp, "ExecDecrypt", {page::Str("k"), page::Str(sealed.Text())}, &opened);
  EXPECT_EQ(opened.Text(), "round trip");
  disp->Release();
  EXPECT_EQ(lib.CanUnload(), S_OK);

  IUnknown* unknown = nullptr;
  // The property page can be created by its CLSID alone.
  EXPECT_EQ(CoCreateInstance(CLSID_WebAgentPropPage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&unknown)),
            S_OK);
  if (unknown) unknown->Release();

  // Unregistration removes the entries written above.
  ASSERT_EQ(lib.Unregister(), S_OK);
  // This list also checks a second Interface key that the registration check above did not read.
  for (const std::string& key : {ctrl, page, typelib, std::string("WEBAGENT.WebAgentCtrl.1"),
                                 std::string("Interface\\{78FFA267-897C-4A0B-A138-FA9ACA6A9230}"),
                                 std::string("Interface\\{5261C561-2B0E-400A-9951-5B91AD99BB7A}")})
    EXPECT_FALSE(reg::KeyExists(Hive::kClassesRoot, key)) << key;
  // With the entries gone, ProgID lookup fails with CO_E_CLASSSTRING and creation by CLSID fails
  // with REGDB_E_CLASSNOTREG.
  EXPECT_EQ(CLSIDFromProgID("WEBAGENT.WebAgentCtrl.1", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CoCreateInstance(CLSID_WebAgentCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&disp)),
            REGDB_E_CLASSNOTREG);
  // Unregistering what is not registered fails at the type library.
  EXPECT_EQ(lib.Unregister(), SELFREG_E_TYPELIB);
}

TEST(WebAgentModule, RegistrationReportsARegistryItCannotWrite) {
  page::ScopedRoot root("module-broken");
  // An unparsable file takes the place of the scoped registry. Writing to it fails, and Register
  // reports that as SELFREG_E_TYPELIB.
  testing_support::WriteFile(root.dir() + "/registry.txt", "this is not a registry file\n");
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  EXPECT_EQ(lib.Register(), SELFREG_E_TYPELIB);
}

// Vista and later (NT, major version above 5) use the elevated server; a
// version that cannot be read counts as an older system.
TEST(WebAgentModule, ElevationFollowsTheSystemVersion) {
  struct Case {
    const char* name;
    const char* version;   // nullptr: not in the registry
    int32_t expected;
  };
  // With no version recorded the flag is 1, but text that is not a number gives 0. Only the second
  // case follows the rule that an unreadable version counts as an older system.
  const Case cases[] = {
      {"Windows XP", "5.1", 0},
      {"Windows Server 2003", "5.2", 0},
      {"Vista", "6.0", 1},
      {"Windows 10", "10.0", 1},
      {"no version recorded: Windows 7", nullptr, 1},
      {"unreadable version", "six", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root per case keeps one case's version key out of the next.
    page::ScopedRoot root("elevation");
    if (c.version) {
      const char* key = "Software\\Microsoft\\Windows NT\\CurrentVersion";
      ASSERT_TRUE(reg::CreateKey(Hive::kLocalMachine, key));
      ASSERT_TRUE(reg::SetString(Hive::kLocalMachine, key, "CurrentVersion", c.version));
    }
    CWebAgentApp app;
    // Initialisation succeeds in every case, and the elevated server root stays null whether or
    // not elevation is chosen.
    EXPECT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(app.use_elevation(), c.expected);
    EXPECT_EQ(app.elevated_server_root(), nullptr);
    app.ExitInstance();
  }
}

}  // namespace
