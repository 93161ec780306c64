// The token functions over SoftHSM2, checked with pkcs11-tool and openssl:
// library loads, slots, login and lock-out, saving, listing and deleting
// certificates and keys, and the signed driver list.
#include "CoreTestSupport.h"

#include "SoftToken.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using namespace coretest;
using testing_support::ShellQuote;
using testing_support::SoftToken;

namespace {

// Reads a file from the token fixtures as raw bytes.
Bytes TokenBytes(const std::string& relative) { return testing_support::ReadFile(TokenFixture(relative)); }

// Whether the process has the library file mapped: the dynamic loader's own
// account of what is loaded.
bool Mapped(const std::string& host_path) {
  // The canonical path resolves links so that it matches the text the loader writes in
  // /proc/self/maps.
  const std::string real = std::filesystem::canonical(host_path).string();
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(real) != std::string::npos) return true;
  return false;
}

std::string HostTestTokenLibrary() { return testing_support::BinDir() + "/libvxtcore_test_token.so"; }

// Gives the subject DN as the core reports it, so the test can compare it with token records or
// pass it to the delete call.
std::string SubjectOf(const Bytes& der) {
  CertFullInfo info{};
  EXPECT_EQ(QXGetCertFullInfoFromCert(1, der.data(), static_cast<int>(der.size()), &info), 0);
  return info.subjectDN;
}

class CoreToken : public ::testing::Test {
 protected:
  // Each test starts with a fresh initialised core and a SoftHSM2 token of its own. The library
  // drives are mapped before any machine path is loaded.
  void SetUp() override {
    ASSERT_EQ(InitCore(), 0);
    token_ = std::make_unique<SoftToken>("core");
    SoftToken::MapLibraryDrives();
  }
  // The session is closed before the module is unloaded, because the session belongs to the loaded
  // library. Either step is skipped if the test never reached it.
  void TearDown() override {
    if (session_) QXCloseSessionID(QX_TOKEN_PKCS11, module_, session_);
    if (module_) QXUnloadP11Library(QX_TOKEN_PKCS11, module_);
  }
  void OpenSession(const char* library = SoftToken::kLibraryPath) {
    ASSERT_EQ(QXLoadP11Library(QX_TOKEN_PKCS11, library, &module_), 0);
    ASSERT_EQ(QXGetSessionID(QX_TOKEN_PKCS11, module_, token_->slot_id(), &session_), 0);
  }
  // The first call asks only for the count; the second fills the records, and the vector is cut to
  // whatever count the second call reports.
  std::vector<TokenCertRecord> Certificates() {
    int n = 0;
    EXPECT_EQ(QXGetAllCertsInToken(QX_TOKEN_PKCS11, module_, session_, nullptr, &n), 0);
    std::vector<TokenCertRecord> records(static_cast<size_t>(n));
    EXPECT_EQ(QXGetAllCertsInToken(QX_TOKEN_PKCS11, module_, session_, records.data(), &n), 0);
    records.resize(static_cast<size_t>(n));
    return records;
  }
  // Without with_km, the key-management certificate and key are passed as null with zero lengths,
  // so only the signing pair is saved.
  int Save(const std::string& id, bool with_km, const std::string& password) {
    const Bytes sc = TokenBytes("pairs/" + id + "_sign.der"), sk = TokenBytes("pairs/" + id + "_sign.key");
    const Bytes kc = TokenBytes("pairs/" + id + "_km.der"), kk = TokenBytes("pairs/" + id + "_km.key");
    return QXSaveKeyAndCertToToken(QX_TOKEN_PKCS11, module_, session_, 0, password.c_str(), sc.data(),
                                   static_cast<int>(sc.size()), sk.data(), static_cast<int>(sk.size()),
                                   with_km ? kc.data() : nullptr, with_km ? static_cast<int>(kc.size()) : 0,
                                   with_km ? kk.data() : nullptr, with_km ? static_cast<int>(kk.size()) : 0);
  }

  std::unique_ptr<SoftToken> token_;
  void* module_ = nullptr;
  unsigned long session_ = 0;
};

TEST_F(CoreToken, LibraryLoadsAreCountedPerLibrary) {
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(QXLoadP11Library(QX_TOKEN_PKCS11, SoftToken::kLibraryPath, &first), 0);
  // The same library named with another case and other slashes gives back the same handle, and the
  // load count goes up to two.
  ASSERT_EQ(QXLoadP11Library(QX_TOKEN_PKCS11, "s:/LIBSOFTHSM2.SO", &second), 0);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(Mapped(SoftToken::kHostLibrary));
  EXPECT_EQ(QXUnloadP11Library(QX_TOKEN_PKCS11, first), 0);
  // The loader keeps the library mapped until the last load is given back. A third unload finds no
  // handle and returns QX_ERR_TOKEN_HANDLE.
  EXPECT_TRUE(Mapped(SoftToken::kHostLibrary)) << "one load is still held";
  EXPECT_EQ(QXUnloadP11Library(QX_TOKEN_PKCS11, second), 0);
  EXPECT_FALSE(Mapped(SoftToken::kHostLibrary));
  EXPECT_EQ(QXUnloadP11Library(QX_TOKEN_PKCS11, first), QX_ERR_TOKEN_HANDLE);

  struct Case {
    const char* name;
    int type;
    std::string path;
    int expected;
  } cases[] = {
      {"a bare name goes through no search order", QX_TOKEN_PKCS11, "libsofthsm2.so", QX_ERR_TOKEN_LIBRARY},
      {"a path without its drive", QX_TOKEN_PKCS11, "\\libsofthsm2.so", QX_ERR_TOKEN_LIBRARY},
      {"a host path is not a path of the machine", QX_TOKEN_PKCS11, SoftToken::kHostLibrary, QX_ERR_TOKEN_LIBRARY},
      {"a missing file", QX_TOKEN_PKCS11, "S:\\libnothing.so", QX_ERR_TOKEN_LIBRARY},
      {"a library without C_GetFunctionList", QX_TOKEN_PKCS11, "B:\\libVXTCore.so", QX_ERR_TOKEN_LIBRARY},
      {"another token type", 3, SoftToken::kLibraryPath, QX_ERR_TOKEN_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* h = nullptr;
    EXPECT_EQ(QXLoadP11Library(c.type, c.path.c_str(), &h), c.expected);
    // A failed load leaves the handle null and maps nothing, as the final Mapped check shows.
    EXPECT_EQ(h, nullptr);
  }
  EXPECT_FALSE(Mapped(SoftToken::kHostLibrary));
}

TEST_F(CoreToken, SlotsSessionsAndLogin) {
  OpenSession();
  int n = 0;
  ASSERT_EQ(QXGetSlotList(QX_TOKEN_PKCS11, module_, nullptr, &n), 0);
  // SoftHSM2 always offers one more slot with an empty token.
  ASSERT_EQ(n, 2);
  std::vector<P11SlotRecord> slots(1);
  int small = 1;
  // A buffer for one slot is refused, and small is set to the two slots it would need.
  EXPECT_EQ(QXGetSlotList(QX_TOKEN_PKCS11, module_, slots.data(), &small), QX_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(small, 2);
  slots.resize(2);
  ASSERT_EQ(QXGetSlotList(QX_TOKEN_PKCS11, module_, slots.data(), &n), 0);
  // pkcs11-tool's list names the same slots and descriptions.
  const std::string listing = token_->Tool("-L");
  for (const P11SlotRecord& s : slots) {
    char id[32];
    // pkcs11-tool prints each slot as "(0xID): description", so the core's description must follow
    // that marker.
    std::snprintf(id, sizeof id, "(0x%x): ", s.slotId);
    const size_t at = listing.find(id);
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_EQ(listing.substr(at + std::strlen(id), std::strlen(s.description)), s.description);
    // SoftHSM2's description is longer than the field, so the core cuts it to fill the field
    // exactly, leaving one byte for the terminator.
    EXPECT_EQ(std::strlen(s.description), sizeof s.description - 1) << "cut to its field";
  }

  struct Login {
    const char* name;
    std::string pin;
    int expected;
  } logins[] = {
      {"a wrong PIN", "0000", QX_ERR_TOKEN_PIN},
      {"the PIN", token_->pin(), 0},
      {"the PIN again, already logged in", token_->pin(), 0},
  };
  for (const Login& l : logins) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(QXLoginToTokenWithSessionID(QX_TOKEN_PKCS11, module_, l.pin.c_str(), session_), l.expected);
  }
  EXPECT_EQ(QXLogoutFromToken(QX_TOKEN_PKCS11, module_, session_), 0);
  // A null module handle is refused before the PIN is used.
  EXPECT_EQ(QXLoginToTokenWithSessionID(QX_TOKEN_PKCS11, nullptr, "5678", session_), QX_ERR_TOKEN_HANDLE);
}

TEST_F(CoreToken, ALockedTokenAnswers900C) {
  // The test token library locks after its third wrong PIN in a row and then answers every user
  // login with CKR_PIN_LOCKED, even with the right PIN; the core turns that into
  // QX_ERR_TOKEN_LOCKED.
  OpenSession("B:\\libvxtcore_test_token.so");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(QXLoginToTokenWithSessionID(QX_TOKEN_PKCS11, module_, "0000", session_), QX_ERR_TOKEN_PIN);
  EXPECT_EQ(QXLoginToTokenWithSessionID(QX_TOKEN_PKCS11, module_, token_->pin().c_str(), session_),
            QX_ERR_TOKEN_LOCKED);
  EXPECT_EQ(LastError(), QX_ERR_TOKEN_LOCKED);
}

TEST_F(CoreToken, SavesListsAndDeletesCertificatesAndKeys) {
  OpenSession();
  // A certificate someone else put there, without a key.
  token_->ToolLoggedIn("--write-object " + ShellQuote(TokenFixture("pairs/bob_sign.der")) +
                       " --type cert --label preloaded --id 0b0b");
  std::vector<TokenCertRecord> certs = Certificates();
  ASSERT_EQ(certs.size(), 1u);
  EXPECT_STREQ(certs[0].label, "preloaded");
  EXPECT_EQ(Bytes(certs[0].cert, certs[0].cert + certs[0].certLength), TokenBytes("pairs/bob_sign.der"));
  EXPECT_EQ(certs[0].subjectDN, SubjectOf(TokenBytes("pairs/bob_sign.der")));

  // Saving needs a logged-in session.
  EXPECT_EQ(Save("alice", true, Password()), QX_ERR_TOKEN_NOT_LOGGED_IN);
  ASSERT_EQ(QXLoginToTokenWithSessionID(QX_TOKEN_PKCS11, module_, token_->pin().c_str(), session_), 0);
  ASSERT_EQ(Save("alice", true, Password()), 0);
  const std::string objects = token_->ToolLoggedIn("-O");
  for (const char* label : {"signCert", "signPri", "kmCert", "kmPri", "preloaded"})
    EXPECT_NE(objects.find(std::string("label:      ") + label), std::string::npos) << label << "\n" << objects;
  // The keys are sensitive and cannot be taken out again.
  EXPECT_NE(objects.find("Access:     sensitive"), std::string::npos) << objects;
  EXPECT_EQ(objects.find("extractable"), std::string::npos) << objects;
  // Three certificates: the preloaded one plus alice's signing and key-management certificates.
  EXPECT_EQ(Certificates().size(), 3u);

  // The key on the token is alice's signing key: it signs, openssl verifies
  // with her certificate.
  const std::string work = testing_support::ScratchDir("sign");
  testing_support::WriteFile(work + "/data", "data to sign");
  const std::string keys = token_->ToolLoggedIn("--list-objects --type privkey");
  // Looks for the first "ID:" after the signPri label. The 40 characters starting 12 after it are
  // taken as that key's hex id in pkcs11-tool's listing layout.
  const size_t id_at = keys.find("ID:", keys.find("label:      signPri"));
  ASSERT_NE(id_at, std::string::npos) << keys;
  const std::string key_id = keys.substr(id_at + 12, 40);
  token_->ToolLoggedIn("--sign -m SHA256-RSA-PKCS --id " + key_id +
                       " -i " + ShellQuote(work + "/data") + " -o " + ShellQuote(work + "/sig"));
  Oracle("openssl x509 -inform DER -in " + ShellQuote(TokenFixture("pairs/alice_sign.der")) + " -pubkey -noout > " +
         ShellQuote(work + "/pub.pem") + " && openssl dgst -sha256 -verify " + ShellQuote(work + "/pub.pem") +
         " -signature " + ShellQuote(work + "/sig") + " " + ShellQuote(work + "/data"));

  // A save that fails part-way (the key-management key does not open)
  // leaves the token as it was.
  EXPECT_EQ(Save("alice", true, "wrong password"), QX_ERR_WRONG_PASSWORD);
  const Bytes ak = TokenBytes("pairs/alice_sign.key"), bc = TokenBytes("pairs/bob_km.der");
  const Bytes asn = TokenBytes("pairs/alice_sign.der");
  // Bob's key-management certificate paired with alice's key does not match, so the save is
  // refused.
  EXPECT_EQ(QXSaveKeyAndCertToToken(QX_TOKEN_PKCS11, module_, session_, 0, Password().c_str(), asn.data(),
                                    static_cast<int>(asn.size()), ak.data(), static_cast<int>(ak.size()), bc.data(),
                                    static_cast<int>(bc.size()), ak.data(), static_cast<int>(ak.size())),
            QX_ERR_KEY_MISMATCH);
  EXPECT_EQ(token_->ToolLoggedIn("-O"), objects);

  // Saving the same subject again replaces its objects instead of doubling them.
  ASSERT_EQ(Save("alice", true, Password()), 0);
  EXPECT_EQ(Certificates().size(), 3u);
  const std::string again = token_->ToolLoggedIn("-O");
  // The first and last places of "signPri" are the same, so the label occurs once and the second
  // save replaced the key instead of adding another.
  EXPECT_EQ(again.find("signPri") , again.rfind("signPri")) << again;

  const std::string alice = SubjectOf(TokenBytes("pairs/alice_sign.der"));
  EXPECT_EQ(QXDeleteKeyAndCertInToken(QX_TOKEN_PKCS11, module_, session_, 0, "cn=nobody"), QX_ERR_TOKEN_NOT_FOUND);
  // Deleting by alice's subject removes all four of her objects and leaves bob's preloaded
  // certificate.
  ASSERT_EQ(QXDeleteKeyAndCertInToken(QX_TOKEN_PKCS11, module_, session_, 0, alice.c_str()), 0);
  const std::string left = token_->ToolLoggedIn("-O");
  for (const char* label : {"signCert", "signPri", "kmCert", "kmPri"})
    EXPECT_EQ(left.find(std::string("label:      ") + label), std::string::npos) << label << "\n" << left;
  EXPECT_NE(left.find("preloaded"), std::string::npos);

  ASSERT_EQ(QXLogoutFromToken(QX_TOKEN_PKCS11, module_, session_), 0);
  // Deleting also needs a logged-in session.
  EXPECT_EQ(QXDeleteKeyAndCertInToken(QX_TOKEN_PKCS11, module_, session_, 0, certs[0].subjectDN),
            QX_ERR_TOKEN_NOT_LOGGED_IN);
}

TEST_F(CoreToken, ACertificateLongerThanItsRecordIsAnError) {
  // The oversized certificate is written before the session opens. The count query alone already
  // reports that it does not fit the record.
  token_->ToolLoggedIn("--write-object " + ShellQuote(TokenFixture("big.der")) + " --type cert --label big");
  OpenSession();
  int n = 0;
  EXPECT_EQ(QXGetAllCertsInToken(QX_TOKEN_PKCS11, module_, session_, nullptr, &n), QX_ERR_BUFFER_TOO_SMALL);
}

class DriverList : public CoreToken {
 protected:
  // An empty HSM certificate becomes a null pointer. The list file is named by its machine path.
  int Config(const std::string& list, const Bytes& hsm, const Bytes& root, P11DriverRecord* records, int* count) {
    const std::string path = testing_support::MachinePath(TokenFixture("drivers/" + list));
    return QXGetP11Config(path.c_str(), hsm.empty() ? nullptr : hsm.data(), static_cast<int>(hsm.size()),
                          root.data(), static_cast<int>(root.size()), records, count);
  }
  const Bytes hsm_ = TokenBytes("hsm/hsm.der");
  const Bytes root_ = TokenBytes("hsm/root.der");
};

TEST_F(DriverList, ASignedListGivesItsDrivers) {
  int n = 0;
  ASSERT_EQ(Config("good.cnf", hsm_, root_, nullptr, &n), 0);
  ASSERT_EQ(n, 3);
  std::vector<P11DriverRecord> records(2);
  int two = 2;
  // Room for two records against three drivers is refused, and two is set to the three it needs.
  EXPECT_EQ(Config("good.cnf", hsm_, root_, records.data(), &two), QX_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(two, 3);
  records.resize(3);
  ASSERT_EQ(Config("good.cnf", hsm_, root_, records.data(), &n), 0);
  EXPECT_STREQ(records[0].name, "SoftHSM v2");
  EXPECT_STREQ(records[0].version, "2.6");
  EXPECT_STREQ(records[0].installer, "http://tokens.example/softhsm/setup.exe");
  EXPECT_STREQ(records[0].library, "S:\\libsofthsm2.so");
  EXPECT_EQ(records[0].present, 1);
  ASSERT_EQ(records[0].extraCount, 2);
  EXPECT_STREQ(records[0].extra[0], "first extra");
  EXPECT_STREQ(records[0].extra[1], "second extra");
  EXPECT_STREQ(records[1].name, "Lockout test token");
  EXPECT_EQ(records[1].present, 1);
  EXPECT_EQ(records[1].extraCount, 0);
  EXPECT_STREQ(records[2].name, "Driver not installed");
  // The last driver's library does not load, so it is listed but marked as having no token.
  EXPECT_EQ(records[2].present, 0) << "a library that does not load has no token";
  // The presence check gave every load back.
  EXPECT_FALSE(Mapped(SoftToken::kHostLibrary));
  EXPECT_FALSE(Mapped(HostTestTokenLibrary()));
  // Freeing releases the extra strings and nulls the pointer; a second free of the same records
  // gives QX_ERR_ARGUMENT.
  EXPECT_EQ(QXFreeP11Config(records.data()), 0);
  EXPECT_EQ(records[0].extra, nullptr);
  EXPECT_EQ(QXFreeP11Config(records.data()), QX_ERR_ARGUMENT);
}

TEST_F(DriverList, NothingOfAListThatDoesNotVerifyIsUsed) {
  const Bytes stray = TokenBytes("hsm/stray_hsm.der");
  const Bytes other_root = TokenBytes("hsm/other_root.der");
  struct Case {
    const char* name;
    const char* list;
    Bytes hsm;
    Bytes root;
    int expected;
  } cases[] = {
      {"a byte of the signed part changed", "tampered.cnf", hsm_, root_, QX_ERR_DRIVER_LIST_TRUST},
      {"signed by an HSM of another root", "stray.cnf", stray, root_, QX_ERR_DRIVER_LIST_TRUST},
      {"the other root's HSM with the right list", "good.cnf", stray, root_, QX_ERR_DRIVER_LIST_TRUST},
      {"the HSM checked against another root", "good.cnf", hsm_, other_root, QX_ERR_DRIVER_LIST_TRUST},
      {"no HSM certificate", "good.cnf", {}, root_, QX_ERR_DRIVER_LIST_TRUST},
      {"no signature", "unsigned.cnf", hsm_, root_, QX_ERR_DRIVER_LIST},
      {"a section after the signature", "after.cnf", hsm_, root_, QX_ERR_DRIVER_LIST},
      {"a driver without its library", "nolibrary.cnf", hsm_, root_, QX_ERR_DRIVER_LIST},
      {"no such file", "absent.cnf", hsm_, root_, QX_ERR_FILE_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count starts at -1 so the test can see that a refused list never writes it.
    int n = -1;
    EXPECT_EQ(Config(c.list, c.hsm, c.root, nullptr, &n), c.expected);
    EXPECT_EQ(n, -1);
    P11DriverRecord record{};
    int one = 1;
    EXPECT_EQ(Config(c.list, c.hsm, c.root, &record, &one), c.expected);
    // A refused list leaves even a one-record buffer untouched.
    EXPECT_EQ(record.name[0], '\0');
  }
}

}  // namespace
