// The folder scans of the disk media and the hard disk's entry operations
// on certificate folders, checked against the files the fixture script made
// with openssl and against openssl and Python on what the media write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CHardDiskStorage.h"
#include "CKestrelProvider.h"
#include "Cp949.h"
#include "DiskTestSupport.h"

using namespace disktest;

namespace {

// Windows-style folders the hard disk medium scans; the fixture creates files under them through
// Host, and the listed locations are compared with these exact strings, including the drive
// letter's case.
constexpr const char* kYessign = "C:\\Program Files\\NPKI\\YESSIGN\\User";
constexpr const char* kSignKorea = "C:\\Program Files\\NPKI\\SIGNKOREA\\User";
constexpr const char* kKica = "C:\\Program Files\\NPKI\\KICA\\User";
constexpr const char* kMyCert = "c:\\Program Files\\NVL\\PSE\\MyCert";
constexpr const char* kTemp = "c:\\Program Files\\NVL\\PSE\\Temp";
constexpr const char* kCaCert = "c:\\Program Files\\NVL\\PSE\\CaCert";
constexpr const char* kOtherCert = "c:\\Program Files\\NVL\\PSE\\OtherCert";

// Gathers each listed entry's slot 0 certificate path in list order, so the tests check both which
// folders were found and in what order.
std::vector<std::string> Locations(CKeyStorage& medium) {
  std::vector<std::string> out;
  for (int i = 0; i < medium.GetCount(); ++i) out.push_back(medium.GetItem(i)->certLocation[0]);
  return out;
}

// The location the medium is expected to report for a user folder's signing certificate.
std::string SignCertIn(const std::string& folder, const std::string& name) {
  return folder + "\\" + name + "\\signCert.der";
}

class HardDiskTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    // Populate writes on the host through the base fixture, so it is skipped when the base SetUp
    // already failed.
    if (HasFatalFailure()) return;
    Populate();
  }

  // Clears the tree and lays out yuser in two folders, kuser, ouser and a key-less folder; the
  // delete test calls it again before each case to undo the previous deletion.
  void Populate() {
    std::filesystem::remove_all(Host("C:\\Program Files"));
    // yuser lies both in MyCert and in the yessign folder, as yessign's
    // program keeps it.
    PutUser("yuser", std::string(kMyCert) + "\\yuser");
    PutUser("yuser", std::string(kYessign) + "\\yuser");
    PutUser("kuser", std::string(kSignKorea) + "\\kuser");
    PutUser("ouser", std::string(kTemp) + "\\ouser");
    // A folder without its key is no certificate folder.
    PutUser("kuser", std::string(kKica) + "\\nokey");
    std::remove(Host(std::string(kKica) + "\\nokey\\signPri.key").c_str());
  }

  // Returns -1 when Open rejects the mask; otherwise LoadCertList's count of listed entries.
  int Load(TestHardDisk& disk, int mask) {
    if (disk.Open(&provider, kOptionCaMask, &mask, nullptr) != 0) return -1;
    return disk.LoadCertList();
  }
};

}  // namespace

TEST_F(HardDiskTest, TheMaskChoosesTheFoldersAndTheirOrder) {
  const std::string my = SignCertIn(kMyCert, "yuser");
  const std::string ys = SignCertIn(kYessign, "yuser");
  const std::string sk = SignCertIn(kSignKorea, "kuser");
  const std::string tmp = SignCertIn(kTemp, "ouser");
  struct Case {
    int mask;
    std::vector<std::string> expected;
  } cases[] = {
      // Own folder first, SignKorea before yessign; the yessign copy of a
      // name already met is not listed again.
      {0x7F1, {my, sk}},
      {0x060, {sk, ys}},
      {0x020, {ys}},
      {0x003, {tmp}},           // kinds are numbers: 3 is Temp, not MyCert and OtherCert
      {0x013, {tmp}},           // 0x10 selects nothing
      {0x005, {}},
      {0x009, {}},
      {0x00F, {}},
      {0x800 | 0x1000, {}},
      {0x080, {}},              // the KICA folder holds no complete certificate folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    TestHardDisk disk;
    // LoadCertList returns the number of entries, which must equal the expected locations.
    EXPECT_EQ(Load(disk, c.mask), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Locations(disk), c.expected);
  }
}

// Mask 0x60 lists kuser first and yuser second. kuser has no key management pair, so its serial is
// the signing certificate's; yuser has one, so its serial comes from kmCert.der. certText is
// always the signing certificate.
TEST_F(HardDiskTest, AnEntryDescribesItsKeyManagementCertificateAndKeepsTheSigningText) {
  TestHardDisk disk;
  ASSERT_EQ(Load(disk, 0x60), 2);
  const CCertItem& kuser = *disk.GetItem(0);
  const CCertItem& yuser = *disk.GetItem(1);
  struct Case {
    const CCertItem& entry;
    const char* user;
    const char* serial_of;   // the certificate whose serial the entry shows
    bool km;
  } cases[] = {{kuser, "kuser", "signCert.der", false}, {yuser, "yuser", "kmCert.der", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    const std::string serial = Openssl("x509 -inform DER -noout -serial -in " +
                                       Fixture(std::string("users/") + c.user + "/" + c.serial_of));
    EXPECT_EQ("serial=" + std::string(c.entry.serialNumber) + "\n", serial);
    EXPECT_EQ(c.entry.certText, FixtureBase64(std::string("users/") + c.user + "/signCert.der"));
    EXPECT_STREQ(c.entry.storageType, "HARD_DISK");
    EXPECT_EQ(c.entry.GetStorageCode(), 3);
    // "signCert.der" is 12 characters, so the substring is the folder with its trailing backslash
    // and the key must sit beside the certificate.
    EXPECT_EQ(c.entry.keyLocation[0], c.entry.certLocation[0].substr(0, c.entry.certLocation[0].size() - 12) +
                                          "signPri.key");
    EXPECT_EQ(!c.entry.certLocation[1].empty(), c.km);
    EXPECT_EQ(!c.entry.keyLocation[1].empty(), c.km);
    // The CA path is looked up under kCaCert in a folder named by the issuer DN.
    EXPECT_EQ(c.entry.caPathLocation, std::string(kCaCert) + "\\" + c.entry.issuerDN + "\\certpath.pub");
  }
}

// In the text filter '$' separates pieces and any piece found in any letter case selects an entry;
// in the policy filter '$' separates alternative policy OIDs; in the issuer-serial filter '|'
// separates issuer$serial pairs, which match in any case but only whole, so an extra trailing "0"
// matches nothing.
TEST_F(HardDiskTest, FiltersByNamePolicyAndIssuerSerial) {
  // The texts the issuer-serial filter is matched against, as the core
  // describes the certificates.
  TestHardDisk all;
  ASSERT_EQ(Load(all, 0x60), 2);
  // The listed yuser entry carries the key management certificate's serial, so the signing
  // certificate's pair is built separately through SetFromCert.
  const std::string kIssuerSerial = std::string(all.GetItem(0)->issuerDN) + "$" + all.GetItem(0)->serialNumber;
  const std::string yKmIssuerSerial = std::string(all.GetItem(1)->issuerDN) + "$" + all.GetItem(1)->serialNumber;
  CCertItem ySign;
  ASSERT_EQ(ySign.SetFromCert(&provider, 0, FixtureBase64("users/yuser/signCert.der").c_str()), 0);
  const std::string ySignIssuerSerial = std::string(ySign.issuerDN) + "$" + ySign.serialNumber;

  const std::string sk = SignCertIn(kSignKorea, "kuser");
  const std::string ys = SignCertIn(kYessign, "yuser");
  struct Case {
    int flag;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {kOptionText, "KUSER$zz", {sk}},          // pieces are lower-cased too
      {kOptionText, "qq$zz", {}},
      {kOptionText, "user", {sk, ys}},
      {kOptionSecondText, "1.2.410.200004.5.1.1.5", {sk}},
      {kOptionSecondText, "9.9$1.2.410.200005.1.1.4", {ys}},
      // The policy filter looks at the signing certificate only.
      {kOptionSecondText, "1.2.410.200005.1.1.6", {}},
      {kOptionFilter, "x$1|" + cp949::MakeUpper(kIssuerSerial), {sk}},
      {kOptionFilter, cp949::MakeLower(yKmIssuerSerial), {ys}},
      {kOptionFilter, ySignIssuerSerial, {ys}},
      {kOptionFilter, kIssuerSerial + "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestHardDisk disk;
    int mask = 0x60;
    ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
    ASSERT_EQ(disk.SetOption(c.flag, const_cast<char*>(c.text.c_str())), 0);
    EXPECT_EQ(disk.LoadCertList(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Locations(disk), c.expected);
  }
}

// A folder the filter turns away stays marked as seen: with the filter emptied, the second load
// still reports a count of 1, and only ClearList lets yuser be listed.
TEST_F(HardDiskTest, AFolderTurnedAwayCountsAsSeenUntilTheListIsCleared) {
  TestHardDisk disk;
  int mask = 0x60;
  ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  ASSERT_EQ(disk.SetOption(kOptionText, const_cast<char*>("kuser")), 0);
  ASSERT_EQ(disk.LoadCertList(), 1);
  ASSERT_EQ(disk.SetOption(kOptionText, const_cast<char*>("")), 0);
  EXPECT_EQ(disk.LoadCertList(), 1);  // yuser was met and turned away
  disk.ClearList();
  EXPECT_EQ(disk.LoadCertList(), 2);
}

// With both filters set nothing matches. After Close and a fresh Open, only the issuer-serial
// filter still applies, so kuser is listed.
TEST_F(HardDiskTest, CloseKeepsTheIssuerSerialFilterOnly) {
  TestHardDisk all;
  ASSERT_EQ(Load(all, 0x60), 2);
  const std::string piece = std::string(all.GetItem(0)->issuerDN) + "$" + all.GetItem(0)->serialNumber;
  TestHardDisk disk;
  int mask = 0x60;
  ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  ASSERT_EQ(disk.SetOption(kOptionFilter, const_cast<char*>(piece.c_str())), 0);
  ASSERT_EQ(disk.SetOption(kOptionText, const_cast<char*>("yuser")), 0);
  EXPECT_EQ(disk.LoadCertList(), 0);
  ASSERT_EQ(disk.Close(), 0);
  ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  EXPECT_EQ(disk.LoadCertList(), 1);   // the name filter is gone, the issuer-serial filter is not
  EXPECT_EQ(Locations(disk), std::vector<std::string>{SignCertIn(kSignKorea, "kuser")});
}

// Open is refused for a null provider, for a CKestrelProvider instead of the fixture's provider,
// for a null mask, for a non-mask option, and for the USB check with no value. SetOption refuses a
// null second text but accepts an option the disk ignores.
TEST_F(HardDiskTest, OpenWantsTheCoreProviderAndItsValues) {
  TestHardDisk disk;
  int mask = 0x20;
  CKestrelProvider store;
  EXPECT_EQ(disk.Open(nullptr, kOptionCaMask, &mask, nullptr), -1);
  EXPECT_EQ(disk.Open(&store, kOptionCaMask, &mask, nullptr), -1);
  EXPECT_EQ(disk.Open(&provider, kOptionCaMask, nullptr, nullptr), -1);
  EXPECT_EQ(disk.Open(&provider, kOptionText, &mask, nullptr), -1);
  EXPECT_EQ(disk.Open(&provider, kOptionUsbCheck, nullptr, nullptr), -1);
  EXPECT_EQ(disk.SetOption(kOptionSecondText, nullptr), -1);
  EXPECT_EQ(disk.SetOption(kOptionPin, nullptr), 0);   // not a disk option
  EXPECT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  EXPECT_EQ(disk.GetCaMask(), 0x20);
  EXPECT_STREQ(disk.GetRootFolder(), "C:\\Program Files");
  // The hard disk medium reports 0 from IsMediumPresent even after a successful Open.
  EXPECT_EQ(disk.IsMediumPresent(), 0);
}

// An OtherCert folder holding only the key management pair is listed with an empty slot 0 and the
// kmCert path in slot 1. Unlike user folders, such folders are not remembered as seen, so a second
// load lists the peer again and reports a count of 2.
TEST_F(HardDiskTest, PeerFoldersListTheirKeyManagementCertificates) {
  PutUser("yuser", std::string(kOtherCert) + "\\peer");
  std::remove(Host(std::string(kOtherCert) + "\\peer\\signCert.der").c_str());
  TestHardDisk disk;
  ASSERT_EQ(Load(disk, 2), 1);
  const CCertItem& e = *disk.GetItem(0);
  EXPECT_EQ(e.certLocation[0], "");
  EXPECT_EQ(e.certLocation[1], std::string(kOtherCert) + "\\peer\\kmCert.der");
  EXPECT_EQ("serial=" + std::string(e.serialNumber) + "\n",
            Openssl("x509 -inform DER -noout -serial -in " + Fixture("users/yuser/kmCert.der")));
  // Peer folders are listed again on every load.
  EXPECT_EQ(disk.LoadCertList(), 2);
}

// Mask 8 reads each CaCert folder's CertPath.pub, writes its certificates as CACert1.der,
// CACert2.der and so on, and lists the last one. A path that fails to split writes nothing and is
// not listed.
TEST_F(HardDiskTest, CaCertFoldersListTheLastCertificateOfEachPathAndWriteItsFiles) {
  const std::string one = std::string(kCaCert) + "\\one";
  const std::string two = std::string(kCaCert) + "\\two";
  const std::string bad = std::string(kCaCert) + "\\bad";
  for (const auto& [folder, file] : {std::pair{one, "certpath/one.pub"}, std::pair{two, "certpath/two.pub"},
                                     std::pair{bad, "certpath/two.pub"}}) {
    std::filesystem::create_directories(Host(folder));
    testing_support::WriteFile(Host(folder + "\\CertPath.pub"), std::string(HostText(Fixture(file))));
  }
  // A path whose inner element is no SEQUENCE with a two-byte length.
  std::string broken = HostText(Fixture("certpath/two.pub"));
  // Byte 4 is the first inner element's tag, just after the outer 0x30 0x82 and two length bytes.
  broken[4] = 0x31;
  testing_support::WriteFile(Host(bad + "\\CertPath.pub"), broken);

  TestHardDisk disk;
  ASSERT_EQ(Load(disk, 8), 2);
  std::vector<std::string> got = Locations(disk);
  // Sorted because the test does not fix the order in which the CaCert subfolders are read.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{one + "\\CACert1.der", two + "\\CACert2.der"}));
  EXPECT_EQ(testing_support::ReadFile(Host(one + "\\CACert1.der")), FixtureBytes("ca/kisa.der"));
  EXPECT_EQ(testing_support::ReadFile(Host(two + "\\CACert1.der")), FixtureBytes("ca/kisa.der"));
  EXPECT_EQ(testing_support::ReadFile(Host(two + "\\CACert2.der")), FixtureBytes("ca/yessign.der"));
  EXPECT_FALSE(Exists(bad + "\\CACert1.der"));
  for (int i = 0; i < 2; ++i) {
    const CCertItem& e = *disk.GetItem(i);
    const bool isTwo = e.certLocation[0] == two + "\\CACert2.der";
    EXPECT_EQ(e.certText, FixtureBase64(isTwo ? "ca/yessign.der" : "ca/kisa.der"));
    EXPECT_EQ(e.GetCAFlag(), 8);   // both were issued by the root
  }
}

// Each asn1parse line reads "offset:d=depth hl=header l=length"; the depth-1 items are the
// certificates inside the outer SEQUENCE, and header plus length is each one's full encoded size,
// which SplitCertPath must reproduce byte for byte.
TEST(CertPathSplit, AgreesWithOpensslOnTheFixturePaths) {
  for (const auto& [file, count] : {std::pair{"certpath/one.pub", 1}, std::pair{"certpath/two.pub", 2}}) {
    SCOPED_TRACE(file);
    const Bytes bytes = FixtureBytes(file);
    // The certificates' offsets and lengths as openssl reads the path.
    const std::string parse = Openssl("asn1parse -inform DER -in " + Fixture(file));
    std::vector<int> offsets, sizes;
    std::istringstream in(parse);
    for (std::string line; std::getline(in, line);) {
      int at = 0, depth = 0, header = 0, length = 0;
      if (std::sscanf(line.c_str(), "%d:d=%d hl=%d l=%d", &at, &depth, &header, &length) == 4 && depth == 1) {
        offsets.push_back(at);
        sizes.push_back(header + length);
      }
    }
    ASSERT_EQ(static_cast<int>(sizes.size()), count);
    // Two buffers, so SplitCertPath can hand back at most two certificates.
    unsigned char buffers[2][kCertPathBufferSize] = {};
    int lengths[2] = {};
    ASSERT_EQ(CHardDiskStorage::SplitCertPath(bytes.data(), static_cast<int>(bytes.size()), buffers, lengths), count);
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(lengths[k], sizes[k]);
      EXPECT_EQ(Bytes(buffers[k], buffers[k] + lengths[k]),
                Bytes(bytes.begin() + offsets[k], bytes.begin() + offsets[k] + sizes[k]));
    }
  }
}

TEST(CertPathSplit, RefusesWhatDoesNotFitTheFileOrTheBuffers) {
  const Bytes two = FixtureBytes("certpath/two.pub");
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = two;
    size_t i = at;
    for (uint8_t v : bytes) b[i++] = v;
    return b;
  };
  // A certificate of 2,100 bytes: too long for its buffer.
  Bytes big = {0x30, 0x82, 0x08, 0x38, 0x30, 0x82, 0x08, 0x30};
  big.resize(4 + 0x838, 0x00);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"outer tag", with(0, {0x31})},
      {"outer length form", with(1, {0x81})},
      {"inner tag", with(4, {0x31})},
      {"sequence longer than the file", with(2, {0xFF, 0xFF})},
      {"file cut short", Bytes(two.begin(), two.end() - 1)},
      {"second certificate past the sequence", with(8 + ((two[6] << 8) | two[7]), {0x30, 0x82, 0x7F, 0xFF})},
      {"certificate larger than its buffer", big},
      {"header only", Bytes{0x30, 0x82, 0x00, 0x04, 0x30, 0x82, 0x00}},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char buffers[2][kCertPathBufferSize] = {};
    int lengths[2] = {};
    EXPECT_EQ(CHardDiskStorage::SplitCertPath(c.bytes.data(), static_cast<int>(c.bytes.size()), buffers, lengths), -1);
  }
}

// ReadCertKeyText returns the two certificates as Base64 and no keys; ReadCertKey returns the
// files' bytes, the CA path read from the issuer's CaCert folder, and the issuer and subject
// texts. ReleaseBlob nulls the pointers, and an out-of-range index gives -1.
TEST_F(HardDiskTest, ReadsAnEntrysCertificatesAsTextsAndItsFilesAsBytes) {
  TestHardDisk disk;
  ASSERT_EQ(Load(disk, 0x21), 1);   // MyCert's yuser
  const std::string caFolder = std::string(kCaCert) + "\\" + disk.GetItem(0)->issuerDN;
  std::filesystem::create_directories(Host(caFolder));
  testing_support::WriteFile(Host(caFolder + "\\certpath.pub"), HostText(Fixture("certpath/two.pub")));

  CertKeyText texts;
  ASSERT_EQ(disk.ReadCertKeyText(0, &texts), 0);
  EXPECT_EQ(std::string(texts.Get(CertKeyText::kSignCert)), FixtureBase64("users/yuser/signCert.der"));
  EXPECT_EQ(std::string(texts.Get(CertKeyText::kKmCert)), FixtureBase64("users/yuser/kmCert.der"));
  EXPECT_EQ(texts.Get(CertKeyText::kSignKey), nullptr);

  CertKeyBlob blob;
  ASSERT_EQ(disk.ReadCertKey(0, &blob), 0);
  ExpectUserFiles(blob, "yuser");
  EXPECT_EQ(Bytes(blob.caPathData, blob.caPathData + blob.caPathLength), FixtureBytes("certpath/two.pub"));
  EXPECT_STREQ(blob.issuerText, disk.GetItem(0)->issuerDN);
  EXPECT_STREQ(blob.subjectText, disk.GetItem(0)->subjectDN);
  CDiskStorage::ReleaseBlob(&blob);
  EXPECT_EQ(blob.signCert, nullptr);

  EXPECT_EQ(disk.ReadCertKeyText(1, &texts), -1);
  EXPECT_EQ(disk.ReadCertKey(-1, &blob), -1);

  // A key gone since the listing fails the read, and nothing is handed out.
  ASSERT_EQ(std::remove(Host(disk.GetItem(0)->keyLocation[0]).c_str()), 0);
  EXPECT_LT(disk.ReadCertKey(0, &blob), 0);
  EXPECT_EQ(blob.signCert, nullptr);
  EXPECT_EQ(blob.signCertLength, 0u);
}

// The entry is added with empty locations, so every operation must fail with -1 and create
// nothing, leaving only Program Files under C:.
TEST_F(HardDiskTest, EntryOperationsRefuseEmptyPathsWithoutAskingForAFile) {
  // Any file dialog would fail the test: nobody answers it.
  TestHardDisk disk;
  CCertItem entry;
  CopyField(entry.storageType, "HARD_DISK");
  disk.AddEntry(entry, "HARD_DISK");
  int mask = 1;
  ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
  CertKeyText texts;
  CertKeyBlob blob;
  EXPECT_EQ(disk.ReadCertKeyText(0, &texts), -1);
  EXPECT_EQ(disk.ReadCertKey(0, &blob), -1);
  EXPECT_EQ(blob.signCert, nullptr);
  EXPECT_EQ(disk.ChangeKeyPassword(0, "a", "b"), -1);
  EXPECT_EQ(disk.DeleteCertKey(0), -1);
  EXPECT_EQ(disk.WriteCertKeyFiles("", &blob), -1);
  EXPECT_EQ(Listing("C:\\"), (std::vector<std::string>{"Program Files"}));
}

TEST_F(HardDiskTest, ChangesThePasswordOfBothKeysOrOfNeither) {
  TestHardDisk disk;
  ASSERT_EQ(Load(disk, 0x21), 1);
  const std::string folder = std::string(kMyCert) + "\\yuser";
  const std::string signKey = Host(folder + "\\signPri.key");
  const std::string kmKey = Host(folder + "\\kmPri.key");
  const Bytes signBefore = testing_support::ReadFile(signKey);
  const Bytes kmBefore = testing_support::ReadFile(kmKey);

  // A wrong password and the same password write nothing.
  EXPECT_EQ(disk.ChangeKeyPassword(0, "wrong", "new-pass1"), -1);
  // A wrong old password gives -1 and sets a nonzero last_error.
  EXPECT_NE(disk.last_error(), 0);
  EXPECT_EQ(disk.ChangeKeyPassword(0, "wrong", "wrong"), -1);
  // Identical old and new passwords return 0 but leave both key files byte for byte as they were.
  EXPECT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), Password().c_str()), 0);
  EXPECT_EQ(testing_support::ReadFile(signKey), signBefore);
  EXPECT_EQ(testing_support::ReadFile(kmKey), kmBefore);

  // When the second key cannot be written the first keeps its password.
  chmod(kmKey.c_str(), 0444);
  EXPECT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), "new-pass1"), -1);
  EXPECT_EQ(disk.last_error(), -2);
  EXPECT_EQ(testing_support::ReadFile(signKey), signBefore);
  chmod(kmKey.c_str(), 0600);

  ASSERT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), "new-pass1"), 0);
  // After the change both keys decrypt with the new password to the fixture's public keys, and the
  // old password no longer opens the key management key.
  EXPECT_EQ(PublicKeyOf(signKey, "new-pass1"),
            Openssl("pkey -pubout -in " + Fixture("plain/yuser_sign.key.pem")));
  EXPECT_EQ(PublicKeyOf(kmKey, "new-pass1"), Openssl("pkey -pubout -in " + Fixture("plain/yuser_km.key.pem")));
  const testing_support::CommandResult old = testing_support::RunCommand(
      "openssl pkcs8 -inform DER -in " + testing_support::ShellQuote(kmKey) + " -passin pass:" +
      testing_support::ShellQuote(Password()) + " -out /dev/null 2>/dev/null");
  EXPECT_NE(old.exit_code, 0);
}

// kuser has no key management pair, so only signPri.key is re-encrypted and no kmPri.key appears.
TEST_F(HardDiskTest, AKeyWithoutAKeyManagementPairIsReProtectedAlone) {
  TestHardDisk disk;
  ASSERT_EQ(Load(disk, 0x40), 1);
  const std::string signKey = Host(std::string(kSignKorea) + "\\kuser\\signPri.key");
  ASSERT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), "other-pw"), 0);
  EXPECT_EQ(PublicKeyOf(signKey, "other-pw"), Openssl("pkey -pubout -in " + Fixture("plain/kuser_sign.key.pem")));
  EXPECT_FALSE(Exists(std::string(kSignKorea) + "\\kuser\\kmPri.key"));
}

// Mask 0x21 deletes MyCert's yuser together with the kYessign copy; an entry listed only from
// kYessign or Temp is refused with -1. Deleting files does not change the loaded list's count.
TEST_F(HardDiskTest, DeletesTheFolderOfTheKindAndYessignsSecondCopy) {
  struct Case {
    int mask;
    int index;
    int result;
    std::vector<std::string> gone, kept;
  } cases[] = {
      {0x21, 0, 0, {std::string(kMyCert) + "\\yuser", std::string(kYessign) + "\\yuser"}, {}},
      // Only the own folders' kinds name the file to delete by.
      {0x20, 0, -1, {}, {std::string(kYessign) + "\\yuser"}},
      {0x43, 0, -1, {}, {std::string(kTemp) + "\\ouser"}},
      {0x41, 1, 0, {std::string(kSignKorea) + "\\kuser"}, {std::string(kMyCert) + "\\yuser"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    Populate();
    TestHardDisk disk;
    const int count = Load(disk, c.mask);
    ASSERT_GT(count, c.index);
    EXPECT_EQ(disk.DeleteCertKey(c.index), c.result);
    for (const std::string& f : c.gone) EXPECT_FALSE(Exists(f)) << f;
    for (const std::string& f : c.kept) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_EQ(disk.GetCount(), count);   // the list stays as loaded
  }
}

namespace {

// A certificate set as the dialogs hand it to SaveCertKey, from a fixture
// user's files.
struct FixtureSet {
  // Reads the fixture files into owned vectors and points the blob at them, so the set must
  // outlive any use of blob. A user without kmCert.der leaves the key management fields at length
  // 0.
  explicit FixtureSet(const std::string& user) {
    const std::string dir = "users/" + user + "/";
    sign_cert = FixtureBytes(dir + "signCert.der");
    sign_key = FixtureBytes(dir + "signPri.key");
    if (std::filesystem::exists(Fixture(dir + "kmCert.der"))) {
      km_cert = FixtureBytes(dir + "kmCert.der");
      km_key = FixtureBytes(dir + "kmPri.key");
    }
    blob.signCert = sign_cert.data();
    blob.signCertLength = static_cast<uint32_t>(sign_cert.size());
    blob.signKey = sign_key.data();
    blob.signKeyLength = static_cast<uint32_t>(sign_key.size());
    blob.kmCert = km_cert.data();
    blob.kmCertLength = static_cast<uint32_t>(km_cert.size());
    blob.kmKey = km_key.data();
    blob.kmKeyLength = static_cast<uint32_t>(km_key.size());
  }
  // Adds the two-certificate path and the issuer text whose folder name decides where certpath.pub
  // is written.
  void WithCaPath(const std::string& issuer) {
    ca_path = FixtureBytes("certpath/two.pub");
    blob.caPathData = ca_path.data();
    blob.caPathLength = static_cast<uint32_t>(ca_path.size());
    CopyField(blob.issuerText, issuer.c_str());
  }
  Bytes sign_cert, sign_key, km_cert, km_key, ca_path;
  CertKeyBlob blob;
};

// The subject DN the saved folder of the yuser set is expected to be named after.
const std::string kYuserDN = "cn=yuser()0001,ou=personal4IB,o=yessign,c=KR";

}  // namespace

// Colons and both separators become '_', dot runs such as ".." are replaced, and a name of just
// "." becomes "_", while a dot between letters is kept. A lead byte does not pair with a following
// separator, so the separator is still replaced.
TEST(FolderNames, PathSteeringCharactersAreReplacedAndOtherNamesKept) {
  const std::string korean = cp949::FromUtf8("cn=홍길동()0003,o=Other CA");
  struct Case {
    std::string dn, folder;
  } cases[] = {
      {kYuserDN, kYuserDN},
      {korean, korean},
      {"cn=x.y", "cn=x.y"},
      {"cn=a:b/../c,ou=..\\..\\up", "cn=a_b____c,ou=______up"},
      {"..", "__"},
      {".", "_"},
      {"C:\\Windows", "C__Windows"},
      // A lead byte before a separator makes no character of them.
      {"cn=\xC6\\..\xC6/x", "cn=\xC6___\xC6_x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dn);
    EXPECT_EQ(FolderNameOf(c.dn.c_str()), c.folder);
  }
}

// With the issuer's CA in the mask, yuser lands in the kYessign folder; with mask 1, or when the
// CA is not in the mask, the set goes to MyCert. Steering characters in the DN are replaced, and a
// set issued by a root CA is refused with nothing created.
TEST_F(HardDiskTest, SavesACertificateSetInTheFolderOfItsCa) {
  const std::string npkiYessign = "C:\\Program Files\\NPKI\\YESSIGN\\User\\";
  struct Case {
    const char* user;
    int mask;
    int result;
    std::string folder;   // where the set lands; empty: nowhere
  } cases[] = {
      {"yuser", 0x21, 0, npkiYessign + kYuserDN},
      {"yuser", 1, 0, std::string(kMyCert) + "\\" + kYuserDN},   // MyCert whatever the CA
      {"ouser", 0x20, 0, std::string(kMyCert) + "\\" + cp949::FromUtf8("cn=홍길동()0003,ou=personal,o=Other CA,c=KR")},
      {"steer", 0x20, 0, std::string(kMyCert) + "\\cn=a_b____c,ou=______up,o=Other CA,c=KR"},
      {"caset", 0x20, -1, ""},   // a set a root CA issued is no user's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    std::filesystem::remove_all(Host("C:\\Program Files"));
    TestHardDisk disk;
    int mask = c.mask;
    ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
    FixtureSet set(c.user);
    EXPECT_EQ(disk.SaveCertKey(&set.blob), c.result);
    if (c.folder.empty()) {
      EXPECT_FALSE(Exists("C:\\Program Files"));
      continue;
    }
    // The one folder made, right where it belongs.
    const std::string parent = c.folder.substr(0, c.folder.rfind('\\'));
    EXPECT_EQ(Listing(parent), std::vector<std::string>{cp949::ToUtf8(c.folder.substr(parent.size() + 1))});
    EXPECT_EQ(Listing("C:\\"), std::vector<std::string>{"Program Files"});
    const bool km = !set.km_cert.empty();
    const std::vector<std::string> files =
        km ? std::vector<std::string>{"kmCert.der", "kmPri.Key", "signCert.der", "signPri.Key"}
           : std::vector<std::string>{"signCert.der", "signPri.Key"};
    EXPECT_EQ(Listing(c.folder), files);
    EXPECT_EQ(testing_support::ReadFile(Host(c.folder + "\\signCert.der")), set.sign_cert);
    EXPECT_EQ(testing_support::ReadFile(Host(c.folder + "\\signPri.key")), set.sign_key);
    if (km) {
      EXPECT_EQ(testing_support::ReadFile(Host(c.folder + "\\kmPri.key")), set.km_key);
    }
  }
}

// The path file goes to kCaCert, in a folder named by FolderNameOf of the issuer, so an issuer
// made of parent steps becomes underscores and cannot leave kCaCert.
TEST_F(HardDiskTest, TheCaPathFileGoesUnderTheCaCertFolderByItsIssuer) {
  struct Case {
    std::string issuer, folder;
  } cases[] = {
      {"cn=yessignCA Test,o=yessignCA,c=KR", "cn=yessignCA Test,o=yessignCA,c=KR"},
      {"..\\..\\..\\Windows", "_________Windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.issuer);
    std::filesystem::remove_all(Host("C:\\Program Files"));
    TestHardDisk disk;
    int mask = 1;
    ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
    FixtureSet set("yuser");
    set.WithCaPath(c.issuer);
    EXPECT_EQ(disk.SaveCertKey(&set.blob), 0);
    EXPECT_EQ(Listing(kCaCert), std::vector<std::string>{c.folder});
    EXPECT_EQ(testing_support::ReadFile(Host(std::string(kCaCert) + "\\" + c.folder + "\\certpath.pub")), set.ca_path);
    EXPECT_EQ(Listing("C:\\"), std::vector<std::string>{"Program Files"});
  }
}

// Mask 2 stores the certificate under OtherCert and 4 under ServerCert, each in a folder named by
// its subject; 8 stores a self-signed certificate as CACert1.der under kCaCert. Any other mask, or
// a CA certificate that is not self-signed, gives -1 and creates nothing.
TEST_F(HardDiskTest, StoresPeerAndSelfSignedCaCertificatesByTheMask) {
  struct Case {
    int mask;
    CertKeyText::Part part;
    const char* file;
    int result;
    const char* folder;
    const char* name;
  } cases[] = {
      {2, CertKeyText::kKmCert, "users/yuser/kmCert.der", 0, kOtherCert, "kmCert.der"},
      {4, CertKeyText::kKmCert, "users/yuser/kmCert.der", 0, "c:\\Program Files\\NVL\\PSE\\ServerCert", "kmCert.der"},
      {8, CertKeyText::kSignCert, "ca/kisa.der", 0, kCaCert, "CACert1.der"},
      {8, CertKeyText::kSignCert, "ca/yessign.der", -1, nullptr, nullptr},   // not self-signed
      {3, CertKeyText::kKmCert, "users/yuser/kmCert.der", -1, nullptr, nullptr},
      {0x22, CertKeyText::kKmCert, "users/yuser/kmCert.der", -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    std::filesystem::remove_all(Host("C:\\Program Files"));
    TestHardDisk disk;
    int mask = c.mask;
    ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
    CertKeyText texts;
    ASSERT_TRUE(texts.Set(c.part, FixtureBase64(c.file).c_str()));
    EXPECT_EQ(disk.SavePeerCert(&texts), c.result);
    if (!c.folder) {
      EXPECT_FALSE(Exists("C:\\Program Files"));
      continue;
    }
    const std::vector<std::string> names = Listing(c.folder);
    ASSERT_EQ(names.size(), 1u);
    // For the CA case the folder's name is not asserted, only that one folder holds the file.
    if (c.mask != 8) {
      EXPECT_EQ(names[0], kYuserDN);
    }
    EXPECT_EQ(testing_support::ReadFile(Host(std::string(c.folder) + "\\" + names[0] + "\\" + c.name)),
              FixtureBytes(c.file));
  }
}
