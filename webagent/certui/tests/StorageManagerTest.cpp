// The removable-disk medium through the storage manager, and the two
// managers' tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CDisketteStorage.h"
#include "CHardDiskStorage.h"
#include "CKestrelProvider.h"
#include "CKicaSecureKeyStorage.h"
#include "CMsCapiStorage.h"
#include "CPkcs11Storage.h"
#include "CSmartCardStorage.h"
#include "CStorageManager.h"
#include "Cp949.h"
#include "DiskTestSupport.h"
#include "Registry.h"

using namespace disktest;

namespace {

// The folder name expected on the target drive when yuser's set is saved, one level below the User
// folder.
const std::string kYuserDN = "cn=yuser()0001,ou=personal4IB,o=yessign,c=KR";

// SetUp places ouser and yuser on both D: and E:, and kuser on a removable A: and at C:'s root.
// Mark writes the ZANDREL.ID file into a drive's VANTO folder, which code 10 needs before it lists
// the drive.
class RemovableDiskTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* drive : {"D:", "E:"}) {
      PutUser("ouser", std::string(drive) + "\\VANTO\\ouser");
      PutUser("yuser", std::string(drive) + "\\NPKI\\YESSIGN\\User\\yuser");
    }
    // What drive A and the root of the current drive would offer.
    winpath::MapDrive({'A', winpath::DriveType::kRemovable, "", ""});
    PutUser("kuser", "A:\\VANTO\\kuser");
    // kuser at C: must never appear; the empty base folder case checks that the current drive's
    // root is not searched.
    PutUser("kuser", "C:\\VANTO\\kuser");
  }

  static void Mark(const std::string& drive) {
    testing_support::WriteFile(Host(drive + "\\VANTO\\ZANDREL.ID"), "id");
  }
};

}  // namespace

TEST_F(RemovableDiskTest, ListsTheDriveItIsGivenAndOnlyCheckedFoldersForCode10) {
  struct Case {
    int code;
    const char* drive;   // null: not set
    bool marked;
    std::vector<std::string> expected;
  } cases[] = {
      {2, "E:", false, {"E:\\VANTO\\ouser\\signCert.der", "E:\\NPKI\\YESSIGN\\User\\yuser\\signCert.der"}},
      {2, "E:\\", false, {"E:\\VANTO\\ouser\\signCert.der", "E:\\NPKI\\YESSIGN\\User\\yuser\\signCert.der"}},
      {2, "E:/", false, {"E:\\VANTO\\ouser\\signCert.der", "E:\\NPKI\\YESSIGN\\User\\yuser\\signCert.der"}},
      {10, "E:", false, {}},
      {10, "E:", true, {"E:\\VANTO\\ouser\\signCert.der", "E:\\NPKI\\YESSIGN\\User\\yuser\\signCert.der"}},
      {10, "D:", true, {}},   // a fixed drive is no USB drive, marked or not
      {2, nullptr, false, {"A:\\VANTO\\kuser\\signCert.der"}},
      {2, "", false, {}},     // never the current drive's root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + (c.drive ? c.drive : "(none)") + (c.marked ? " marked" : ""));
    // Both marks are removed before each case, so only a case with marked set has one; remove does
    // not fail when the file is absent.
    std::filesystem::remove(Host("E:\\VANTO\\ZANDREL.ID"));
    std::filesystem::remove(Host("D:\\VANTO\\ZANDREL.ID"));
    // substr(0, 2) drops any trailing separator, so "E:" is marked whichever form the case gives.
    if (c.marked) Mark(std::string(c.drive).substr(0, 2));
    CStorageManager manager;
    ASSERT_EQ(manager.Create(&provider, c.code, 0x21, nullptr), 0);
    if (c.drive) {
      // "E:", "E:\\" and "E:/" all give the same list, so the setting's trailing separator is
      // normalised away.
      EXPECT_EQ(manager.SetBaseFolder(c.drive), 0);
    }
    // LoadCertList returns the number of entries listed, and it matches the number of expected
    // paths.
    EXPECT_EQ(manager.LoadCertList("", "", ""), static_cast<int>(c.expected.size()));
    std::vector<std::string> got;
    // certLocation[0] holds the signing certificate's path, which gives each entry's folder.
    for (int i = 0; i < manager.GetCount(); ++i) got.push_back(manager.GetItem(i)->certLocation[0]);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(RemovableDiskTest, EntriesAreHardDiskEntriesWithTheirCaPathOnTheDrive) {
  CStorageManager manager;
  // The 0x20 mask keeps only yuser's set on E:, so one entry is listed.
  ASSERT_EQ(manager.Create(&provider, 2, 0x20, nullptr), 0);
  manager.SetBaseFolder("E:");
  ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
  const CCertItem& e = *manager.GetItem(0);
  // A removable-disk entry still reports storage code 3.
  EXPECT_EQ(e.GetStorageCode(), 3);
  EXPECT_EQ(e.caPathLocation, std::string("E:\\VANTO\\CaCert\\") + e.issuerDN + "\\certpath.pub");
  CertKeyText texts;
  ASSERT_EQ(manager.ReadCertKeyText(0, &texts), 0);
  EXPECT_EQ(std::string(texts.Get(CertKeyText::kKmCert)), FixtureBase64("users/yuser/kmCert.der"));
}

TEST_F(RemovableDiskTest, EntryOperationsWorkOnTheDrivesFolders) {
  CDisketteStorage disk;
  int mask = 0x21;
  ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  // The trailing backslash is dropped, as GetRootFolder's "E:" shows.
  ASSERT_EQ(disk.SetOption(kOptionBaseFolder, const_cast<char*>("E:\\")), 0);
  EXPECT_STREQ(disk.GetRootFolder(), "E:");
  // With mask 0x21 both sets are listed: index 0 is ouser and index 1 is yuser.
  ASSERT_EQ(disk.LoadCertList(), 2);
  EXPECT_EQ(disk.IsMediumPresent(), 1);
  EXPECT_EQ(disk.SavePeerCert(nullptr), -1);

  ASSERT_EQ(disk.ChangeKeyPassword(1, Password().c_str(), "usb-pass"), 0);
  // After the change the old password no longer works, so repeating the change fails.
  EXPECT_EQ(disk.ChangeKeyPassword(1, Password().c_str(), "usb-pass"), -1);
  CertKeyBlob blob;
  // ReadCertKey takes no password and still returns the re-protected set.
  ASSERT_EQ(disk.ReadCertKey(1, &blob), 0);
  EXPECT_EQ(blob.kmCertLength, FixtureBytes("users/yuser/kmCert.der").size());

  // Saved back to another drive: the set goes to the CA's folder there, its
  // path file to the drive's own CA folder.
  const Bytes path = FixtureBytes("certpath/one.pub");
  blob.caPathData = path.data();
  blob.caPathLength = static_cast<uint32_t>(path.size());
  CopyField(blob.issuerText, "cn=yessignCA Test");
  CDisketteStorage other;
  ASSERT_EQ(other.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  ASSERT_EQ(other.SetOption(kOptionBaseFolder, const_cast<char*>("F:")), 0);
  // F: is not mapped yet, so no medium is present until the drive is mapped and its host folder
  // exists.
  EXPECT_EQ(other.IsMediumPresent(), 0);
  winpath::MapDrive({'F', winpath::DriveType::kRemovable, "", ""});
  std::filesystem::create_directories(Host("F:\\"));
  EXPECT_EQ(other.IsMediumPresent(), 1);
  ASSERT_EQ(other.SaveCertKey(&blob), 0);
  EXPECT_EQ(Listing("F:\\NPKI\\YESSIGN\\User"), std::vector<std::string>{kYuserDN});
  EXPECT_EQ(testing_support::ReadFile(Host("F:\\NPKI\\YESSIGN\\User\\" + kYuserDN + "\\kmCert.der")),
            FixtureBytes("users/yuser/kmCert.der"));
  EXPECT_EQ(testing_support::ReadFile(Host("F:\\VANTO\\CaCert\\cn=yessignCA Test\\certpath.pub")), path);
  // caPathData points into the test's local vector, so it is cleared before ReleaseBlob releases
  // the rest.
  blob.caPathData = nullptr;
  blob.caPathLength = 0;
  CDiskStorage::ReleaseBlob(&blob);

  // A certificate of another issuer goes to the drive's VANTO folder.
  CertKeyBlob ouser;
  ASSERT_EQ(disk.ReadCertKey(0, &ouser), 0);
  ASSERT_EQ(other.SaveCertKey(&ouser), 0);
  // CaCert is left by the earlier save's path file; ouser's set lands beside it in a folder named
  // after its subject.
  EXPECT_EQ(Listing("F:\\VANTO"), (std::vector<std::string>{"CaCert", "cn=홍길동()0003,ou=personal,o=Other CA,c=KR"}));
  CDiskStorage::ReleaseBlob(&ouser);

  ASSERT_EQ(disk.DeleteCertKey(0), 0);
  EXPECT_FALSE(Exists("E:\\VANTO\\ouser"));
  EXPECT_TRUE(Exists("E:\\VANTO"));
  EXPECT_TRUE(Exists("E:\\NPKI\\YESSIGN\\User\\yuser"));
  // Index 2 is past the two listed entries.
  EXPECT_EQ(disk.DeleteCertKey(2), -1);

  // Without a drive nothing is saved.
  ASSERT_EQ(other.SetOption(kOptionBaseFolder, const_cast<char*>("")), 0);
  CertKeyBlob again;
  ASSERT_EQ(disk.ReadCertKey(1, &again), 0);
  EXPECT_EQ(other.SaveCertKey(&again), -1);
  EXPECT_EQ(other.IsMediumPresent(), 0);
  EXPECT_EQ(other.SetOption(kOptionBaseFolder, nullptr), -1);
  CDiskStorage::ReleaseBlob(&again);
  // C:'s root still holds only what SetUp put there, so no save fell back to the current drive.
  EXPECT_EQ(Listing("C:\\"), std::vector<std::string>{"VANTO"});
  EXPECT_EQ(Listing("C:\\VANTO"), std::vector<std::string>{"kuser"});
}

TEST_F(DiskTest, TheStorageManagerMakesTheDiskMediaAndRefusesOtherCodes) {
  struct Case {
    int code;
    int result;
    const char* medium;   // null: none held
  } cases[] = {
      {2, 0, "removable"}, {3, 0, "hard"}, {10, 0, "removable"},
      // The token, card and secure-key media are held, though no library is set up here;
      // the store medium refuses the core's provider.
      {4, -1, "token"}, {7, -1, "token"}, {8, -1, "token"}, {1, -1, "card"}, {9, -1, "kica"},
      {6, -1, "store"}, {5, -1, nullptr}, {11, -1, nullptr}, {0, -1, nullptr}, {-1, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CStorageManager manager;
    EXPECT_EQ(manager.Create(&provider, c.code, 0x20, nullptr), c.result);
    CKeyStorage* s = manager.GetStorage();
    if (!c.medium) {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(manager.LoadCertList("", "", ""), -1);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(manager.GetStorageCode(), c.code);
    const std::string medium = c.medium;
    // Exactly one of the four casts succeeds, and it is the type the case names.
    if (medium == "token" || medium == "card" || medium == "kica" || medium == "store") {
      EXPECT_EQ(dynamic_cast<CPkcs11Storage*>(s) != nullptr, medium == "token");
      EXPECT_EQ(dynamic_cast<CSmartCardStorage*>(s) != nullptr, medium == "card");
      EXPECT_EQ(dynamic_cast<CKicaSecureKeyStorage*>(s) != nullptr, medium == "kica");
      EXPECT_EQ(dynamic_cast<CMsCapiStorage*>(s) != nullptr, medium == "store");
      continue;
    }
    EXPECT_EQ(dynamic_cast<CDisketteStorage*>(s) != nullptr, std::string(c.medium) == "removable");
    // Both disk media keep the CA mask passed to Create.
    EXPECT_EQ(dynamic_cast<CDiskStorage*>(s)->GetCaMask(), 0x20);
    EXPECT_EQ(manager.GetStorageCode(), c.code);
  }
}

TEST_F(DiskTest, TheStorageManagerHoldsAMediumThatFailedToOpenAndReplacesIt) {
  CKestrelProvider store;
  CStorageManager manager;
  // Opening the hard disk with this provider fails, yet the manager keeps the medium it made.
  EXPECT_EQ(manager.Create(&store, 3, 0x20, nullptr), -1);
  ASSERT_NE(manager.GetStorage(), nullptr);
  // A later Create replaces the held medium with the new code's.
  EXPECT_EQ(manager.Create(&provider, 2, 0x40, nullptr), 0);
  ASSERT_NE(dynamic_cast<CDisketteStorage*>(manager.GetStorage()), nullptr);
  EXPECT_EQ(manager.GetStorageCode(), 2);
  // Release drops the medium and its entries, leaving GetStorage null and GetCount zero.
  manager.Release();
  EXPECT_EQ(manager.GetStorage(), nullptr);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(DiskTest, EmptyTextsListEveryCertificateOfTheMask) {
  PutUser("yuser", "C:\\Program Files\\NPKI\\YESSIGN\\User\\yuser");
  PutUser("kuser", "C:\\Program Files\\NPKI\\SIGNKOREA\\User\\kuser");
  // The lower-case "c:" folder is found like the others.
  PutUser("ouser", "c:\\Program Files\\NVL\\PSE\\MyCert\\ouser");
  CStorageManager manager;
  // Mask 0x7F1 covers all three users' folders.
  ASSERT_EQ(manager.Create(&provider, 3, 0x7F1, nullptr), 0);
  EXPECT_EQ(manager.LoadCertList("", "", ""), 3);
  EXPECT_EQ(manager.GetCount(), 3);
  // Index 3 is one past the end and gives null.
  EXPECT_EQ(manager.GetItem(3), nullptr);
}

TEST(ProviderManager, CreatesTheProviderOfTheCode) {
  struct Case {
    int code;
    int result;
    int type;   // 0: none held
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, -1, 0}, {0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CProviderManager manager;
    EXPECT_EQ(manager.Create(c.code), c.result);
    CCryptoProvider* p = manager.GetProvider();
    EXPECT_EQ(p ? p->GetType() : 0, c.type);
    if (!p) {
      EXPECT_EQ(manager.GetErrorCode(), -1);
      // With no provider held, the error code is -1 and the error text empty.
      EXPECT_EQ(manager.GetErrorText(0x3001), "");
    }
    manager.Release();
    EXPECT_EQ(manager.GetProvider(), nullptr);
  }
}

TEST_F(DiskTest, TheHardDisksRootIsTheProgramFilesFolderOfTheWindowsDrive) {
  struct Case {
    const char* windows;
    const char* root;
  } cases[] = {
      {"C:\\Windows", "C:\\Program Files"},
      {"D:\\WINNT", "D:\\Program Files"},
      // No drive-letter root: the registry's Program Files folder.
      {"D:WINNT", "D:\\Apps"},
  };
  // ProgramFilesDir is the fallback when the Windows folder has no "X:\\" root.
  ASSERT_TRUE(winpath::registry::SetString(winpath::Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                           "ProgramFilesDir", "D:\\Apps"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    winpath::Machine m = winpath::CurrentMachine();
    m.windows_dir = c.windows;
    // The machine description with the case's Windows folder is in force for this loop body.
    winpath::ScopedMachine machine(m);
    CHardDiskStorage disk;
    EXPECT_STREQ(disk.GetRootFolder(), c.root);
  }
}
