// The hard disk's operations on entries kept in the user's registry as PEM
// texts, checked with Python's Base64 and the openssl command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CHardDiskStorage.h"
#include "DiskTestSupport.h"
#include "Registry.h"

using namespace disktest;

namespace {

// Every registry call in the tests uses the current-user hive. The entry locations given to the
// disk are these same paths with "HKEY_CURRENT_USER\\" put in front.
constexpr winpath::Hive kUser = winpath::Hive::kCurrentUser;
// The parent key and its sibling "other" key hold values that must survive every delete and
// refused location. The key key sits below the certificate key, so removing the certificate key
// reaches both.
constexpr const char* kParent = "Software\\NVL\\Cert";
constexpr const char* kCertKey = "Software\\NVL\\Cert\\yuser";
constexpr const char* kKeyKey = "Software\\NVL\\Cert\\yuser\\PrivateKey";

// Builds armour on a single line: the BEGIN line, the Base64 body and the END line joined with no
// line breaks. For example, Pem("CERTIFICATE", der) gives "-----BEGIN CERTIFICATE-----" +
// ToBase64(der) + "-----END CERTIFICATE-----".
std::string Pem(const char* label, const Bytes& der) {
  return std::string("-----BEGIN ") + label + "-----" + ToBase64(der) + "-----END " + label + "-----";
}

// The PEM body of a registry value decoded by openssl.
Bytes PemBody(const std::string& pem, const char* label) {
  const std::string begin = std::string("-----BEGIN ") + label + "-----";
  const std::string end = std::string("-----END ") + label + "-----";
  // rfind with start position 0 can only match at index 0, so this checks that the text begins
  // with the BEGIN line. The first 40 characters are printed on failure.
  EXPECT_EQ(pem.rfind(begin, 0), 0u) << pem.substr(0, 40);
  // The last END line must close the text exactly; any trailing character, newline included, makes
  // the difference larger than the END line's size.
  EXPECT_EQ(pem.size() - pem.rfind(end), end.size());
  EXPECT_EQ(pem.find_first_of("\r\n"), std::string::npos);   // no line breaks
  // The body length is the total minus both armour lines, which the checks above place at the two
  // ends.
  const std::string body = pem.substr(begin.size(), pem.size() - begin.size() - end.size());
  // The body is decoded by openssl rather than by the code under test; -A reads it as one unbroken
  // line.
  const std::string der = Openssl("base64 -d -A", body);
  return Bytes(der.begin(), der.end());
}

// Writes the DER key to a scratch file and runs the tree's open_seed_key.sh on it with the quoted
// password. Callers compare its output, plus a newline, with openssl's public key of the plain
// fixture.
std::string PublicKeyOfDer(const Bytes& key, const std::string& password) {
  const std::string path = testing_support::ScratchDir("key") + "/key.der";
  testing_support::WriteFile(path, key.data(), key.size());
  return testing_support::Shell("bash " +
                                testing_support::ShellQuote(testing_support::SourceDir() +
                                                            "/outside/pkicommon/tests/open_seed_key.sh") +
                                " " + path + " " + testing_support::ShellQuote(password));
}

std::string Value(const char* key, const char* name) {
  return winpath::registry::GetString(kUser, key, name).value_or("<none>");
}

// Each test starts with two certificates and two keys under the user's registry keys, plus
// bystander values. The opened disk holds exactly one "REGISTRY" entry at index 0.
class RegistryEntryTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    // ASSERT in the base SetUp only returns from that call, so a fatal failure there has to be
    // checked here before touching the registry.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(winpath::registry::CreateKey(kUser, kKeyKey));
    ASSERT_TRUE(winpath::registry::CreateKey(kUser, std::string(kParent) + "\\other"));
    ASSERT_TRUE(winpath::registry::SetString(kUser, kParent, "Keep", "parent value"));
    ASSERT_TRUE(winpath::registry::SetString(kUser, std::string(kParent) + "\\other", "Sign", "other entry"));
    Put(kCertKey, "Sign", Pem("CERTIFICATE", FixtureBytes("users/yuser/signCert.der")));
    Put(kCertKey, "Km", Pem("CERTIFICATE", FixtureBytes("users/yuser/kmCert.der")));
    Put(kKeyKey, "Sign", Pem("RSA PRIVATE KEY", FixtureBytes("users/yuser/signPri.key")));
    Put(kKeyKey, "Km", Pem("RSA PRIVATE KEY", FixtureBytes("users/yuser/kmPri.key")));
    // The CA mask is passed by address through the kOptionCaMask option; its value here is 0.
    int mask = 0;
    ASSERT_EQ(disk.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
    // The entry is added by hand rather than found by a listing, so every test addresses it as
    // index 0.
    disk.AddEntry(Entry(std::string("HKEY_CURRENT_USER\\") + kCertKey, std::string("HKEY_CURRENT_USER\\") + kKeyKey),
                  "REGISTRY");
  }

  static void Put(const char* key, const char* name, const std::string& text) {
    // As the control writes them: the text's length, no terminator.
    winpath::RegValue v;
    v.type = winpath::kRegSz;
    v.data.assign(text.begin(), text.end());
    // ASSERT in this void helper only returns from Put; SetUp goes on to the next Put after a
    // failure.
    ASSERT_TRUE(winpath::registry::SetValue(kUser, key, name, v));
  }

  // Both certificate slots name the same key, and only the first key slot is set; keyLocation[1]
  // keeps its default.
  static CCertItem Entry(const std::string& cert, const std::string& key) {
    CCertItem e;
    e.certLocation[0] = e.certLocation[1] = cert;
    e.keyLocation[0] = key;
    return e;
  }

  TestHardDisk disk;
};

}  // namespace

TEST_F(RegistryEntryTest, ReadsTheCertificatesAsTextsAndEveryValueAsBytes) {
  CertKeyText texts;
  // ReadCertKeyText yields the certificates as bare Base64: the armour stripped and the body equal
  // to the fixture's own encoding.
  ASSERT_EQ(disk.ReadCertKeyText(0, &texts), 0);
  EXPECT_EQ(std::string(texts.Get(CertKeyText::kSignCert)), FixtureBase64("users/yuser/signCert.der"));
  EXPECT_EQ(std::string(texts.Get(CertKeyText::kKmCert)), FixtureBase64("users/yuser/kmCert.der"));

  CertKeyBlob blob;
  ASSERT_EQ(disk.ReadCertKey(0, &blob), 0);
  ExpectUserFiles(blob, "yuser");
  CDiskStorage::ReleaseBlob(&blob);

  // Without the signing key there is nothing to read, and nothing is
  // handed out: the certificate read before it is not left in the blob.
  ASSERT_TRUE(winpath::registry::DeleteValue(kUser, kKeyKey, "Sign"));
  EXPECT_EQ(disk.ReadCertKey(0, &blob), -1);
  EXPECT_EQ(blob.signCert, nullptr);
  EXPECT_EQ(blob.signCertLength, 0u);
  // ReleaseBlob is also called on the blob that the failed read left empty.
  CDiskStorage::ReleaseBlob(&blob);
}

TEST_F(RegistryEntryTest, ReProtectsBothKeysAsPemWithoutLineBreaks) {
  const std::string signBefore = Value(kKeyKey, "Sign");
  // A wrong old password is refused before anything is written.
  EXPECT_EQ(disk.ChangeKeyPassword(0, "wrong", "new-pass1"), -1);
  // With equal old and new passwords the call only proves the password; the stored text stays byte
  // for byte the same.
  EXPECT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), Password().c_str()), 0);
  EXPECT_EQ(Value(kKeyKey, "Sign"), signBefore);

  ASSERT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), "new-pass1"), 0);
  // PemBody checks that each rewritten value is single-line armour with the private-key label.
  const Bytes sign = PemBody(Value(kKeyKey, "Sign"), "RSA PRIVATE KEY");
  const Bytes km = PemBody(Value(kKeyKey, "Km"), "RSA PRIVATE KEY");
  // The signing key goes through the script; the key-management key below is opened by openssl
  // pkey directly as DER with -passin.
  EXPECT_EQ(PublicKeyOfDer(sign, "new-pass1") + "\n", Openssl("pkey -pubout -in " + Fixture("plain/yuser_sign.key.pem")));
  const std::string kmPath = testing_support::ScratchDir("km") + "/km.der";
  testing_support::WriteFile(kmPath, km.data(), km.size());
  EXPECT_EQ(Openssl("pkey -inform DER -in " + kmPath + " -passin pass:new-pass1 -pubout"),
            Openssl("pkey -pubout -in " + Fixture("plain/yuser_km.key.pem")));
}

TEST_F(RegistryEntryTest, AnEntryWithoutAKeyManagementKeyHasItsSigningKeyReProtected) {
  ASSERT_TRUE(winpath::registry::DeleteValue(kUser, kKeyKey, "Km"));
  // Losing the Km value does not fail the change; the signing key alone is re-protected.
  ASSERT_EQ(disk.ChangeKeyPassword(0, Password().c_str(), "new-pass2"), 0);
  EXPECT_EQ(PublicKeyOfDer(PemBody(Value(kKeyKey, "Sign"), "RSA PRIVATE KEY"), "new-pass2") + "\n",
            Openssl("pkey -pubout -in " + Fixture("plain/yuser_sign.key.pem")));
  // No Km value is created by the change.
  EXPECT_FALSE(winpath::registry::GetValue(kUser, kKeyKey, "Km"));
}

TEST_F(RegistryEntryTest, DeletesOnlyTheEntrysOwnKeys) {
  ASSERT_EQ(disk.DeleteCertKey(0), 0);
  // Both the nested key key and the certificate key are gone, while the parent's value and the
  // sibling entry remain.
  EXPECT_FALSE(winpath::registry::KeyExists(kUser, kKeyKey));
  EXPECT_FALSE(winpath::registry::KeyExists(kUser, kCertKey));
  EXPECT_EQ(Value(kParent, "Keep"), "parent value");
  EXPECT_EQ(Value((std::string(kParent) + "\\other").c_str(), "Sign"), "other entry");
}

TEST_F(RegistryEntryTest, RefusesLocationsThatNameNoEntryOfTheUser) {
  const std::string cert = std::string("HKEY_CURRENT_USER\\") + kCertKey;
  const std::string key = std::string("HKEY_CURRENT_USER\\") + kKeyKey;
  // A value at the hive's root shows that no refused location ever removed anything at the root.
  ASSERT_TRUE(winpath::registry::SetString(kUser, "", "RootValue", "stays"));
  struct Case {
    const char* name;
    std::string cert, key;
  } cases[] = {
      {"the hive itself", "HKEY_CURRENT_USER\\", "HKEY_CURRENT_USER\\"},
      {"no hive", kCertKey, kKeyKey},
      {"another hive", std::string("HKEY_LOCAL_MACHINE\\") + kCertKey, std::string("HKEY_LOCAL_MACHINE\\") + kKeyKey},
      {"key of another name", cert, std::string("HKEY_CURRENT_USER\\") + kParent},
      {"no such key", cert + "x", key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh medium per case keeps the case's entry at index 0, with no state carried over from
    // earlier cases.
    TestHardDisk medium;
    int mask = 0;
    ASSERT_EQ(medium.Open(&provider, kOptionCaMask, &mask, nullptr), 0);
    medium.AddEntry(Entry(c.cert, c.key), "REGISTRY");
    CertKeyBlob blob;
    // Deleting is refused in every case, including "no such key", whose key location is the real
    // key.
    EXPECT_EQ(medium.DeleteCertKey(0), -1);
    // Only "no such key" has the real key location, and the password change works on the key
    // alone. So it succeeds there, even though the certificate location is wrong.
    EXPECT_EQ(medium.ChangeKeyPassword(0, Password().c_str(), "x"), c.key == key ? 0 : -1);
    EXPECT_EQ(medium.ReadCertKey(0, &blob), -1);
    CDiskStorage::ReleaseBlob(&blob);
    // Restores the fixture password so later cases and the checks below still find the key as
    // SetUp wrote it. ASSERT stops the loop if it cannot.
    ASSERT_EQ(medium.ChangeKeyPassword(0, "x", Password().c_str()), c.key == key ? 0 : -1);
  }
  EXPECT_TRUE(winpath::registry::KeyExists(kUser, kKeyKey));
  EXPECT_EQ(Value("", "RootValue"), "stays");
  EXPECT_EQ(Value(kParent, "Keep"), "parent value");
}

TEST_F(RegistryEntryTest, DecodesPemOnlyWhenItsBodyFitsBetweenItsArmourLines) {
  const Bytes cert = FixtureBytes("users/yuser/signCert.der");
  const std::string good = Pem("CERTIFICATE", cert);
  const std::string body = ToBase64(cert);
  struct Case {
    const char* name;
    // The types map to labels: 1 is CERTIFICATE and 2 is the private-key label that EncodePem uses
    // below. The test passes 3 as an unknown type.
    int type;
    std::string text;
    int result;
  } cases[] = {
      {"certificate", 1, good, 0},
      {"with line breaks", 1, "-----BEGIN CERTIFICATE-----\n" + body.substr(0, 64) + "\n" + body.substr(64) +
                                   "\n-----END CERTIFICATE-----\n", 0},
      {"key label for a certificate", 2, good, -1},
      {"unknown type", 3, good, -1},
      {"no END line", 1, "-----BEGIN CERTIFICATE-----" + body, -1},
      {"END before BEGIN", 1, "-----END CERTIFICATE-----" + body + "-----BEGIN CERTIFICATE-----", -1},
      {"empty body", 1, "-----BEGIN CERTIFICATE----------END CERTIFICATE-----", -1},
      {"not Base64", 1, "-----BEGIN CERTIFICATE-----@@@@-----END CERTIFICATE-----", -1},
      {"body longer than its buffer", 1, "-----BEGIN CERTIFICATE-----" + std::string(2048, 'A') +
                                             "-----END CERTIFICATE-----", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out starts null and length at -1, so a failing call that touches neither still frees a null
    // pointer harmlessly.
    unsigned char* out = nullptr;
    int length = -1;
    EXPECT_EQ(disk.DecodePem(c.type, c.text.c_str(), &out, &length), c.result);
    if (c.result == 0) {
      // The body in the line-break case decodes to the same certificate, so line breaks inside the
      // armour are skipped.
      EXPECT_EQ(Bytes(out, out + length), cert);
    }
    // The buffer is released with std::free, so DecodePem must hand out memory from the C
    // allocator.
    std::free(out);
  }
}

TEST_F(RegistryEntryTest, EncodesPemWithRoomForEveryLength) {
  // Lengths 1 to 5 cover every remainder modulo 3, and so every Base64 padding case. 1000 gives a
  // long body.
  for (int n : {1, 2, 3, 4, 5, 1000}) {
    SCOPED_TRACE(n);
    Bytes data(static_cast<size_t>(n));
    // The bytes are i*37+11 cut to 8 bits; for example i = 7 gives 270, stored as 14.
    for (int i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 11);
    char* pem = nullptr;
    ASSERT_EQ(disk.EncodePem(2, data.data(), n, &pem), 0);
    // PemBody demands one line with the private-key armour, so type 2 encodes under that label
    // with no line breaks.
    EXPECT_EQ(PemBody(pem, "RSA PRIVATE KEY"), data);
    std::free(pem);
  }
  char* pem = nullptr;
  // Empty input and an unknown type 4 are both refused.
  EXPECT_EQ(disk.EncodePem(2, nullptr, 0, &pem), -1);
  EXPECT_EQ(disk.EncodePem(4, reinterpret_cast<const unsigned char*>("x"), 1, &pem), -1);
}
