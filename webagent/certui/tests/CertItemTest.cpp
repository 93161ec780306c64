/*
 * Exercises the certificate entry layer: the free DN readers, the CA flag and storage code
 * lookups, the validity window, Reset, byte-bounded field copying, profile file writing, and the
 * DataBuffer and CertKeyText holders. Most tests run a table of cases through a free function or a
 * fresh CCertItem, using SCOPED_TRACE so a failure names its case. The profile tests share one
 * profile folder on disk with earlier runs, so each first deletes its target with Forget. They
 * then read the result back through winpath::ToHost, which turns the Windows-style path into one
 * the host calls accept.
 */
#include "CCertItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "TestSupport.h"
#include "WinPath.h"

using testing_support::Cp949;

// The table fixes the priority cn, then ou, then o; keys match in any letter case while the value
// keeps its own, and only a quoted value may carry a comma. A failed lookup returns -1 and leaves
// the output as it was.
TEST(GetNameFromDN, TakesTheFirstKeyThatIsThere) {
  struct Case {
    const char* name;
    std::string dn;
    int rc;
    std::string out;
  };
  const Case cases[] = {
      {"cn first", "cn=Kim Minsu,ou=personal,o=yessign,c=kr", 0, "Kim Minsu"},
      {"keys in any case, value in its own", "C=KR,O=yessign,OU=RA,CN=Lee Ara()0001", 0, "Lee Ara()0001"},
      {"quoted cn keeps its comma", "cn=\"Park, Jisoo\",o=NCASign CA,c=kr", 0, "Park, Jisoo"},
      {"unquoted cn ends at the comma", "cn=Park, Jisoo,o=x", 0, "Park"},
      {"ou when no cn", "ou=Accounting,o=TradeSignCA,c=kr", 0, "Accounting"},
      {"o when neither", "o=KISA,c=kr", 0, "KISA"},
      {"value to the end", "c=kr,cn=Choi", 0, "Choi"},
      {"Korean value", Cp949("cn=홍길동,o=정부"), 0, Cp949("홍길동")},
      {"none of the keys", "c=kr,l=Seoul", -1, "unchanged"},
      {"empty", "", -1, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding the output lets the failing cases prove that GetNameFromDN did not touch it.
    std::string out = "unchanged";
    EXPECT_EQ(GetNameFromDN(c.dn.c_str(), out), c.rc);
    EXPECT_EQ(out, c.out);
  }
  std::string out;
  // A null DN is refused with -1 instead of being read.
  EXPECT_EQ(GetNameFromDN(nullptr, out), -1);
}

// Only the o key counts: a DN with cn and ou but no o gives -1.
TEST(GetOrgFromDN, ReadsOnlyTheOrganisation) {
  std::string out;
  EXPECT_EQ(GetOrgFromDN("cn=Kim,ou=RA,o=signGATE CA,c=kr", out), 0);
  EXPECT_EQ(out, "signGATE CA");
  EXPECT_EQ(GetOrgFromDN("cn=Kim,ou=RA,c=kr", out), -1);
}

// Each organisation name maps to one flag value, but only in its exact spelling; a different
// letter case, or an issuer DN with no o at all, falls back to 1.
TEST(CCertItem, CAFlagNamesTheIssuersOrganisationExactly) {
  struct Case {
    const char* org;
    int flag;
    const char* other_spelling;
  };
  const Case cases[] = {{"yessignCA", 32, "yessignca"},       {"SignKorea CA", 64, "SIGNKOREA CA"},
                        {"signGATE CA", 128, "SignGate CA"},   {"NCASign CA", 256, "NCASIGN CA"},
                        {"CrossCertCA", 512, "crosscertca"},   {"TradeSignCA", 1024, "TradesignCA"},
                        {"KISA", 8, "kisa"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.org);
    CCertItem item;
    // The organisation sits inside a full issuer DN, so GetCAFlag must first find the o value
    // among the other keys.
    CopyField(item.issuerDN, (std::string("cn=CA131000001,ou=AccreditedCA,o=") + c.org + ",c=KR").c_str());
    EXPECT_EQ(item.GetCAFlag(), c.flag);
    CopyField(item.issuerDN, (std::string("cn=CA,o=") + c.other_spelling + ",c=KR").c_str());
    EXPECT_EQ(item.GetCAFlag(), 1);
  }
  CCertItem none;
  CopyField(none.issuerDN, "cn=Private Root,c=KR");
  EXPECT_EQ(none.GetCAFlag(), 1);
}

// Names are compared exactly: lower case, an unknown name and the empty string all give 0.
TEST(CCertItem, StorageCodeByExactName) {
  struct Case {
    const char* type;
    int code;
  };
  const Case cases[] = {{"SMART_CARD", 1}, {"DISKETTE", 2}, {"HARD_DISK", 3},  {"USB_TOKEN", 4}, {"REGISTRY", 5},
                        {"MSCAPI", 6},     {"SECURE_KEY", 7}, {"hard_disk", 0}, {"IKEY_1000", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CCertItem item;
    CopyField(item.storageType, c.type);
    EXPECT_EQ(item.GetStorageCode(), c.code);
  }
}

// validFrom is set to 100 seconds before now and validTo to now; the cases probe one second on
// each side of both ends, showing that both bounds are inclusive.
TEST(CCertItem, ValidUpToAndIncludingTheLastSecond) {
  // The suite runs with TZ=UTC; the texts are local time as the core writes them.
  const std::time_t now = 1765000000;  // 2025-12-06 05:46:40 UTC
  // Formats in UTC to match the suite's TZ, so that the text stored in the entry and the time_t
  // probes describe the same instants.
  auto text = [](std::time_t t) {
    char b[32];
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(b);
  };
  CCertItem item;
  CopyField(item.validFrom, text(now - 100).c_str());
  CopyField(item.validTo, text(now).c_str());
  struct Case {
    const char* name;
    std::time_t when;
    int valid;
  };
  const Case cases[] = {{"one second before the start", now - 101, 0},
                        {"the first second", now - 100, 1},
                        {"the last second", now, 1},
                        {"one second after", now + 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(item.IsValidAt(c.when), c.valid);
  }
  // A certificate valid until 2099 is valid now; a time past 2038 is no trouble.
  CopyField(item.validTo, "2099-12-31 23:59:59");
  EXPECT_EQ(item.IsCurrentlyValid(), 1);
  // 4102444800 lies beyond the signed 32-bit range, so this check shows the end bound still
  // compares correctly for such times, one second past validTo.
  EXPECT_EQ(item.IsValidAt(static_cast<std::time_t>(4102444800LL)), 0);  // 2100-01-01
}

// Reset empties the DN, storage type, both location arrays and filled, but certText and policies
// must keep their values.
TEST(CCertItem, ResetKeepsTheCertificateTextAndPolicies) {
  CCertItem item;
  CopyField(item.subjectDN, "cn=a");
  CopyField(item.storageType, "HARD_DISK");
  item.certLocation[0] = "C:\\x\\signCert.der";
  item.keyLocation[1] = "C:\\x\\kmPri.key";
  item.certText = "MIIB";
  item.policies = "1.2.410.200004.5.2.1.2";
  item.filled = 1;
  item.Reset();
  EXPECT_STREQ(item.subjectDN, "");
  EXPECT_STREQ(item.storageType, "");
  EXPECT_TRUE(item.certLocation[0].empty());
  EXPECT_TRUE(item.keyLocation[1].empty());
  EXPECT_EQ(item.filled, 0);
  EXPECT_EQ(item.certText, "MIIB");
  EXPECT_EQ(item.policies, "1.2.410.200004.5.2.1.2");
}

// An 8-byte field holds at most seven bytes plus the terminator, so "abcdefghij" is cut to
// "abcdefg".
TEST(CCertItem, FieldsAreCutOnACharacterBoundary) {
  char field[8];
  CopyField(field, "abcdefghij");
  EXPECT_STREQ(field, "abcdefg");
  // Six letters and a two-byte character do not fit seven bytes: the
  // character goes whole.
  const std::string mixed = "abcdef" + Cp949("가");
  CopyField(field, mixed.c_str());
  EXPECT_STREQ(field, "abcdef");
}

namespace {

// Slot 0 holds the signing pair and slot 1 the key management pair; the profile tests expect sign
// profiles to name slot 0 and open or envelop profiles to name slot 1.
CCertItem SampleEntry() {
  CCertItem item;
  CopyField(item.subjectDN, "cn=Kim()0012,ou=personal,o=yessign,c=kr");
  CopyField(item.storageType, "HARD_DISK");
  item.certLocation[0] = "C:\\NPKI\\yessign\\USER\\kim\\signCert.der";
  item.keyLocation[0] = "C:\\NPKI\\yessign\\USER\\kim\\signPri.key";
  item.certLocation[1] = "C:\\NPKI\\yessign\\USER\\kim\\kmCert.der";
  item.keyLocation[1] = "C:\\NPKI\\yessign\\USER\\kim\\kmPri.key";
  return item;
}

// The file is returned as raw bytes in a string, so the comparison with the expected text covers
// every newline.
std::string ReadProfile(const std::string& name) {
  const std::string host = winpath::ToHost(ProfileFolder() + "\\" + name);
  const auto bytes = testing_support::ReadFile(host);
  return std::string(bytes.begin(), bytes.end());
}

// Earlier runs of the suite share the machine: their profiles go first.
void Forget(const std::string& file) { unlink(winpath::ToHost(ProfileFolder() + "\\" + file).c_str()); }

}  // namespace

TEST(CCertItem, WritesTheProfileTextOfEachKind) {
  const std::string common =
      "ICCardPort=1\nCertSearch=LOCAL_FIRST\nCertPathInc=IN_CERT_ONLY\n";
  const std::string basic =
      "[BASIC]\nsignerDN=cn=Kim()0012,ou=personal,o=yessign,c=kr\nsignAlg=RSA\nhashAlg=SHA1\nuseType=ROVad30\n\n";
  struct Case {
    const char* name;
    int kind;
    int flags;
    const char* file;
    std::string text;
  };
  const Case cases[] = {
      {"sign, time check", 0, 1, "k0.spf",
       basic + "[Context]\nSignatureAlg=SIGNALGID_SHA1WithRSA\nStorageType=HARD_DISK\n" + common +
           "PathValidationOp=VALIDATION_OFF\nCrlCheckOption=NO_CRL_CHECK\nCertValidTimeChkFlag=TIME_CHECK\n"
           "SignPrivKeyPath=C:\\NPKI\\yessign\\USER\\kim\\signPri.key\n"
           "SignCertFilePath=C:\\NPKI\\yessign\\USER\\kim\\signCert.der\n"},
      {"open, every check", 1, 7, "k1.epf",
       "[Context]\nEncryptionAlg=ENCALGID_SEED\nStorageType=HARD_DISK\n" + common +
           "PathValidationOp=VALIDATION_ON\nCrlCheckOption=CRL_CHECK\nCertValidTimeChkFlag=TIME_CHECK\n"
           "KMPrivKeyPath=C:\\NPKI\\yessign\\USER\\kim\\kmPri.key\n"
           "KMCertFilePath=C:\\NPKI\\yessign\\USER\\kim\\kmCert.der\n"},
      {"envelop, no checks", 2, 0, "k2.epf",
       "[Context]\nEncryptionAlg=ENCALGID_SEED\nStorageType=HARD_DISK\n" + common +
           "PathValidationOp=VALIDATION_OFF\nCrlCheckOption=NO_CRL_CHECK\nCertValidTimeChkFlag=NO_TIME_CHECK\n"
           "RecipientDN=cn=Kim()0012,ou=personal,o=yessign,c=kr\n"
           "RecipientCertFilePath=C:\\NPKI\\yessign\\USER\\kim\\kmCert.der\n"},
      {"sign and envelop, validation and CRL", 3, 6, "k3.spf",
       basic + "[Context]\nSignatureAlg=SIGNALGID_SHA1WithRSA\nStorageType=HARD_DISK\n" + common +
           "PathValidationOp=VALIDATION_ON\nCrlCheckOption=CRL_CHECK\nCertValidTimeChkFlag=NO_TIME_CHECK\n"
           "SignPrivKeyPath=C:\\NPKI\\yessign\\USER\\kim\\signPri.key\n"
           "SignCertFilePath=C:\\NPKI\\yessign\\USER\\kim\\signCert.der\n"},
  };
  const CCertItem item = SampleEntry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name passed is the file's first two characters, such as "k0", because WriteContextFile
    // adds the extension itself.
    const std::string name = std::string(c.file).substr(0, 2);
    // Removed first because an existing file would make WriteContextFile refuse with -1.
    Forget(c.file);
    ASSERT_EQ(item.WriteContextFile(c.kind, c.flags, name.c_str()), 0);
    EXPECT_EQ(ReadProfile(c.file), c.text);
    struct stat st{};
    ASSERT_EQ(stat(winpath::ToHost(ProfileFolder() + "\\" + c.file).c_str(), &st), 0);
    // Each profile must be readable by its owner only, and the folder below must be 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  struct stat folder{};
  ASSERT_EQ(stat(winpath::ToHost(ProfileFolder()).c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// WriteContextFile must return -1 rather than overwrite an existing profile or write through a
// symbolic link at the profile's name; both the existing file and the link's target are checked
// unchanged afterwards.
TEST(CCertItem, NeverWritesIntoAProfileThatIsAlreadyThere) {
  const CCertItem item = SampleEntry();
  const std::string folder = winpath::ToHost(ProfileFolder());
  ASSERT_FALSE(folder.empty());
  for (const char* f : {"taken.spf", "linked.epf", "_qxweb.epf"}) Forget(f);
  // Somebody's file, and a link planted where the profile would go.
  testing_support::WriteFile(folder + "/taken.spf", "[Context]\nSignCertFilePath=C:\\other.der\n");
  const std::string target = testing_support::ScratchDir("planted") + "/victim";
  testing_support::WriteFile(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), (folder + "/linked.epf").c_str()), 0);

  EXPECT_EQ(item.WriteContextFile(0, 1, "taken"), -1);
  EXPECT_EQ(ReadProfile("taken.spf"), "[Context]\nSignCertFilePath=C:\\other.der\n");
  EXPECT_EQ(item.WriteContextFile(2, 1, "linked"), -1);
  const auto victim = testing_support::ReadFile(target);
  EXPECT_EQ(std::string(victim.begin(), victim.end()), "keep");

  // An empty name is "_qxweb".
  ASSERT_EQ(item.WriteContextFile(1, 0, ""), 0);
  // Kind 1 is the open profile, so the key management key path must be in it.
  EXPECT_NE(ReadProfile("_qxweb.epf").find("KMPrivKeyPath="), std::string::npos);
  unlink((folder + "/_qxweb.epf").c_str());
  // Kind 4 is outside the kinds 0 to 3 and is refused.
  EXPECT_EQ(item.WriteContextFile(4, 0, "bad-kind"), -1);
}

// Names holding either separator, a parent step, a drive prefix, or just "." or ".." are refused.
// "sub/x" is refused even though sub exists, so a name can never reach a subfolder.
TEST(CCertItem, AProfileNameCannotLeadOutOfTheProfileFolder) {
  const CCertItem item = SampleEntry();
  const std::string folder = ProfileFolder();
  ASSERT_FALSE(folder.empty());
  const std::string outside = winpath::ToHost(folder + "\\..\\escaped.spf");
  const std::string below = winpath::ToHost(folder + "\\sub");
  unlink(outside.c_str());
  unlink((below + "/x.spf").c_str());
  ASSERT_TRUE(mkdir(below.c_str(), 0700) == 0 || errno == EEXIST);
  for (const char* name : {"..\\escaped", "../escaped", "sub\\..\\..\\escaped", "sub/x", "c:escaped", ".", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(item.WriteContextFile(0, 1, name), -1);
  }
  // Neither refused name may have left a file outside the folder or inside sub.
  EXPECT_NE(access(outside.c_str(), F_OK), 0);
  EXPECT_NE(access((below + "/x.spf").c_str(), F_OK), 0);
  unlink((below + "/x.spf").c_str());
  rmdir(below.c_str());
}

// An unassigned buffer reports zero length and an empty text; Assign("", 0) still yields a
// non-null, terminated buffer. Assigning a slice of its own bytes works. The copy keeps its text
// after the original is cleared, and Assign with a null source and nonzero length fails, leaving
// data() null.
TEST(DataBuffer, AlwaysHoldsATerminatedCopy) {
  DataBuffer b;
  EXPECT_EQ(b.length(), 0u);
  EXPECT_STREQ(b.text(), "");
  ASSERT_TRUE(b.Assign("", 0));
  ASSERT_NE(b.data(), nullptr);
  EXPECT_EQ(b.length(), 0u);
  EXPECT_EQ(b.data()[0], 0);
  ASSERT_TRUE(b.Assign("abcdef", 6));
  EXPECT_STREQ(b.text(), "abcdef");
  // Assigning a part of its own bytes.
  ASSERT_TRUE(b.Assign(b.data() + 2, 3));
  EXPECT_STREQ(b.text(), "cde");
  DataBuffer copy = b;
  b.Clear();
  EXPECT_STREQ(copy.text(), "cde");
  EXPECT_FALSE(b.Assign(nullptr, 4));
  EXPECT_EQ(b.data(), nullptr);
}

// Set stores its own copy, so changing the source string afterwards does not show. An unset part
// reads back as null, and setting a part to null empties it again.
TEST(CertKeyText, OwnsItsTextsAndLeavesAbsentPartsNull) {
  CertKeyText t;
  std::string cert = "MIIBsign";
  ASSERT_TRUE(t.Set(CertKeyText::kSignCert, cert.c_str()));
  cert[0] = 'X';
  EXPECT_STREQ(t.Get(CertKeyText::kSignCert), "MIIBsign");
  EXPECT_EQ(t.Get(CertKeyText::kKmCert), nullptr);
  ASSERT_TRUE(t.Set(CertKeyText::kSignCert, nullptr));
  EXPECT_EQ(t.Get(CertKeyText::kSignCert), nullptr);
}
