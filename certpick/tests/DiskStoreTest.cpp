// The hard-disk and removable-disk stores over the generated certificate
// folders: which folders a CA mask scans and in which order, the copy that
// is listed, and saving, reading, deleting and re-protecting certificate
// files through the caller's file operations.
#include "CDiskStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CCertStore.h"
#include "CertpickPaths.h"
#include "CertpickTestSupport.h"
#include "Cp949.h"
#include "Dialog.h"
#include "certpick/Messages.h"

namespace {

namespace fs = std::filesystem;
using certpick_test::CoreService;
using certpick_test::Fixture;
using certpick_test::IdOf;
using certpick_test::TestMachine;
using testing_support::Bytes;
using testing_support::ShellQuote;

// Windows-side roots of the test machine: the per-user NPKI folder, the machine NPKI folder and
// the PSE root. The tests compare listed paths by prefix against them and build expected save
// folders from them.
constexpr char kUserNpki[] = "C:\\Users\\user\\AppData\\LocalLow\\NPKI";
constexpr char kNpki[] = "C:\\Program Files\\NPKI";
constexpr char kPse[] = "C:\\Program Files\\NVL\\PSE";

// The caller's file operations: the host's, counted and recorded, with the
// n-th copy made to fail.
struct FileOpsLog {
  // One entry per call, in call order, as "copy <to>", "delete <path>", "mkdir <path>" or "rmdir
  // <path>". Tests check that it stays empty when a call must touch no file.
  std::vector<std::string> calls;
  int copies = 0;
  // Compared with the copy count after it is incremented, so 2 makes the second copy return 0
  // without touching the disk while every other copy goes through; 0 never matches, because the
  // count is at least 1 after incrementing.
  int fail_copy = 0;   // 1-based; 0 never
} g_ops;

// The destination is logged before the failure check, so a failed copy still shows in the log; a
// failed copy returns 0 without calling the host operation.
int CountedCopy(const char* from, const char* to) {
  g_ops.calls.push_back(std::string("copy ") + to);
  if (++g_ops.copies == g_ops.fail_copy) return 0;
  return certpick::HostDiskFileOps()->CopyFileOp(from, to);
}
// Deletes and folder operations are logged and always passed on to the host's operations; only
// copies can be made to fail.
int CountedDelete(const char* path) {
  g_ops.calls.push_back(std::string("delete ") + path);
  return certpick::HostDiskFileOps()->DeleteFileOp(path);
}
int CountedCreateFolder(const char* path, int parents) {
  g_ops.calls.push_back(std::string("mkdir ") + path);
  return certpick::HostDiskFileOps()->CreateFolderOp(path, parents);
}
int CountedDeleteFolder(const char* path, int contents) {
  g_ops.calls.push_back(std::string("rmdir ") + path);
  return certpick::HostDiskFileOps()->DeleteFolderOp(path, contents);
}
// Given to every store call that writes; passing nullptr in its place is checked to make those
// calls return -1.
const DiskFileOps kOps = {CountedCopy, CountedDelete, CountedCreateFolder, CountedDeleteFolder};

// The message boxes a test saw, by text.
struct Boxes {
  std::vector<std::string> texts;
  // While the Boxes object lives, every dialog is answered with OK and its first line is recorded,
  // or "" if it has no lines. Each test scope makes a fresh Boxes, so it sees only the boxes of
  // its own call.
  dialog::ScopedDialogHandler handler{[this](const dialog::DialogRequest& r) {
    texts.push_back(r.lines.empty() ? "" : r.lines[0]);
    return dialog::kIdOk;
  }};
};

Bytes FixtureBytes(const std::string& relative) { return testing_support::ReadFile(Fixture(relative)); }

// ASSERT_EQ in a void helper returns only from Fill, not from the calling test; Assign returning 1
// is taken as success.
void Fill(CByteBlob& blob, const Bytes& bytes) { ASSERT_EQ(blob.Assign(static_cast<int32_t>(bytes.size()), bytes.data()), 1); }

class DiskStore : public ::testing::Test {
 protected:
  // g_ops is global and outlives each test, so every test starts from an empty log with no failing
  // copy.
  DiskStore() { g_ops = FileOpsLog(); }
  // A listed entry by fixture id.
  CCertContext* Entry(CCertStoreObject& store, const std::string& id) {
    // A linear search by fixture id. The const_cast is there because contexts() yields const
    // references while the store methods take a mutable pointer. Returns nullptr when the id is
    // not listed.
    for (const CCertContext& c : store.contexts())
      if (IdOf(c) == id) return const_cast<CCertContext*>(&c);
    return nullptr;
  }
  // Host reads the bytes at a Windows path of the test machine through its host mapping; Exists
  // checks that path on the host.
  Bytes Host(const std::string& windows) { return testing_support::ReadFile(machine_.Host(windows)); }
  bool Exists(const std::string& windows) { return fs::exists(machine_.Host(windows)); }

  // The machine the stores scan; each test builds its own from the "disk" fixture, and core_ is
  // passed to every Init.
  TestMachine machine_{"disk"};
  CoreService core_;
};

// The rows of a scan, grouped by folder: entries of one folder come in the
// order the file system lists them, so only the order of the groups is
// fixed. `from` records where each row's file lies.
std::vector<std::set<std::string>> Groups(CCertStoreObject& store, std::vector<std::string>* from = nullptr) {
  // Groups are built in list order, so if a folder's rows come back after another folder's, they
  // form a second group and the comparison fails.
  std::vector<std::set<std::string>> groups;
  std::string last_folder;
  for (const CCertContext& c : store.contexts()) {
    const char* path = c.GetDefaultCertPath();
    // The certificate file lies in its own per-certificate folder, so applying FolderOf twice
    // gives the CA's folder. For example, "...\NPKI\yessign\USER\cn=x\signCert.der" becomes
    // "...\NPKI\yessign\USER". A context with no path is grouped under "", and `from` gets "" for
    // it.
    const std::string folder = path ? std::string(certpick::FolderOf(certpick::FolderOf(path))) : "";
    if (groups.empty() || folder != last_folder) groups.emplace_back();
    groups.back().insert(IdOf(c));
    last_folder = folder;
    if (from) from->push_back(path ? path : "");
  }
  return groups;
}

// Each case reports a Windows version, builds a system store with the mask, lists everything (-1),
// compares the folder groups, and then checks where the listed copy of "hong" lies.
TEST_F(DiskStore, ScanOrderAndDuplicates) {
  using G = std::vector<std::set<std::string>>;
  struct Case {
    const char* name;
    const char* windows;   // the version the registry reports
    uint32_t mask;
    G groups;
    const char* hong_from;   // where the listed copy of "hong" lies, when listed
  };
  // hong_from is null only in cases whose groups lack "hong", so the check below never reads it.
  // With the yessign mask, version 6.1 yields two groups and takes "hong" from the user's root,
  // while 5.1 yields one group with "hong" from the machine root. So the version decides whether
  // the user's root is scanned, and with both present only the user's copy is listed.
  const Case cases[] = {
      {"every CA folder on Vista: the user's folder first, one copy of each certificate", "6.1", 0xFFF,
       {{"mine"}, {"cross", "quoted"}, {"kica"}, {"nca"}, {"future"}, {"trade"}, {"hong"}, {"corp"}, {"gov"}},
       kUserNpki},
      {"yessign only on Vista", "6.1", ca_mask::kYessign, {{"hong"}, {"corp"}}, kUserNpki},
      {"yessign on XP: no user folder", "5.1", ca_mask::kYessign, {{"hong", "corp"}}, kNpki},
      {"the own folder", "6.1", ca_mask::kOwnFolder, {{"mine"}}, nullptr},
      {"other parties' key-management certificates need no key", "6.1", ca_mask::kOwnFolder | ca_mask::kOtherCert,
       {{"peer"}}, nullptr},
      {"the other-party bit without the own-folder bit scans nothing", "6.1", ca_mask::kOtherCert, {}, nullptr},
      {"server certificates, none there", "6.1", ca_mask::kOwnFolder | ca_mask::kServerCert, {}, nullptr},
      {"CA paths: the one of one, the second of two; three, KISA and a broken one are not listed", "6.1",
       ca_mask::kOwnFolder | ca_mask::kCACert, {{"ca_yessign", "ca_crosscert"}}, nullptr},
      {"GPKI class 2", "6.1", ca_mask::kGpkiClass2, {{"gov"}}, nullptr},
      {"GPKI class 1, none there", "6.1", ca_mask::kGpkiClass1, {}, nullptr},
      {"bits 0x2 to 0x8 select nothing", "6.1", 0xE, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    certpick_test::SetWindowsVersion(c.windows);
    CSystemStore store;
    ASSERT_EQ(store.Init(core_.get(), c.mask, nullptr), 0);
    ASSERT_EQ(store.Enumerate(-1), 0);
    std::vector<std::string> from;
    EXPECT_EQ(Groups(store, &from), c.groups);
    for (size_t i = 0; i < store.contexts().size(); ++i) {
      // std::next walks to the i-th entry, keeping i aligned with `from`, which Groups filled in
      // the same iteration order. rfind(prefix, 0) == 0 tests that the path starts with the
      // prefix.
      const CCertContext& e = *std::next(store.contexts().begin(), static_cast<long>(i));
      if (IdOf(e) == "hong") {
        EXPECT_EQ(from[i].rfind(c.hong_from, 0), 0u) << from[i];
      }
    }
  }
}

// A certificate folder or file reached through a link that leads off the
// machine is not listed (signing would read a key from anywhere on the
// host); a link that stays on one of the machine's drives is followed.
TEST_F(DiskStore, LinksOffTheMachineAreNotListed) {
  // The machine-root folder of fixture "corp". With version 5.1 and the yessign mask only the
  // machine root is scanned, so an untouched machine lists "hong" and "corp", and any missing
  // "corp" comes from the link.
  const std::string corp = std::string(kNpki) + "\\yessign\\USER\\cn=acme corp()0002,ou=corporation4EC,o=yessign,c=kr";
  struct Case {
    const char* name;
    const char* moved;   // "": the whole folder; else that file of it
    bool off_machine;    // moved to a host folder no drive holds, else to C:\elsewhere
    std::set<std::string> listed;
  };
  const Case cases[] = {
      {"folder linked off the machine", "", true, {"hong"}},
      {"folder linked elsewhere on the machine", "", false, {"hong", "corp"}},
      {"certificate file linked off the machine", "signCert.der", true, {"hong"}},
      {"key file linked off the machine", "signPri.key", true, {"hong"}},
      {"certificate file linked elsewhere on the machine", "signCert.der", false, {"hong", "corp"}},
  };
  // Each case gets its own machine and scratch folder, numbered by round, so a rename made in one
  // case does not carry over into the next.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++round);
    TestMachine machine("disk_links" + tag);
    // Off the machine, the target is a scratch folder no drive maps; otherwise it is the host path
    // of C:\elsewhere, which lies on the machine's C drive.
    const std::string away = c.off_machine ? testing_support::ScratchDir("off_machine" + tag)
                                           : machine.Host("C:\\elsewhere");
    fs::create_directories(away);
    const std::string original = *c.moved ? machine.Host(corp) + "/" + c.moved : machine.Host(corp);
    const std::string target = away + "/moved";
    // The folder or file is moved to away/moved and a symbolic link is left at its old place, so
    // the store meets the link exactly where the original was.
    fs::rename(original, target);
    fs::create_symlink(target, original);

    certpick_test::SetWindowsVersion("5.1");
    CSystemStore store;
    ASSERT_EQ(store.Init(core_.get(), ca_mask::kYessign, nullptr), 0);
    ASSERT_EQ(store.Enumerate(-1), 0);
    std::set<std::string> listed;
    for (const CCertContext& e : store.contexts()) listed.insert(IdOf(e));
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(DiskStore, ARemovableDriveHasItsOwnRoots) {
  const std::string drive_host = testing_support::ScratchDir("stick");
  fs::copy(Fixture("removable"), drive_host, fs::copy_options::recursive);
  winpath::MapDrive({'E', winpath::DriveType::kRemovable, drive_host, ""});
  winpath::MapDrive({'F', winpath::DriveType::kRemovable, drive_host + "/ejected", ""});

  CCertStore holder;
  ASSERT_EQ(holder.Open(media::kRemovableDisk, core_.get(), ca_mask::kAllFolders, "E:\\"), 0);
  auto* store = static_cast<CRemovableDiskStore*>(holder.store());
  EXPECT_EQ(store->GetNpkiRoot(), "E:\\NPKI");
  EXPECT_EQ(store->GetGpkiRoot(), "E:\\gpki");
  EXPECT_EQ(store->GetPseRoot(), "E:\\VANTO");
  // A removable drive has no per-user root and reports 0 for isVistaOrLater, so a scan reads only
  // the drive's own NPKI, GPKI and PSE roots.
  EXPECT_EQ(store->GetUserNpkiRoot(), "");
  EXPECT_EQ(store->isVistaOrLater(), 0);
  EXPECT_EQ(store->IsAvailable(), 1);
  ASSERT_EQ(holder.Enumerate(-1), 0);
  EXPECT_EQ(Groups(*store), (std::vector<std::set<std::string>>{{"mine"}, {"cross"}, {"gov"}}));

  CRemovableDiskStore ejected;
  ASSERT_EQ(ejected.Init(core_.get(), ca_mask::kAllFolders, "F:\\"), 0);
  EXPECT_EQ(ejected.IsAvailable(), 0);
  ASSERT_EQ(ejected.Enumerate(-1), 0);
  EXPECT_TRUE(ejected.contexts().empty());

  // The hard disk is always there; its roots come from the machine.
  CSystemStore system;
  // This store is never given Init, yet IsAvailable and the root getters still answer, taking the
  // roots from the machine.
  EXPECT_EQ(system.IsAvailable(), 1);
  EXPECT_EQ(system.GetNpkiRoot(), kNpki);
  EXPECT_EQ(system.GetUserNpkiRoot(), kUserNpki);
  EXPECT_EQ(system.GetUserGpkiRoot(), "C:\\Users\\user\\AppData\\LocalLow\\gpki");
  EXPECT_EQ(system.GetGpkiRoot(), "C:\\gpki");
  EXPECT_EQ(system.GetPseRoot(), std::string(kPse) + "\\MyCert");
}

// folder is written in UTF-8. files are in the order sign cert, sign key, km cert, km key,
// matching the contents array below. warnings are the message boxes expected, in the order they
// are shown. expected is SaveCertAndKey's return value.
struct SaveCase {
  const char* name;
  const char* windows;
  bool removable;
  const char* cert;        // fixture id
  bool with_km;
  int expected;
  std::string folder;      // where the files land
  std::vector<std::string> files;
  std::vector<certpick::MessageId> warnings;
};

TEST_F(DiskStore, TheSaveMatrix) {
  using certpick::MessageId;
  const std::string drive_host = testing_support::ScratchDir("stick");
  winpath::MapDrive({'E', winpath::DriveType::kRemovable, drive_host, ""});
  const std::vector<std::string> npki2 = {"signCert.der", "signPri.key"};
  const std::vector<std::string> npki4 = {"signCert.der", "signPri.key", "kmCert.der", "kmPri.key"};
  const SaveCase cases[] = {
      {"Vista, SHA-256: the user's folder, with the hard-disk warning", "6.1", false, "cross", false, 0,
       std::string(kUserNpki) + "\\CrossCert\\USER\\cn=park cross,ou=personal,o=CrossCert,c=KR", npki2,
       {MessageId::kHardDiskCopy}},
      {"Vista, a 1024-bit key: both warnings", "6.1", false, "kica", true, 0,
       std::string(kUserNpki) + "\\KICA\\USER\\cn=lee kica,ou=personal,o=KICA,c=KR", npki4,
       {MessageId::kLowEndMedia, MessageId::kHardDiskCopy}},
      {"Vista, SHA-1: the machine's folder, with the warning", "6.1", false, "sha1", false, 0,
       std::string(kNpki) + "\\CrossCert\\USER\\cn=sha one,ou=personal,o=CrossCert,c=KR", npki2,
       {MessageId::kHardDiskCopy}},
      {"XP: the machine's folder, no warning", "5.1", false, "cross", false, 0,
       std::string(kNpki) + "\\CrossCert\\USER\\cn=park cross,ou=personal,o=CrossCert,c=KR", npki2, {}},
      {"a government certificate: GPKI names in the user's class 2 folder", "6.1", false, "gov", true, 0,
       "C:\\Users\\user\\AppData\\LocalLow\\gpki\\certificate\\class2",
       {"gov user_sig.cer", "gov user_sig.key", "gov user_env.cer", "gov user_env.key"},
       {MessageId::kHardDiskCopy}},
      {"another issuer: the own folder", "6.1", false, "other", false, 0,
       std::string(kPse) + "\\MyCert\\cn=other user,o=Test Other CA,c=KR", npki2, {MessageId::kHardDiskCopy}},
      {"a removable drive: its NPKI folder, no warning", "6.1", true, "hong", true, 0,
       "E:\\NPKI\\yessign\\USER\\cn=홍길동()0001,ou=personal4IB,o=yessign,c=KR", npki4, {}},
      {"a subject that would steer the path stays under its CA folder", "6.1", false, "evil", false, 0,
       std::string(kUserNpki) + "\\CrossCert\\USER\\cn=______evil_x,ou=personal,o=CrossCert,c=KR", npki2,
       {MessageId::kHardDiskCopy}},
      {"KISA has no folder: nothing is shown or written", "6.1", false, "kisa", true, -1, "", {}, {}},
  };
  // Every case uses the same two key fixtures, and the check below expects the files to hold
  // exactly these bytes.
  const Bytes sign_key = FixtureBytes("keys/user.seed.der");
  const Bytes km_key = FixtureBytes("keys/user.pbes2.der");
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    certpick_test::SetWindowsVersion(c.windows);
    std::unique_ptr<CDiskStore> store;
    if (c.removable) {
      auto r = std::make_unique<CRemovableDiskStore>();
      ASSERT_EQ(r->Init(core_.get(), ca_mask::kAllFolders, "E:\\"), 0);
      store = std::move(r);
    } else {
      store = std::make_unique<CSystemStore>();
      ASSERT_EQ(store->Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
    }
    const Bytes cert = FixtureBytes(std::string("plain/") + c.cert + ".der");
    CCertKeySet set;
    Fill(set.signCert, cert);
    Fill(set.signKey, sign_key);
    if (c.with_km) {
      Fill(set.kmCert, FixtureBytes("plain/hong_km.der"));
      Fill(set.kmKey, km_key);
    }
    Boxes boxes;
    g_ops = FileOpsLog();
    EXPECT_EQ(store->SaveCertAndKey(set, &kOps, nullptr), c.expected);
    std::vector<std::string> texts;
    for (MessageId w : c.warnings) texts.push_back(certpick::MessageText(w));
    EXPECT_EQ(boxes.texts, texts);
    // Checked whatever the result, so a failed save must also leave no temporary key file.
    EXPECT_TRUE(certpick_test::TempFiles().empty()) << "temporary key files are removed";
    // A failed save (-1 in the KISA case) must not have called a single file operation.
    if (c.expected != 0) {
      EXPECT_TRUE(g_ops.calls.empty());
      continue;
    }
    // The folder is converted with cp949::FromUtf8 before joining and mapping, so the lookup uses
    // the same bytes as the path the store wrote.
    const std::string folder = cp949::FromUtf8(c.folder);
    // Indexed like files: 0 sign cert, 1 sign key, 2 km cert, 3 km key. Every case with a km pair
    // uses hong_km.der as its km cert, and cases without one read only the first two entries.
    const Bytes* contents[4] = {&cert, &sign_key, nullptr, &km_key};
    const Bytes km_cert = FixtureBytes("plain/hong_km.der");
    contents[2] = &km_cert;
    // The case table must list exactly four files when a km pair is saved and two otherwise, or
    // the indexing into contents would not line up.
    ASSERT_EQ(c.files.size(), c.with_km ? 4u : 2u);
    for (size_t i = 0; i < c.files.size(); ++i) {
      const std::string file = certpick::JoinPath(folder, c.files[i]);
      EXPECT_EQ(Host(file), *contents[i]) << c.files[i];
      struct stat st {};
      // Each written file must end with mode 0600 on the host: readable and writable by its owner
      // only.
      ASSERT_EQ(stat(machine_.Host(file).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << c.files[i];
    }
    // Nothing but the named files went there.
    size_t in_folder = 0;
    // Only non-directory entries are counted, so subfolders of a shared folder such as class2 are
    // ignored, while any extra file, such as a leftover temporary, fails the check.
    for (const winpath::DirEntry& e : winpath::ListDirectory(folder)) in_folder += e.directory ? 0 : 1;
    EXPECT_EQ(in_folder, c.files.size());
  }
}

// A full set is saved first and its four files are recorded. A different key set is then saved
// with each copy made to fail in turn, and every file must still match the first save.
TEST_F(DiskStore, AFailedSavePutsBackWhatItReplaced) {
  certpick_test::SetWindowsVersion("6.1");
  CSystemStore store;
  ASSERT_EQ(store.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
  CCertKeySet first;
  Fill(first.signCert, FixtureBytes("plain/hong.der"));
  Fill(first.signKey, FixtureBytes("keys/user.seed.der"));
  Fill(first.kmCert, FixtureBytes("plain/hong_km.der"));
  Fill(first.kmKey, FixtureBytes("keys/user.pbes2.der"));
  Boxes first_boxes;
  ASSERT_EQ(store.SaveCertAndKey(first, &kOps, nullptr), 0);
  const std::string folder =
      cp949::FromUtf8(std::string(kUserNpki) + "\\yessign\\USER\\cn=홍길동()0001,ou=personal4IB,o=yessign,c=KR");
  const std::vector<std::string> names = {"signCert.der", "signPri.key", "kmCert.der", "kmPri.key"};
  std::vector<Bytes> before;
  for (const std::string& n : names) before.push_back(Host(certpick::JoinPath(folder, n)));

  CCertKeySet set;
  Fill(set.signCert, FixtureBytes("plain/hong.der"));
  Fill(set.signKey, FixtureBytes("keys/small.seed.der"));
  Fill(set.kmCert, FixtureBytes("plain/corp.der"));
  Fill(set.kmKey, FixtureBytes("keys/small.pbes2.der"));
  // Each copy in turn fails: backups and placings alternate, so every point
  // of the save is hit.
  for (int fail = 1; fail <= 8; ++fail) {
    SCOPED_TRACE(fail);
    Boxes boxes;
    g_ops = FileOpsLog();
    g_ops.fail_copy = fail;
    EXPECT_EQ(store.SaveCertAndKey(set, &kOps, nullptr), -1);
    // After each failed save, all four files must equal the first save byte for byte, whichever
    // copy failed.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Host(certpick::JoinPath(folder, names[i])), before[i]) << names[i];
    EXPECT_TRUE(certpick_test::TempFiles().empty());
  }

  // Into a folder that did not exist: a failure leaves no folder behind.
  const std::string fresh = std::string(kUserNpki) + "\\CrossCert\\USER\\cn=park cross,ou=personal,o=CrossCert,c=KR";
  CCertKeySet cross;
  Fill(cross.signCert, FixtureBytes("plain/cross.der"));
  Fill(cross.signKey, FixtureBytes("keys/user.seed.der"));
  Boxes boxes;
  g_ops = FileOpsLog();
  // The cross fixture's folder under the user root was not created by the earlier saves. With
  // fail_copy set to 2, the first copy goes through and the second fails, so the folder the save
  // made must be gone afterwards.
  g_ops.fail_copy = 2;
  EXPECT_EQ(store.SaveCertAndKey(cross, &kOps, nullptr), -1);
  EXPECT_FALSE(Exists(fresh));
  // Without a file-operations table the save returns -1.
  EXPECT_EQ(store.SaveCertAndKey(cross, nullptr, nullptr), -1) << "no file operations";
}

TEST_F(DiskStore, ChangingThePasswordReencryptsBothKeysBeforeWritingEither) {
  certpick_test::SetWindowsVersion("6.1");
  CSystemStore store;
  // With version 6.1 and the yessign mask, "hong" is listed from the user's root, where both a
  // signing key and a key-management key lie.
  ASSERT_EQ(store.Init(core_.get(), ca_mask::kYessign, nullptr), 0);
  ASSERT_EQ(store.Enumerate(-1), 0);
  CCertContext* hong = Entry(store, "hong");
  ASSERT_NE(hong, nullptr);
  const std::string folder(certpick::FolderOf(hong->GetDefaultCertPath()));
  const std::string sign_key = certpick::JoinPath(folder, "signPri.key");
  const std::string km_key = certpick::JoinPath(folder, "kmPri.key");
  const Bytes sign_before = Host(sign_key), km_before = Host(km_key);

  // A wrong old password: the core's code, nothing written.
  EXPECT_EQ(store.ChangeKeyPassword(hong, "wrong", "new password", &kOps), QX_ERR_WRONG_PASSWORD);
  // The key-management key under another password than the signing key: the
  // second re-encryption fails, and neither key is written.
  const std::string km_host = machine_.Host(km_key);
  ASSERT_EQ(testing_support::RunCommand("openssl pkcs8 -topk8 -inform DER -in " +
                                        ShellQuote(Fixture("keys/user.pbes2.der")) + " -passin pass:" +
                                        ShellQuote(certpick_test::Password()) +
                                        " -v2 aes-256-cbc -passout pass:other -outform DER -out " + ShellQuote(km_host))
                .exit_code,
            0);
  const Bytes km_other = Host(km_key);
  EXPECT_EQ(store.ChangeKeyPassword(hong, certpick_test::Password().c_str(), "new password", &kOps),
            QX_ERR_WRONG_PASSWORD);
  EXPECT_EQ(Host(sign_key), sign_before);
  EXPECT_EQ(Host(km_key), km_other);
  // g_ops was last reset in the fixture constructor, so an empty log covers both failed calls
  // above: neither reached a file operation.
  EXPECT_TRUE(g_ops.calls.empty());
  // Puts the original km key bytes back so the remaining calls start from the listed files.
  testing_support::WriteFile(km_host, km_before.data(), km_before.size());

  // The second placing fails: the first key is put back.
  g_ops.fail_copy = 4;
  // Until now no copy was counted, so with fail_copy at 4 the fourth copy of this call fails; -1
  // is returned, and both key files must hold their original bytes.
  EXPECT_EQ(store.ChangeKeyPassword(hong, certpick_test::Password().c_str(), "new password", &kOps), -1);
  EXPECT_EQ(Host(sign_key), sign_before);
  EXPECT_EQ(Host(km_key), km_before);

  // The log is reset, clearing fail_copy, so this call's copies all go through.
  g_ops = FileOpsLog();
  ASSERT_EQ(store.ChangeKeyPassword(hong, certpick_test::Password().c_str(), "new password", &kOps), 0);
  EXPECT_TRUE(certpick_test::TempFiles().empty());
  // The openssl command line opens both keys with the new password: the
  // SEED form through its own derivation, the PBES2 form through pkcs8.
  const std::string open_seed = testing_support::SourceDir() + "/outside/pkicommon/tests/open_seed_key.sh";
  // Prints a certificate's public key. Each key opened with the new password must print the same
  // key, which ties each key to its own certificate.
  const auto pubkey_of_cert = [&](const std::string& cert) {
    return testing_support::RunCommand("openssl x509 -inform DER -in " + ShellQuote(machine_.Host(cert)) +
                                       " -pubkey -noout");
  };
  // The script from the source tree opens the SEED-form signing key with the given password and
  // prints its public key.
  const auto seed = testing_support::RunCommand("bash " + ShellQuote(open_seed) + " " +
                                                ShellQuote(machine_.Host(sign_key)) + " 'new password'");
  ASSERT_EQ(seed.exit_code, 0);
  EXPECT_EQ(seed.output, pubkey_of_cert(certpick::JoinPath(folder, "signCert.der")).output);
  // pkcs8 decrypts the km key with the new password, and pkey -pubout prints its public key in the
  // same PEM form as x509 -pubkey.
  const auto pbes2 = testing_support::RunCommand("openssl pkcs8 -inform DER -in " + ShellQuote(machine_.Host(km_key)) +
                                                 " -passin 'pass:new password' | openssl pkey -pubout");
  ASSERT_EQ(pbes2.exit_code, 0);
  EXPECT_EQ(pbes2.output, pubkey_of_cert(certpick::JoinPath(folder, "kmCert.der")).output);
}

// With the yessign and GPKI class 2 masks, "hong" and "gov" are listed with both pairs and "corp"
// with a signing pair only, so the read must return empty km blobs for "corp".
TEST_F(DiskStore, ReadingGivesBothPairs) {
  certpick_test::SetWindowsVersion("6.1");
  CSystemStore store;
  ASSERT_EQ(store.Init(core_.get(), ca_mask::kYessign | ca_mask::kGpkiClass2, nullptr), 0);
  ASSERT_EQ(store.Enumerate(-1), 0);
  struct Case {
    const char* id;
    const char* sign_key;
    const char* km_cert;
    const char* km_key;
  } cases[] = {
      {"hong", "keys/user.seed.der", "plain/hong_km.der", "keys/user.pbes2.der"},
      {"gov", "keys/user.seed.der", "plain/gov_env.der", "keys/user.pbes2.der"},
      {"corp", "keys/user.seed.der", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CCertKeySet set;
    ASSERT_EQ(store.ReadCertAndKey(Entry(store, c.id), &set, nullptr), 0);
    EXPECT_EQ(Bytes(set.signCert.data, set.signCert.data + set.signCert.length),
              FixtureBytes(std::string("plain/") + c.id + ".der"));
    EXPECT_EQ(Bytes(set.signKey.data, set.signKey.data + set.signKey.length), FixtureBytes(c.sign_key));
    if (c.km_cert) {
      EXPECT_EQ(Bytes(set.kmCert.data, set.kmCert.data + set.kmCert.length), FixtureBytes(c.km_cert));
      EXPECT_EQ(Bytes(set.kmKey.data, set.kmKey.data + set.kmKey.length), FixtureBytes(c.km_key));
    } else {
      // An entry without a km pair leaves both km blobs empty rather than failing the read.
      EXPECT_TRUE(set.kmCert.empty());
      EXPECT_TRUE(set.kmKey.empty());
    }
  }
}

TEST_F(DiskStore, Deleting) {
  certpick_test::SetWindowsVersion("6.1");
  CSystemStore store;
  ASSERT_EQ(store.Init(core_.get(), ca_mask::kYessign | ca_mask::kGpkiClass2, nullptr), 0);
  ASSERT_EQ(store.Enumerate(-1), 0);
  CCertContext* hong = Entry(store, "hong");
  const std::string hong_folder(certpick::FolderOf(hong->GetDefaultCertPath()));
  // hong's per-certificate folder goes as a whole; its parent CA folder stays, and the already
  // listed entry is not removed from the store.
  ASSERT_EQ(store.DeleteCert(hong, &kOps), 0);
  EXPECT_FALSE(Exists(hong_folder));
  EXPECT_TRUE(Exists(std::string(certpick::FolderOf(hong_folder)))) << "only the certificate's folder goes";
  EXPECT_NE(Entry(store, "hong"), nullptr) << "the entry stays listed until the next enumeration";

  // A government certificate goes file by file, its partner with it.
  ASSERT_EQ(store.DeleteCert(Entry(store, "gov"), &kOps), 0);
  // These government files share the class2 folder with others, so each file is deleted one by one
  // and the folder must remain.
  for (const char* f : {"govuser_sig.cer", "govuser_sig.key", "govuser_env.cer", "govuser_env.key"})
    EXPECT_FALSE(Exists(std::string("C:\\gpki\\certificate\\class2\\") + f)) << f;
  EXPECT_TRUE(Exists("C:\\gpki\\certificate\\class2"));

  // A context of bare certificate bytes names no file: nothing to delete.
  CCertContext bare(core_.get());
  // A context built from certificate bytes through SetCertificate carries no file path, so
  // DeleteCert returns -1 and must not call any file operation.
  CByteBlob bytes;
  Fill(bytes, FixtureBytes("plain/corp.der"));
  ASSERT_EQ(bare.SetCertificate(&bytes, 1), 1);
  g_ops = FileOpsLog();
  EXPECT_EQ(store.DeleteCert(&bare, &kOps), -1);
  EXPECT_TRUE(g_ops.calls.empty());
  // A listed entry with no file-operations table also returns -1.
  EXPECT_EQ(store.DeleteCert(Entry(store, "corp"), nullptr), -1);
}

TEST_F(DiskStore, ImportingOtherPartiesCertificates) {
  CSystemStore store;
  CByteBlob cert;
  Fill(cert, FixtureBytes("plain/cross.der"));
  struct Case {
    const char* name;
    uint32_t mask;
    int expected;
    const char* folder;
  } cases[] = {
      {"another party's", ca_mask::kOtherCert, 0, "OtherCert"},
      {"a server's", ca_mask::kServerCert, 0, "ServerCert"},
      {"CA certificates are not imported", ca_mask::kCACert, -1, nullptr},
      {"nor into the own folder", ca_mask::kOwnFolder | ca_mask::kOtherCert, -1, nullptr},
      {"nor government ones", ca_mask::kGovernment | ca_mask::kOtherCert, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same store is re-initialised for each case. Only the other-party bit or the server bit,
    // each on its own, imports; combined with the own-folder or government bit, or with the CA
    // bit, the import returns -1.
    ASSERT_EQ(store.Init(core_.get(), c.mask, nullptr), 0);
    EXPECT_EQ(store.ImportCertFiles(1, &cert, &kOps), c.expected);
    // The certificate lands as kmCert.der in a folder named after its subject, under the PSE
    // root's OtherCert or ServerCert folder.
    if (c.folder) {
      EXPECT_EQ(Host(std::string(kPse) + "\\" + c.folder + "\\cn=park cross,ou=personal,o=CrossCert,c=KR\\kmCert.der"),
                FixtureBytes("plain/cross.der"));
    }
  }
  EXPECT_TRUE(certpick_test::TempFiles().empty());
  // Importing without a file-operations table returns -1.
  EXPECT_EQ(store.ImportCertFiles(1, &cert, nullptr), -1);
}

}  // namespace
