// Loading the crypto core: from the picker's own folder, else from the
// install folder; entries the core lacks are reported and never called; the
// services and the core are released once.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CByteBlob.h"
#include "CCertContext.h"
#include "CVXTCryptSvc.h"
#include "CertpickTestSupport.h"
#include "CoreWrappers.h"
#include "WinPath.h"
#include "internal/Debug.h"

namespace {

namespace fs = std::filesystem;

std::string BuiltCore() { return testing_support::BinDir() + "/libVXTCore.so"; }
std::string FakeCore() { return testing_support::BinDir() + "/libcertpick_fake_core.so"; }

// A machine whose picker lives in an empty folder of its own, so that the
// core is found only where a test puts it.
struct BindingMachine {
  std::string root;
  std::string own_folder;
  winpath::Machine machine;
  std::unique_ptr<winpath::ScopedMachine> scoped;
  explicit BindingMachine(const std::string& name, bool wow64 = false) {
    root = testing_support::ScratchDir(name);
    own_folder = root + "/picker";
    fs::create_directories(own_folder);
    fs::create_directories(root + "/c");
    machine.root = root;
    machine.module_folder = own_folder;
    machine.wow64_process = wow64;
    scoped = std::make_unique<winpath::ScopedMachine>(machine);
  }
  ~BindingMachine() { certpick::ReleaseCryptServices(); }
  // Puts a core file into a folder as libVXTCore.so.
  void Place(const std::string& core, const std::string& host_folder) {
    fs::create_directories(host_folder);
    fs::copy_file(core, host_folder + "/libVXTCore.so", fs::copy_options::overwrite_existing);
  }
  std::string InstallFolder(const char* program_files) const {
    return root + "/c/" + program_files + "/NVL/Lib/ROVad3";
  }
};

struct DebugLog {
  std::vector<std::string> lines;
  certpick::ScopedDebugSink sink{[this](const std::string& t) { lines.push_back(t); }};
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(Binding, LoadsTheCoreFromItsOwnFolderByAbsolutePath) {
  // The picker's folder in a normal run is the build's bin folder, where the
  // core is built.
  CVXTSvcModule module;
  EXPECT_STREQ(module.moduleName(), "VXTCORE");
  EXPECT_EQ(module.GetFunctionTable()->QXInit, nullptr);
  ASSERT_EQ(module.Load(), 0);
  EXPECT_EQ(fs::canonical(module.loadedFrom()), fs::canonical(BuiltCore()));
  const CoreFunctions* table = module.GetFunctionTable();
  EXPECT_NE(table->QXInit, nullptr);
  EXPECT_NE(table->QXFree, nullptr);
  EXPECT_NE(table->QXGetCertFullInfoFromCert, nullptr);
  EXPECT_NE(table->QXVerifyCertWithTime, nullptr);
  EXPECT_NE(table->QXLoginToTokenWithSessionID, nullptr);
  EXPECT_NE(table->QXGetP11Config, nullptr);
  EXPECT_EQ(certpick::CachedCoreFree(), table->QXFree);
  module.Unload();
  EXPECT_FALSE(module.loaded());
  EXPECT_EQ(module.GetFunctionTable()->QXInit, nullptr);
  EXPECT_EQ(certpick::CachedCoreFree(), nullptr);
}

TEST(Binding, FallsBackToTheInstallFolder) {
  struct Case {
    const char* name;
    bool wow64;
    const char* placed_in;   // Program Files folder that gets the core, or null
    bool found;
  };
  const Case cases[] = {
      {"install folder", false, "Program Files", true},
      {"32-bit process on 64-bit Windows", true, "Program Files (x86)", true},
      {"64-bit folder for a 32-bit process", true, "Program Files", false},
      {"(x86) folder for a native process", false, "Program Files (x86)", false},
      {"nowhere", false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own per case: a library stays known by its path
    // after it was unloaded.
    BindingMachine m("fallback_" + std::to_string(&c - cases), c.wow64);
    if (c.placed_in) m.Place(BuiltCore(), m.InstallFolder(c.placed_in));
    CVXTSvcModule module;
    const int rc = module.Load();
    if (c.found) {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(module.loadedFrom(), m.InstallFolder(c.placed_in) + "/libVXTCore.so");
      EXPECT_NE(module.GetFunctionTable()->QXGetCertificateFromDisk, nullptr);
    } else {
      EXPECT_EQ(rc, CVXTSvcModule::kModuleNotFound);
      EXPECT_FALSE(module.loaded());
      EXPECT_EQ(module.GetFunctionTable()->QXInit, nullptr);
    }
  }
}

TEST(Binding, NeverUsesTheLibrarySearchOrder) {
  // The test program's own run path names the build folder, which holds the
  // core, and the working folder holds another copy: a load by bare or
  // relative name would find one of them.
  BindingMachine m("search_order");
  const std::string elsewhere = m.root + "/elsewhere";
  m.Place(BuiltCore(), elsewhere);
  const fs::path cwd = fs::current_path();
  fs::current_path(elsewhere);
  CVXTSvcModule module;
  const int rc = module.Load();
  fs::current_path(cwd);
  EXPECT_EQ(rc, CVXTSvcModule::kModuleNotFound);
}

TEST(Binding, AFailedLoadIsTriedAgainByTheNextService) {
  BindingMachine m("retry");
  DebugLog log;
  EXPECT_EQ(certpick::CreateCryptSvc(), nullptr);
  EXPECT_EQ(certpick::GetCryptModule(), nullptr);
  EXPECT_TRUE(log.Has("new CVXTSvcModule\n"));
  EXPECT_TRUE(log.Has("Failed to init CVXTSvcModule()\n"));
  EXPECT_EQ(certpick::CryptServiceCount(), 0u);

  m.Place(BuiltCore(), m.own_folder);
  CVXTCryptSvc* first = certpick::CreateCryptSvc();
  ASSERT_NE(first, nullptr);
  CVXTCryptSvc* second = certpick::CreateCryptSvc();
  ASSERT_NE(second, nullptr);
  // One module for the process, however many services.
  EXPECT_EQ(first->module(), second->module());
  EXPECT_EQ(first->module(), certpick::GetCryptModule());
  EXPECT_EQ(certpick::CryptServiceCount(), 2u);
  certpick::ReleaseCryptService(first);
  EXPECT_EQ(certpick::CryptServiceCount(), 1u);
  certpick::ReleaseCryptService(first);   // no longer listed: nothing happens
  EXPECT_EQ(certpick::CryptServiceCount(), 1u);
}

TEST(Binding, MissingEntriesAreReportedAndNeverCalled) {
  BindingMachine m("missing_entries");
  m.Place(FakeCore(), m.own_folder);
  CVXTCryptSvc* service = certpick::CreateCryptSvc();
  ASSERT_NE(service, nullptr);
  // The fake core counts its calls; it lives in the one loaded copy.
  void* fake = dlopen((m.own_folder + "/libVXTCore.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(fake, nullptr);
  const int* calls = static_cast<const int*>(dlsym(fake, "g_fake_core_calls"));
  ASSERT_NE(calls, nullptr);
  dlclose(fake);

  DebugLog log;
  CCertContext context(service);
  EXPECT_EQ(context.LoadFromFile("C:\\x\\signCert.der"), 0);
  EXPECT_TRUE(log.Has("QXGetCertificateFromDisk"));
  CByteBlob bytes;
  ASSERT_EQ(bytes.Assign(3, "abc"), 1);
  EXPECT_EQ(context.SetCertificate(&bytes, 1), 0);
  EXPECT_TRUE(log.Has("QXGetCertFullInfoFromCert"));
  EXPECT_FALSE(context.hasCertBytes());
  context.SetTokenInfo("cn=x", "label");
  EXPECT_EQ(context.LoginToken("1234"), -1);
  EXPECT_TRUE(log.Has("QXLoginToTokenWithSessionID"));
  CByteBlob out;
  EXPECT_EQ(certpick::ReencryptPrivateKey(service, "a", "b", &bytes, &out), -1);
  EXPECT_TRUE(log.Has("QXChangePrivateKeyPassword"));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(*calls, 0);

  // What the fake core does export is called.
  EXPECT_EQ(certpick::GetCoreErrorText(-1, service), "");
  EXPECT_TRUE(log.Has("QXGetErrorMsg"));
  EXPECT_EQ(*calls, 1);
}

TEST(Binding, ServicesAndTheCoreAreReleasedOnce) {
  certpick_test::TestMachine m("release");
  CVXTCryptSvc* service = certpick::CreateCryptSvc();
  ASSERT_NE(service, nullptr);
  ASSERT_NE(certpick::CreateCryptSvc(), nullptr);
  const CoreFunctions* table = service->functions();
  ASSERT_EQ(table->QXInit(nullptr), 0);
  // A block the core handed out, still held when the picker goes away.
  unsigned char* cert = nullptr;
  int length = 0;
  const std::string file = certpick_test::CertificateFiles().at("hong");
  ASSERT_EQ(table->QXGetCertificateFromDisk(file.c_str(), 0, &cert, &length), 0);
  CByteBlob held;
  held.Attach(cert, length);

  const auto* module = dynamic_cast<CVXTSvcModule*>(service->module());
  ASSERT_NE(module, nullptr);
  const std::string core_path = module->loadedFrom();
  ASSERT_FALSE(core_path.empty());

  EXPECT_EQ(certpick::CryptServiceCount(), 2u);
  certpick::ReleaseCryptServices();
  EXPECT_EQ(certpick::CryptServiceCount(), 0u);
  EXPECT_EQ(certpick::CachedCoreFree(), nullptr);
  // The handle is given back, but the core's code and data stay mapped:
  // its OpenSSL library context lives as long as the process.
  void* still = dlopen(core_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr) << "the core was unmapped";
  if (still) dlclose(still);
  // Again: nothing is left to release.
  certpick::ReleaseCryptServices();
  EXPECT_EQ(certpick::CryptServiceCount(), 0u);

  // The held block is not released into a core that is gone. (The stand-in
  // core allocates with malloc; the test gives the block back itself.)
  DebugLog log;
  uint8_t* block = held.data;
  held.data = nullptr;
  held.length = 0;
  {
    CByteBlob orphan;
    orphan.Attach(block, length);
    orphan.Free();
    EXPECT_TRUE(log.Has("no crypto core"));
  }
  std::free(block);

  // A later service loads the core afresh.
  ASSERT_NE(certpick::CreateCryptSvc(), nullptr);
  EXPECT_NE(certpick::CachedCoreFree(), nullptr);
  certpick::ReleaseCryptServices();
}

TEST(Binding, TheSharedLibraryLoadsAndUnloads) {
  void* picker = dlopen((testing_support::BinDir() + "/libCertpick.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(picker, nullptr) << dlerror();
  EXPECT_EQ(dlclose(picker), 0);
}

}  // namespace
