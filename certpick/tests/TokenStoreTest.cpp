// The security-token store, the driver provider and the PKCS#11 managers
// over SoftHSM2, checked with pkcs11-tool and the loader's own account of
// what is mapped: the signed driver list, slots and labels, the counted
// references across copies and resets, login, saving and deleting, and the
// managers' lock order under threads.
#include "CSecurityTokenStore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CPKCS11Managers.h"
#include "CSecurityTokenProvider.h"
#include "CertpickTestSupport.h"
#include "SoftToken.h"
#include "WinPath.h"

namespace {

namespace fs = std::filesystem;
using certpick_test::CoreService;
using certpick_test::TestMachine;
using certpick_test::TokenFixture;
using testing_support::Bytes;
using testing_support::ShellQuote;
using testing_support::SoftToken;

constexpr int kType = media::kSecurityToken;

// True when the canonical form of host_path appears in any line of /proc/self/maps, that is, when
// that file is mapped into this process; the tests use it to tell whether the token library is
// loaded. std::filesystem::canonical throws if the path does not exist.
bool Mapped(const std::string& host_path) {
  const std::string real = fs::canonical(host_path).string();
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(real) != std::string::npos) return true;
  return false;
}

// Zero-initialises the record, then copies at most size - 1 characters into each text field, so an
// over-long text is cut but still ends in NUL; present is set so the record counts as an installed
// driver.
P11DriverRecord Record(const char* library) {
  P11DriverRecord r{};
  std::strncpy(r.name, "test driver", sizeof r.name - 1);
  std::strncpy(r.library, library, sizeof r.library - 1);
  r.present = 1;
  return r;
}

// A failed ASSERT inside this helper returns only from Fill, so the calling test carries on with a
// blob that was not filled.
void Fill(CByteBlob& blob, const Bytes& bytes) { ASSERT_EQ(blob.Assign(static_cast<int32_t>(bytes.size()), bytes.data()), 1); }

class TokenStore : public ::testing::Test {
 protected:
  // Runs before every test, ahead of any Init that loads a library through a drive-letter path
  // such as the one in softhsm_.
  void SetUp() override { SoftToken::MapLibraryDrives(); }
  // Both managers are process-wide singletons, so these counts include references held by every
  // store and context still alive, not only those of the test at hand.
  int Modules(P11Module m) { return CPKCS11ModuleManager::Instance().RefCount(m); }
  int Sessions(P11Module m, P11Session s) { return CPKCS11SessionManager::Instance().RefCount(m, s); }
  // Writes the fixture pairs/<id>.der onto the token as a certificate object with the given label,
  // using pkcs11-tool after login; the label is shell-quoted because labels like "alice's" contain
  // a quote.
  void Preload(const char* id, const char* label) {
    token_.ToolLoggedIn("--write-object " + ShellQuote(TokenFixture(std::string("pairs/") + id + ".der")) +
                        " --type cert --label " + ShellQuote(label));
  }

  TestMachine machine_{"token"};
  CoreService core_;
  SoftToken token_{"store", "Padded Label"};
  // The driver record each test passes to Init: the SoftHSM2 library under the path the store
  // loads it from.
  const P11DriverRecord softhsm_ = Record(SoftToken::kLibraryPath);
};

TEST_F(TokenStore, SlotsLabelsAndCertificates) {
  Preload("alice_sign", "alice's");
  Preload("bob_sign", "bob's");
  CSecurityTokenStore store;
  ASSERT_EQ(store.Init(core_.get(), 0, &softhsm_), 0);
  EXPECT_EQ(store.IsAvailable(), 1);
  // SoftHSM2 shows the initialised token and one empty slot.
  ASSERT_EQ(store.GetSlotCount(), 2);
  // pkcs11-tool's own slot listing, taken once so that the store's label and description can be
  // checked against it.
  const std::string listing = token_.Tool("-L");
  int token_slot = -1;
  // Only the slot whose id matches the initialised token is checked; the empty slot is skipped,
  // and token_slot records that the match was found.
  for (int i = 0; i < 2; ++i) {
    TokenSlotInfo info{};
    ASSERT_EQ(store.GetSlotInfo(i, &info), 0);
    if (info.slotId != token_.slot_id()) continue;
    token_slot = i;
    // The label without the blanks that pad it to 32 characters, as
    // pkcs11-tool shows it.
    EXPECT_STREQ(info.label, "Padded Label");
    EXPECT_NE(listing.find("token label        : Padded Label\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(info.description), std::string::npos);
  }
  ASSERT_GE(token_slot, 0);
  // Indices outside 0 to count - 1 answer -1: below the range, exactly the count (2), and far past
  // it.
  for (int bad : {-1, 2, 1000}) {
    TokenSlotInfo info{};
    EXPECT_EQ(store.GetSlotInfo(bad, &info), -1) << bad;
  }

  // Enumerate takes the PKCS#11 slot id, not the index GetSlotInfo uses.
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  const Bytes alice = testing_support::ReadFile(TokenFixture("pairs/alice_sign.der"));
  const Bytes bob = testing_support::ReadFile(TokenFixture("pairs/bob_sign.der"));
  std::vector<std::string> ids, labels;
  // Each context's certificate bytes are matched against both fixtures; "?" marks one that matches
  // neither and makes the sorted comparison below fail.
  for (const CCertContext& c : store.contexts()) {
    ASSERT_TRUE(c.hasCertBytes());
    const Bytes bytes(c.cert->data, c.cert->data + c.cert->length);
    ids.push_back(bytes == alice ? "alice" : bytes == bob ? "bob" : "?");
    // at() throws if the context has no LABEL path, which fails the test.
    labels.push_back(c.paths.at("LABEL"));
    EXPECT_EQ(c.mediaCode, media::kSecurityToken);
    EXPECT_EQ(c.paths.at("SDN"), std::string(c.subjectDN()));
    EXPECT_EQ(c.HasPrivateKey(), 1);
  }
  // Both lists are sorted because the test assumes no order in which the token lists its objects.
  std::sort(ids.begin(), ids.end());
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"alice's", "bob's"}));
}

TEST_F(TokenStore, ReferenceCountsAcrossCopiesAndResets) {
  Preload("alice_sign", "a");
  Preload("bob_sign", "b");
  // The baseline: nothing has loaded the library yet, so the later Mapped checks show what the
  // stores did.
  ASSERT_FALSE(Mapped(SoftToken::kHostLibrary));
  auto first = std::make_unique<CSecurityTokenStore>();
  ASSERT_EQ(first->Init(core_.get(), 0, &softhsm_), 0);
  // The module handle is kept so the counts can still be read after the stores are gone.
  const P11Module module = first->module();
  EXPECT_EQ(Modules(module), 1);
  ASSERT_EQ(first->Enumerate(static_cast<int>(token_.slot_id())), 0);
  const P11Session session = first->session();
  ASSERT_NE(session, 0u);
  ASSERT_EQ(first->contexts().size(), 2u);
  struct Expect {
    const char* after;
    int modules;
    int sessions;
  };
  // The store: one module reference, one session reference (with its own
  // module reference); each listed context the same three again.
  const Expect listed{"listing two certificates", 1 + 1 + 2 * 2, 1 + 2};
  // With two listed contexts this comes to 1 + 1 + 4 = 6 module references and 1 + 2 = 3 session
  // references.
  EXPECT_EQ(Modules(module), listed.modules) << listed.after;
  EXPECT_EQ(Sessions(module, session), listed.sessions) << listed.after;
  {
    // A copied context takes one session reference and two module references, the same three as a
    // listed one.
    CCertContext copy(first->contexts().front());
    EXPECT_EQ(Modules(module), listed.modules + 2);
    EXPECT_EQ(Sessions(module, session), listed.sessions + 1);
    CCertContext again;
    again = copy;
    // Assigning a second time releases the references taken from copy before taking those of the
    // other context, so the total stays at +4 rather than rising to +6.
    again = first->contexts().back();   // what it held goes back first
    EXPECT_EQ(Modules(module), listed.modules + 4);
  }
  EXPECT_EQ(Modules(module), listed.modules) << "the copies gave back what they took";
  EXPECT_EQ(Sessions(module, session), listed.sessions);

  // A second store for the same driver: the core loaded the library once.
  auto second = std::make_unique<CSecurityTokenStore>();
  // The second store gets the same module handle and adds only its own reference; the library is
  // not loaded a second time.
  ASSERT_EQ(second->Init(core_.get(), 0, &softhsm_), 0);
  EXPECT_EQ(second->module(), module);
  EXPECT_EQ(Modules(module), listed.modules + 1);
  // Listing again keeps the session; the old contexts go with their references.
  ASSERT_EQ(first->Enumerate(static_cast<int>(token_.slot_id())), 0);
  EXPECT_EQ(first->session(), session);
  EXPECT_EQ(Sessions(module, session), listed.sessions);
  // Reset drops all of first's references: the session count falls to 0, and only second's module
  // reference is left, which keeps the library mapped.
  first->Reset();
  EXPECT_EQ(Sessions(module, session), 0) << "the session is closed with its last reference";
  EXPECT_EQ(Modules(module), 1);
  EXPECT_TRUE(Mapped(SoftToken::kHostLibrary));
  // Dropping the last store takes the module count to 0, and the library must be unmapped then.
  second.reset();
  EXPECT_EQ(Modules(module), 0);
  EXPECT_FALSE(Mapped(SoftToken::kHostLibrary)) << "unloaded once, when the last store let go";
}

TEST_F(TokenStore, SessionsFollowTheSlot) {
  CSecurityTokenStore store;
  ASSERT_EQ(store.Init(core_.get(), 0, &softhsm_), 0);
  const P11Module module = store.module();
  // A token without certificates lists nothing and keeps its session.
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  EXPECT_TRUE(store.contexts().empty());
  const P11Session on_token = store.session();
  ASSERT_NE(on_token, 0u);
  EXPECT_EQ(Sessions(module, on_token), 1);
  // Another slot takes its own session; the first one is closed.
  TokenSlotInfo other{};
  // Stops at the first slot whose id differs from the token's, leaving its info in other.
  for (int i = 0; i < store.GetSlotCount(); ++i) {
    ASSERT_EQ(store.GetSlotInfo(i, &other), 0);
    if (other.slotId != token_.slot_id()) break;
  }
  ASSERT_NE(other.slotId, token_.slot_id());
  // Moving to another slot closes the first session even though the enumeration fails; afterwards
  // the store holds no session at all.
  EXPECT_EQ(store.Enumerate(static_cast<int>(other.slotId)), -1) << "SoftHSM2's empty slot holds no usable token";
  EXPECT_EQ(Sessions(module, on_token), 0);
  EXPECT_EQ(store.session(), 0u);
  // Coming back to the token slot opens a fresh session.
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  EXPECT_NE(store.session(), 0u);
  store.Reset();
  // No other store is alive, so Reset brings the module count to 0.
  EXPECT_EQ(Modules(module), 0);

  // Without a library there is nothing to list or count.
  CSecurityTokenStore missing;
  // A library path that does not exist: Init fails, and every later query answers -1 or 0 without
  // a module.
  const P11DriverRecord nowhere = Record("S:\\libnothing.so");
  EXPECT_EQ(missing.Init(core_.get(), 0, &nowhere), -1);
  EXPECT_EQ(missing.IsAvailable(), 0);
  EXPECT_EQ(missing.GetSlotCount(), -1);
  EXPECT_EQ(missing.Enumerate(0), -1);
  CSecurityTokenStore no_record;
  // A null driver record fails Init in the same way.
  EXPECT_EQ(no_record.Init(core_.get(), 0, nullptr), -1);
}

TEST_F(TokenStore, LoginSaveAndDelete) {
  CSecurityTokenStore store;
  ASSERT_EQ(store.Init(core_.get(), 0, &softhsm_), 0);
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  // A wrong PIN given through SetParam with selector 2 answers QX_ERR_TOKEN_PIN; the right one
  // logs the store in.
  EXPECT_EQ(store.SetParam(2, "0000"), QX_ERR_TOKEN_PIN);
  ASSERT_EQ(store.SetParam(2, token_.pin().c_str()), 0);

  CCertKeySet set;
  Fill(set.signCert, testing_support::ReadFile(TokenFixture("pairs/alice_sign.der")));
  Fill(set.signKey, testing_support::ReadFile(TokenFixture("pairs/alice_sign.key")));
  Fill(set.kmCert, testing_support::ReadFile(TokenFixture("pairs/alice_km.der")));
  Fill(set.kmKey, testing_support::ReadFile(TokenFixture("pairs/alice_km.key")));
  // Saving without a password fails; with the test password all four objects are written.
  EXPECT_EQ(store.SaveCertAndKey(set, nullptr, nullptr), -1);
  ASSERT_EQ(store.SaveCertAndKey(set, nullptr, certpick_test::Password().c_str()), 0);
  // Listing the token's objects after login must show the label of every certificate and key just
  // saved.
  const std::string saved = token_.ToolLoggedIn("-O");
  for (const char* label : {"signCert", "signPri", "kmCert", "kmPri"})
    EXPECT_NE(saved.find(std::string("label:      ") + label), std::string::npos) << label;

  // Listing again yields two contexts, one for each saved certificate.
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  ASSERT_EQ(store.contexts().size(), 2u);
  // A listed context logs in through the store's library and session.
  EXPECT_EQ(store.contexts().front().LoginToken(token_.pin().c_str()), 0);
  // contexts() hands out const references, so the cast is what lets DeleteCert take the context.
  // The store drops one context, yet the token is left with no labelled objects at all.
  ASSERT_EQ(store.DeleteCert(&const_cast<CCertContext&>(store.contexts().front()), nullptr), 0);
  EXPECT_EQ(store.contexts().size(), 1u);
  const std::string left = token_.ToolLoggedIn("-O");
  EXPECT_EQ(left.find("label:"), std::string::npos) << "both pairs of the subject are gone\n" << left;
  EXPECT_EQ(store.Logout(), 0);
}

TEST_F(TokenStore, ALockedTokenAnswers900C) {
  // A second driver record naming another library; Init and Enumerate must succeed with it just as
  // with softhsm_.
  const P11DriverRecord locking = Record("B:\\libvxtcore_test_token.so");
  CSecurityTokenStore store;
  ASSERT_EQ(store.Init(core_.get(), 0, &locking), 0);
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  // Three wrong PINs each answer QX_ERR_TOKEN_PIN; after that, even the right PIN answers
  // QX_ERR_TOKEN_LOCKED.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.SetParam(2, "0000"), QX_ERR_TOKEN_PIN);
  EXPECT_EQ(store.SetParam(2, token_.pin().c_str()), QX_ERR_TOKEN_LOCKED);
}

TEST_F(TokenStore, TheProviderTrustsOnlyASignedDriverList) {
  // The host directory standing for the Windows system directory, where the provider looks for its
  // driver list.
  const std::string system = machine_.Host("C:\\Windows\\system32");
  fs::create_directories(system);
  const std::string cnf = system + "/npki_pkcs11.cnf";
  // none stays empty and stands for a missing HSM certificate.
  CByteBlob hsm, root, none;
  Fill(hsm, testing_support::ReadFile(TokenFixture("hsm/hsm.der")));
  Fill(root, testing_support::ReadFile(TokenFixture("hsm/root.der")));
  struct Case {
    const char* name;
    std::string list;      // token fixture, "" for no file, or a text
    bool hsm;
    int expected;
    int drivers;
    int stores;
  } cases[] = {
      {"no configuration file: the core is not asked", "", false, 0, 0, 0},
      {"no driver value: the core is not asked", "text:[PKCS#11.Driver]\nVersion=1\n", false, 0, 0, 0},
      {"a signed list: a store for each present token", "drivers/good.cnf", true, 0, 3, 2},
      {"a list changed after signing", "drivers/tampered.cnf", true, QX_ERR_DRIVER_LIST_TRUST, 0, 0},
      {"a signed list without its HSM certificate", "drivers/good.cnf", false, QX_ERR_DRIVER_LIST_TRUST, 0, 0},
  };
  // A single provider is reused across every case, so each case's expected counts also show that
  // Load keeps no drivers or stores left over from the case before.
  CSecurityTokenProvider provider(core_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first means a case's file never outlives it; it is also needed because
    // copy_file with default options fails when the target already exists.
    fs::remove(cnf);
    if (c.list.rfind("text:", 0) == 0) testing_support::WriteFile(cnf, c.list.substr(5));
    else if (!c.list.empty()) fs::copy_file(TokenFixture(c.list), cnf);
    EXPECT_EQ(provider.Load(c.hsm ? hsm : none, root), c.expected);
    EXPECT_EQ(provider.driverCount(), c.drivers);
    ASSERT_EQ(static_cast<int>(provider.tokenStores().size()), c.stores);
    // Only the good list makes stores: of its three drivers, the first two are present and each
    // gets one.
    if (c.stores == 2) {
      auto* soft = static_cast<CSecurityTokenStore*>(provider.tokenStores()[0]->store());
      ASSERT_NE(soft, nullptr);
      ASSERT_NE(soft->driverRecord(), nullptr);
      EXPECT_STREQ(soft->driverRecord()->library, "S:\\libsofthsm2.so");
      ASSERT_EQ(soft->driverRecord()->extraCount, 2);
      EXPECT_STREQ(soft->driverRecord()->extra[1], "second extra");
      // The store's extra strings sit at a different address from the provider's, so the record
      // was copied deeply.
      EXPECT_NE(soft->driverRecord()->extra, provider.drivers()[0].extra) << "the store keeps copies of its own";
      // The third driver, which has no store, still keeps the installer text from the list.
      EXPECT_STREQ(provider.drivers()[2].installer, "http://tokens.example/missing/setup.exe");
    }
  }
  // Reading and checking the driver list must not leave any library loaded.
  EXPECT_FALSE(Mapped(SoftToken::kHostLibrary)) << "listing the drivers keeps no library loaded";
}

TEST_F(TokenStore, TheManagersTakeTheSessionLockBeforeTheModuleLock) {
  Preload("alice_sign", "a");
  CSecurityTokenStore store;
  ASSERT_EQ(store.Init(core_.get(), 0, &softhsm_), 0);
  ASSERT_EQ(store.Enumerate(static_cast<int>(token_.slot_id())), 0);
  const P11Module module = store.module();
  const P11Session session = store.session();
  // The counts before the threads start; every path below returns what it takes, so the counts
  // must match again once the threads are joined.
  const int modules = Modules(module), sessions = Sessions(module, session);
  // Snapshots of the global lock counters. The test expects no new violations, together with at
  // least one new nesting, so that the checked paths really ran.
  const int violations = certpick::P11LockOrderViolations();
  const int nested = certpick::P11NestedLocks();
  const CCertContext& listed = store.contexts().front();

  // Every path that takes both locks, from many threads at once: copies of
  // token contexts (session then module), their release, loads of the same
  // library, and sessions opened and closed.
  std::vector<std::thread> threads;
  // 8 threads run 200 rounds each, and every round copies a context. Even threads also load and
  // release the module by path. On every 20th round, odd threads open a session, raise its count
  // to 2, and release it twice, which closes it.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        CCertContext copy(listed);
        if (t % 2 == 0) {
          const P11Module again = CPKCS11ModuleManager::Instance().LoadModule(SoftToken::kLibraryPath);
          CPKCS11ModuleManager::Instance().Release(again, kType);
        } else if (i % 20 == 0) {
          const P11Session s = CPKCS11SessionManager::Instance().OpenSession(module, token_.slot_id());
          CPKCS11SessionManager::Instance().AddRef(module, s);
          CPKCS11SessionManager::Instance().Release(kType, module, s);
          CPKCS11SessionManager::Instance().Release(kType, module, s);
        }
      }
    });
  }
  // All threads must finish before any counter or count is read.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(certpick::P11LockOrderViolations(), violations);
  EXPECT_GT(certpick::P11NestedLocks(), nested) << "the paths under test did nest the locks";
  EXPECT_EQ(Modules(module), modules);
  EXPECT_EQ(Sessions(module, session), sessions);
  store.Reset();
  EXPECT_EQ(Modules(module), 0);
  EXPECT_FALSE(Mapped(SoftToken::kHostLibrary));
}

}  // namespace
