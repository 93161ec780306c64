// The PKCS#11 token media over SoftHSM2 tokens, reached through the storage
// manager by their codes; pkcs11-tool is the oracle of what a token holds.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <p11-kit/pkcs11.h>

#include <string>

#include "CKestrelProvider.h"
#include "CPkcs11Storage.h"
#include "CStorageManager.h"
#include "DiskTestSupport.h"
#include "SoftToken.h"

namespace {

using disktest::Bytes;
using disktest::FixtureBytes;
using testing_support::SoftToken;

// A medium's code with the type name used both as its library setting and as its entries'
// storageType.
struct Medium {
  int code;
  const char* typeName;
};
const Medium kMedia[] = {{kStorageUsbToken, "USB_TOKEN"}, {kStorageSecureKey, "SECURE_KEY"},
                         {kStorageIKey1000, "IKEY_1000"}};

class TokenStorageTest : public disktest::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    SoftToken::MapLibraryDrives();
    // All three codes are set to the same SoftHSM2 library, so every medium sees the one token.
    for (const Medium& m : kMedia) disktest::SetMediumLibrary(m.typeName, SoftToken::kLibraryPath);
  }

  // Writes a fixture file to the token as a private data object.
  void Preload(const std::string& label, const std::string& fixture) {
    // Used both for the bystander "other" object and for objects with the medium's own labels, as
    // another tool would write them.
    token_.ToolLoggedIn("--write-object " + disktest::Fixture(fixture) + " --type data --private --label " + label +
                        " --application-label other-app");
  }
  // The tests search this listing for labels in single quotes.
  std::string Objects() { return token_.ToolLoggedIn("--list-objects --type data"); }
  Bytes ReadObject(const std::string& label) {
    const std::string path = testing_support::ScratchDir("obj") + "/" + label;
    // pkcs11-tool writes the object to a scratch file, which is then read back.
    token_.ToolLoggedIn("--read-object --type data --label " + label + " -o " + path);
    return testing_support::ReadFile(path);
  }
  static Bytes Part(const unsigned char* p, uint32_t n) { return Bytes(p, p + n); }
  // Load also resets user_'s parts to that user, so later comparisons with user_ are against the
  // latest user loaded.
  CertKeyBlob UserBlob(const std::string& user, bool withKm) { return user_.Load(user, withKm); }

  SoftToken token_{"media"};
  disktest::UserParts user_;
};

TEST_F(TokenStorageTest, EachCodeSavesListsReadsAndDeletesOnlyItsObjects) {
  for (const Medium& m : kMedia) {
    SCOPED_TRACE(m.typeName);
    Preload("other", "password");
    CStorageManager manager;
    // Mask 0 and the token PIN are passed straight to Create, so no PIN prompt is needed.
    ASSERT_EQ(manager.Create(&provider, m.code, 0, token_.pin().c_str()), 0);
    CKeyStorage* medium = manager.GetStorage();
    const CertKeyBlob blob = UserBlob("yuser", true);
    ASSERT_EQ(medium->SaveCertKey(&blob), 0);
    // The set is stored as four data objects labelled signCert, signPri, kmCert and kmPri.
    EXPECT_EQ(ReadObject("signCert"), user_.signCert);
    EXPECT_EQ(ReadObject("signPri"), user_.signKey);
    EXPECT_EQ(ReadObject("kmCert"), user_.kmCert);
    EXPECT_EQ(ReadObject("kmPri"), user_.kmKey);
    EXPECT_NE(Objects().find("'other'"), std::string::npos) << Objects();

    // The entry describes the key-management certificate, the text the
    // signing one.
    ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
    const CCertItem* entry = manager.GetItem(0);
    // storageType carries the medium's type name, which tells the three codes apart on the same
    // token.
    EXPECT_STREQ(entry->storageType, m.typeName);
    EXPECT_FALSE(entry->keyLocation[1].empty());
    EXPECT_EQ(entry->certText, disktest::ToBase64(user_.signCert));

    CertKeyBlob read;
    ASSERT_EQ(medium->ReadCertKey(5, &read), 0);
    EXPECT_EQ(Part(read.signCert, read.signCertLength), user_.signCert);
    EXPECT_EQ(Part(read.signKey, read.signKeyLength), user_.signKey);
    EXPECT_EQ(Part(read.kmCert, read.kmCertLength), user_.kmCert);
    EXPECT_EQ(Part(read.kmKey, read.kmKeyLength), user_.kmKey);
    CPkcs11Storage::ReleaseBlob(&read);

    // A save without a key-management pair leaves none of the old one.
    const CertKeyBlob second = UserBlob("kuser", false);
    ASSERT_EQ(medium->SaveCertKey(&second), 0);
    // user_ now holds kuser's parts, so this shows the signing certificate was replaced.
    EXPECT_EQ(ReadObject("signCert"), user_.signCert);
    const std::string after = Objects();
    EXPECT_EQ(after.find("kmCert"), std::string::npos) << after;
    EXPECT_EQ(after.find("kmPri"), std::string::npos) << after;

    ASSERT_EQ(medium->DeleteCertKey(0), 0);
    const std::string left = Objects();
    EXPECT_EQ(left.find("signCert"), std::string::npos) << left;
    EXPECT_EQ(left.find("signPri"), std::string::npos) << left;
    EXPECT_NE(left.find("'other'"), std::string::npos) << left;
    manager.Release();
    // The bystander is deleted so that the next medium's Preload does not leave two objects
    // labelled "other".
    token_.ToolLoggedIn("--delete-object --type data --label other");
  }
}

TEST_F(TokenStorageTest, TokenWrittenByAnotherToolListsItsSigningPair) {
  Preload("signCert", "users/kuser/signCert.der");
  Preload("signPri", "users/kuser/signPri.key");
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageUsbToken, 0, token_.pin().c_str()), 0);
  ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
  const CCertItem* entry = manager.GetItem(0);
  // A token names the signing pair's two locations after its subject.
  EXPECT_FALSE(entry->certLocation[0].empty());
  EXPECT_EQ(entry->certLocation[0], entry->subjectDN);
  EXPECT_EQ(entry->keyLocation[0], entry->subjectDN);
  EXPECT_TRUE(entry->certLocation[1].empty());
  EXPECT_TRUE(entry->keyLocation[1].empty());
  CertKeyText text;
  ASSERT_EQ(manager.ReadCertKeyText(0, &text), 0);
  EXPECT_EQ(std::string(text.Get(CertKeyText::kSignCert)), disktest::ToBase64(FixtureBytes("users/kuser/signCert.der")));
  EXPECT_EQ(std::string(text.Get(CertKeyText::kSignKey)), disktest::ToBase64(FixtureBytes("users/kuser/signPri.key")));
  // With no key-management objects, that text is null rather than empty.
  EXPECT_EQ(text.Get(CertKeyText::kKmCert), nullptr);
}

TEST_F(TokenStorageTest, PinGivenPromptedCancelledAndRefused) {
  Preload("signCert", "users/kuser/signCert.der");
  Preload("signPri", "users/kuser/signPri.key");
  // A refused "0000" is followed by a second request for the PIN, which the correct PIN answers.
  disktest::ExpectPinAskedAgainAfterRefusal(&provider, kStorageIKey1000, token_.pin(), "0000");
  // Two refused logins are far below any lock-out; the token still opens.
  EXPECT_NE(token_.ToolLoggedIn("--list-objects --type data").find("signCert"), std::string::npos);
}

TEST_F(TokenStorageTest, PasswordChangeReprotectsBothKeys) {
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageSecureKey, 0, token_.pin().c_str()), 0);
  CKeyStorage* medium = manager.GetStorage();
  const CertKeyBlob blob = UserBlob("yuser", true);
  ASSERT_EQ(medium->SaveCertKey(&blob), 0);
  const std::string old = disktest::Password();
  // Equal passwords only prove the password.
  EXPECT_EQ(medium->ChangeKeyPassword(0, "wrong", "wrong"), -1);
  EXPECT_EQ(medium->ChangeKeyPassword(0, old.c_str(), old.c_str()), 0);
  // The equal-password call leaves the stored key byte for byte as saved.
  EXPECT_EQ(ReadObject("signPri"), user_.signKey);
  EXPECT_EQ(medium->ChangeKeyPassword(0, "wrong", "new-pass1"), -1);
  // A wrong old password leaves the key untouched.
  EXPECT_EQ(ReadObject("signPri"), user_.signKey);
  ASSERT_EQ(medium->ChangeKeyPassword(0, old.c_str(), "new-pass1"), 0);
  // Both key objects are rewritten by one successful change.
  EXPECT_NE(ReadObject("signPri"), user_.signKey);
  EXPECT_NE(ReadObject("kmPri"), user_.kmKey);
  // openssl opens both keys with the new password to the fixtures' keys.
  const struct {
    const char* label;
    const char* plain;
  } keys[] = {{"signPri", "plain/yuser_sign.key.pem"}, {"kmPri", "plain/yuser_km.key.pem"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.label);
    const Bytes key = ReadObject(k.label);
    const std::string file = testing_support::ScratchDir("key") + "/" + k.label;
    testing_support::WriteFile(file, key.data(), key.size());
    EXPECT_EQ(disktest::PublicKeyOf(file, "new-pass1"),
              disktest::Openssl("pkey -pubout -in " + disktest::Fixture(k.plain)));
  }
  EXPECT_EQ(medium->ChangeKeyPassword(0, "new-pass1", "new-pass1"), 0);
  // The old password now fails, so the change really replaced it.
  EXPECT_EQ(medium->ChangeKeyPassword(0, old.c_str(), old.c_str()), -1);
}

TEST_F(TokenStorageTest, RefusedSaveLeavesTheEarlierPair) {
  Preload("signCert", "users/kuser/signCert.der");
  Preload("signPri", "users/kuser/signPri.key");
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageUsbToken, 0, token_.pin().c_str()), 0);
  CertKeyBlob blob = UserBlob("yuser", true);
  // A short DER byte string that the save must reject as a signing certificate.
  const Bytes notACert = {0x30, 0x03, 0x02, 0x01, 0x01};
  blob.signCert = notACert.data();
  blob.signCertLength = notACert.size();
  EXPECT_EQ(manager.GetStorage()->SaveCertKey(&blob), -1);
  // The save is refused before anything is written: the earlier pair is unchanged and no
  // key-management key appears.
  EXPECT_EQ(ReadObject("signCert"), FixtureBytes("users/kuser/signCert.der"));
  EXPECT_EQ(ReadObject("signPri"), FixtureBytes("users/kuser/signPri.key"));
  EXPECT_EQ(Objects().find("kmPri"), std::string::npos);
}

TEST_F(TokenStorageTest, AWriteThatFailsPartWayLeavesTheEarlierObjectsWhole) {
  // The test library over SoftHSM2 refuses to make objects of one label.
  disktest::SetMediumLibrary("USB_TOKEN", "B:\\libvxtcore_test_token.so");
  struct RefusedLabel {
    // The refusal lasts for the object's scope, and the destructor unsets it so that later calls
    // write normally.
    explicit RefusedLabel(const char* label) { setenv("TEST_TOKEN_REFUSE_LABEL", label, 1); }
    ~RefusedLabel() { unsetenv("TEST_TOKEN_REFUSE_LABEL"); }
  };
  // Counts the quoted label's occurrences in the listing, so a duplicate left by a partial write
  // shows as 2.
  auto count = [this](const std::string& label) {
    const std::string listing = Objects();
    size_t n = 0;
    for (size_t at = listing.find("'" + label + "'"); at != std::string::npos;
         at = listing.find("'" + label + "'", at + 1))
      ++n;
    return n;
  };
  Preload("signCert", "users/yuser/signCert.der");
  Preload("signPri", "users/yuser/signPri.key");
  Preload("kmCert", "users/yuser/kmCert.der");
  Preload("kmPri", "users/yuser/kmPri.key");
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageUsbToken, 0, token_.pin().c_str()), 0);
  CKeyStorage* medium = manager.GetStorage();

  // A save whose last object is refused: the three written go again.
  {
    const RefusedLabel refused("kmCert");
    const CertKeyBlob blob = UserBlob("kuser", false);
    // kuser's signing pair with yuser's key-management pair attached. The fixture vectors are
    // declared in this block, so they outlive the save that points into them.
    CertKeyBlob withKm = blob;
    const Bytes kmCert = FixtureBytes("users/yuser/kmCert.der"), kmKey = FixtureBytes("users/yuser/kmPri.key");
    withKm.kmCert = kmCert.data();
    withKm.kmCertLength = static_cast<uint32_t>(kmCert.size());
    withKm.kmKey = kmKey.data();
    withKm.kmKeyLength = static_cast<uint32_t>(kmKey.size());
    EXPECT_EQ(medium->SaveCertKey(&withKm), -1);
  }
  for (const char* label : {"signCert", "signPri", "kmCert", "kmPri"}) {
    SCOPED_TRACE(label);
    // Each label appears once, so no new object was left beside an old one.
    EXPECT_EQ(count(label), 1u) << Objects();
  }
  // The old signing pair is still the one stored, not kuser's partly written replacement.
  EXPECT_EQ(ReadObject("signCert"), FixtureBytes("users/yuser/signCert.der"));
  EXPECT_EQ(ReadObject("signPri"), FixtureBytes("users/yuser/signPri.key"));

  // A password change whose second key is refused: the first new key goes
  // again, and both keys still open with the old password.
  {
    const RefusedLabel refused("kmPri");
    const std::string old = disktest::Password();
    // The change fails because the second key's new object is refused.
    EXPECT_EQ(medium->ChangeKeyPassword(0, old.c_str(), "new-pass1"), -1);
  }
  EXPECT_EQ(count("signPri"), 1u) << Objects();
  EXPECT_EQ(count("kmPri"), 1u) << Objects();
  // Both keys keep their original bytes and so still open with the old password.
  EXPECT_EQ(ReadObject("signPri"), FixtureBytes("users/yuser/signPri.key"));
  EXPECT_EQ(ReadObject("kmPri"), FixtureBytes("users/yuser/kmPri.key"));
}

TEST_F(TokenStorageTest, LeavesAnotherUsersSessionsAlone) {
  Preload("signCert", "users/kuser/signCert.der");
  Preload("signPri", "users/kuser/signPri.key");
  // The picker in the same process, with the library initialised and a
  // session logged in.
  void* lib = dlopen(SoftToken::kHostLibrary, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  CK_FUNCTION_LIST* f = nullptr;
  ASSERT_EQ(reinterpret_cast<CK_C_GetFunctionList>(dlsym(lib, "C_GetFunctionList"))(&f), CKR_OK);
  // The picker initialises the library first, so the medium meets a library already initialised in
  // this process.
  ASSERT_EQ(f->C_Initialize(nullptr), CKR_OK);
  CK_SESSION_HANDLE picker = 0;
  // The session is opened without CKF_RW_SESSION, so once logged in its state is
  // CKS_RO_USER_FUNCTIONS.
  ASSERT_EQ(f->C_OpenSession(token_.slot_id(), CKF_SERIAL_SESSION, nullptr, nullptr, &picker), CKR_OK);
  std::string pin = token_.pin();
  ASSERT_EQ(f->C_Login(picker, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size()), CKR_OK);
  {
    CStorageManager manager;
    ASSERT_EQ(manager.Create(&provider, kStorageUsbToken, 0, token_.pin().c_str()), 0);
    EXPECT_EQ(manager.LoadCertList("", "", ""), 1);
    EXPECT_EQ(manager.GetStorage()->IsMediumPresent(), 1);
  }
  CK_SESSION_INFO info{};
  EXPECT_EQ(f->C_GetSessionInfo(picker, &info), CKR_OK);
  EXPECT_EQ(info.state, static_cast<CK_STATE>(CKS_RO_USER_FUNCTIONS)) << "still logged in";
  f->C_CloseSession(picker);
  f->C_Finalize(nullptr);
  dlclose(lib);
}

TEST_F(TokenStorageTest, LibraryOnlyByDrivePath) {
  struct Case {
    const char* setting;
    int result;
  };
  // Only the full drive path to an existing library works. A bare file name, a drive-relative
  // name, a missing file and a bare drive root are all refused.
  const Case cases[] = {{SoftToken::kLibraryPath, 0}, {"libsofthsm2.so", -1}, {"S:libsofthsm2.so", -1},
                        {"S:\\missing.so", -1}, {"B:\\", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    disktest::SetMediumLibrary("USB_TOKEN", c.setting);
    CStorageManager manager;
    EXPECT_EQ(manager.Create(&provider, kStorageUsbToken, 0, "1"), c.result);
    if (c.result == 0) {
      EXPECT_EQ(manager.GetStorage()->IsMediumPresent(), 1);
    }
  }
}

TEST_F(TokenStorageTest, OnlyTheCoreProviderServes) {
  CUsbTokenStorage medium;
  // A null provider is refused.
  EXPECT_EQ(medium.Open(nullptr, 0, nullptr, nullptr), -1);
  CKestrelProvider store;
  // A provider of another kind is refused too.
  EXPECT_EQ(medium.Open(&store, 0, nullptr, nullptr), -1);
}

}  // namespace
