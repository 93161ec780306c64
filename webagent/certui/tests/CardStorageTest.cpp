// The smart-card medium over the card stand-in, reached through the storage
// manager by its code; the card's files are read as the files they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CSmartCardStorage.h"
#include "CStorageManager.h"
#include "DiskTestSupport.h"
#include "SKCommIC.h"
#include "SoftToken.h"

namespace {

namespace fs = std::filesystem;
using disktest::Bytes;
using disktest::FixtureBytes;

constexpr const char* kPin = "2468";

class CardStorageTest : public disktest::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    // Maps the drives that hold the test libraries, so the drive path given below resolves on the
    // host.
    testing_support::SoftToken::MapLibraryDrives();
    // The SMART_CARD medium gets a library path that names its drive, because OpenMediumLibrary
    // refuses any other kind of path.
    disktest::SetMediumLibrary("SMART_CARD", "B:\\libSKCommIC.so");
    // Every test starts from a card formatted with kPin.
    ASSERT_EQ(scard_FormatCard(kPin, 5), 0);
  }
  std::string CardFile(const std::string& map, const std::string& name) {
    // Each card map is a folder under <root>/smartcard, and each card file is a plain file inside
    // it.
    return root_ + "/smartcard/" + map + "/" + name;
  }
  Bytes Card(const std::string& map, const std::string& name) {
    // A missing file reads as empty bytes. One comparison then covers both an absent file and an
    // emptied one.
    return fs::exists(CardFile(map, name)) ? testing_support::ReadFile(CardFile(map, name)) : Bytes();
  }
  void PutCard(const std::string& map, const std::string& name, const Bytes& bytes) {
    fs::create_directories(root_ + "/smartcard/" + map);
    testing_support::WriteFile(CardFile(map, name), bytes.data(), bytes.size());
  }
  // Lays out a user's pair directly in the card's files: the signing pair goes in map00, and with
  // withKm the key-management pair goes in map01.
  void PutUser(const std::string& user, bool withKm) {
    PutCard("map00", "signcert", FixtureBytes("users/" + user + "/signCert.der"));
    PutCard("map00", "signkey", FixtureBytes("users/" + user + "/signPri.key"));
    if (withKm) {
      PutCard("map01", "kmcert", FixtureBytes("users/" + user + "/kmCert.der"));
      PutCard("map01", "kmkey", FixtureBytes("users/" + user + "/kmPri.key"));
    }
  }
  CertKeyBlob Blob(const std::string& user, bool withKm) {
    CertKeyBlob b = user_.Load(user, withKm);
    // The blob points into extra_, so extra_ must outlive it. Each call replaces extra_ and leaves
    // any earlier blob's extraData dangling.
    extra_ = {'e', 'x', 't', 'r', 'a'};
    b.extraData = extra_.data();
    b.extraLength = static_cast<uint32_t>(extra_.size());
    return b;
  }
  // Copies n bytes from p, so a part of a read blob can be compared with the fixture.
  static Bytes Part(const unsigned char* p, uint32_t n) { return Bytes(p, p + n); }
  disktest::UserParts user_;
  Bytes extra_;
};

TEST_F(CardStorageTest, SavesListsReadsAndDeletes) {
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageSmartCard, 0, kPin), 0);
  CKeyStorage* card = manager.GetStorage();
  EXPECT_EQ(card->IsMediumPresent(), 1);
  // An empty card lists nothing, without an error.
  EXPECT_EQ(manager.LoadCertList("", "", ""), 0);

  const CertKeyBlob blob = Blob("yuser", true);
  ASSERT_EQ(card->SaveCertKey(&blob), 0);
  // Saving spreads the blob over the card: signing pair and extra data (emp01) in map00,
  // key-management pair in map01.
  EXPECT_EQ(Card("map00", "signcert"), user_.signCert);
  EXPECT_EQ(Card("map00", "signkey"), user_.signKey);
  EXPECT_EQ(Card("map00", "emp01"), extra_);
  EXPECT_EQ(Card("map01", "kmcert"), user_.kmCert);
  EXPECT_EQ(Card("map01", "kmkey"), user_.kmKey);

  // The pair just saved is now the card's one entry.
  ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
  const CCertItem* entry = manager.GetItem(0);
  EXPECT_STREQ(entry->storageType, "SMART_CARD");
  // The entry carries the signing certificate as Base64 text.
  EXPECT_EQ(entry->certText, disktest::ToBase64(user_.signCert));
  EXPECT_FALSE(entry->keyLocation[0].empty());
  CertKeyText text;
  // The text read returns the remaining parts Base64-encoded, one per CertKeyText slot.
  ASSERT_EQ(card->ReadCertKeyText(0, &text), 0);
  EXPECT_EQ(std::string(text.Get(CertKeyText::kKmCert)), disktest::ToBase64(user_.kmCert));
  EXPECT_EQ(std::string(text.Get(CertKeyText::kExtra)), disktest::ToBase64(extra_));

  CertKeyBlob read;
  // ReadCertKey hands back raw bytes that the caller must release with ReleaseBlob.
  ASSERT_EQ(card->ReadCertKey(0, &read), 0);
  EXPECT_EQ(Part(read.signKey, read.signKeyLength), user_.signKey);
  EXPECT_EQ(Part(read.kmKey, read.kmKeyLength), user_.kmKey);
  EXPECT_EQ(Part(read.extraData, read.extraLength), extra_);
  CSmartCardStorage::ReleaseBlob(&read);

  // A signing pair alone leaves no stale key-management pair beside it.
  const CertKeyBlob second = Blob("kuser", false);
  ASSERT_EQ(card->SaveCertKey(&second), 0);
  EXPECT_TRUE(Card("map01", "kmcert").empty());
  EXPECT_TRUE(Card("map01", "kmkey").empty());

  // Deleting keeps every card file, the dn files included, but leaves each one empty.
  ASSERT_EQ(card->DeleteCertKey(0), 0);
  for (const auto& [map, name] : {std::pair{"map00", "dn"}, {"map00", "signkey"}, {"map00", "signcert"},
                                  {"map00", "emp01"}, {"map01", "dn"}, {"map01", "kmkey"}, {"map01", "kmcert"}}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(CardFile(map, name)));
    EXPECT_TRUE(Card(map, name).empty());
  }
}

TEST_F(CardStorageTest, RefusesPartsLargerThanACardFile) {
  PutUser("kuser", false);
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageSmartCard, 0, kPin), 0);
  CertKeyBlob blob = Blob("yuser", true);
  const Bytes large(2049, 0x41);
  const Bytes fits(2048, 0x41);
  // A part over 2048 bytes is refused before anything is written. After the 2049-byte try, kuser's
  // earlier pair is still on the card. The 2048-byte try fits and replaces it with yuser's pair.
  for (const Bytes* extra : {&large, &fits}) {
    SCOPED_TRACE(extra->size());
    blob.extraData = extra->data();
    blob.extraLength = extra->size();
    EXPECT_EQ(manager.GetStorage()->SaveCertKey(&blob), extra == &large ? -1 : 0);
    EXPECT_EQ(Card("map00", "signcert"), FixtureBytes(extra == &large ? "users/kuser/signCert.der" : "users/yuser/signCert.der"));
  }
}

TEST_F(CardStorageTest, PinPromptedRefusedAndAskedAgain) {
  PutUser("kuser", false);
  // Runs the shared refused-PIN check with "1111", a PIN that differs from the one the card was
  // formatted with.
  disktest::ExpectPinAskedAgainAfterRefusal(&provider, kStorageSmartCard, kPin, "1111");
  // Without a key-management pair the card names both certificate
  // locations after the signing subject and no key location.
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageSmartCard, 0, kPin), 0);
  ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
  const CCertItem* entry = manager.GetItem(0);
  // certLocation[0] must be non-empty, so the two comparisons with subjectDN below cannot pass on
  // two empty strings.
  EXPECT_FALSE(entry->certLocation[0].empty());
  EXPECT_EQ(entry->certLocation[0], entry->subjectDN);
  EXPECT_EQ(entry->certLocation[1], entry->subjectDN);
  EXPECT_TRUE(entry->keyLocation[0].empty());
  EXPECT_TRUE(entry->keyLocation[1].empty());
  // The right PIN set the card's retries back each time: it still opens.
  EXPECT_EQ(scard_Verify_Pin(kPin), 0);
}

TEST_F(CardStorageTest, PasswordChangeReprotectsBothKeys) {
  PutUser("yuser", true);
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageSmartCard, 0, kPin), 0);
  CKeyStorage* card = manager.GetStorage();
  const std::string old = disktest::Password();
  // A wrong old password fails even when the new one equals it. Repeating the right password as
  // the new one succeeds.
  EXPECT_EQ(card->ChangeKeyPassword(0, "wrong", "wrong"), -1);
  EXPECT_EQ(card->ChangeKeyPassword(0, old.c_str(), old.c_str()), 0);
  EXPECT_EQ(card->ChangeKeyPassword(0, "wrong", "new-pass1"), -1);
  // The failed change left the signing key byte for byte as the fixture wrote it.
  EXPECT_EQ(Card("map00", "signkey"), FixtureBytes("users/yuser/signPri.key"));
  // When the key-management key cannot be written (a folder stands where
  // the card writes it aside), the signing key goes back to the old
  // password: both keys answer to one.
  const std::string blocker = CardFile("map01", "kmkey.put");
  ASSERT_TRUE(fs::create_directories(blocker));
  // The key-management write fails, and the signing key, already changed, must be put back.
  EXPECT_EQ(card->ChangeKeyPassword(0, old.c_str(), "new-pass1"), -1);
  EXPECT_EQ(Card("map00", "signkey"), FixtureBytes("users/yuser/signPri.key"));
  EXPECT_EQ(Card("map01", "kmkey"), FixtureBytes("users/yuser/kmPri.key"));
  fs::remove(blocker);
  // With the blocking folder gone, the same change goes through.
  ASSERT_EQ(card->ChangeKeyPassword(0, old.c_str(), "new-pass1"), 0);
  const struct {
    const char* map;
    const char* name;
    const char* plain;
  } keys[] = {{"map00", "signkey", "plain/yuser_sign.key.pem"}, {"map01", "kmkey", "plain/yuser_km.key.pem"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    // Each key, opened with the new password, must yield the public key that openssl derives from
    // the matching plain fixture key.
    EXPECT_EQ(disktest::PublicKeyOf(CardFile(k.map, k.name), "new-pass1"),
              disktest::Openssl("pkey -pubout -in " + disktest::Fixture(k.plain)));
  }
}

TEST_F(CardStorageTest, FailedReadIsAFailureNotAnEmptyCard) {
  PutUser("kuser", false);
  // A file longer than a card file breaks the read.
  PutCard("map00", "emp01", Bytes(SCARD_FILE_MAX + 1, 0x42));
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageSmartCard, 0, kPin), 0);
  // The oversized file makes listing report -1, not zero entries.
  EXPECT_EQ(manager.LoadCertList("", "", ""), -1);
  CertKeyText text;
  // Reading the first entry's text fails as well, once the read has broken.
  EXPECT_EQ(manager.ReadCertKeyText(0, &text), -1);
}

}  // namespace
