// The KICA secure-key medium over the secure-key stand-in, reached through
// the storage manager by its code; the key's data file is read back by
// Python (PBKDF2 and AES-GCM of its own libraries) and the parts by openssl.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CKicaSecureKeyStorage.h"
#include "CStorageManager.h"
#include "DiskTestSupport.h"
#include "SoftToken.h"

namespace {

using disktest::Bytes;
using disktest::FixtureBytes;

constexpr const char* kPin = "kica-2468";

// Prints "<kind> <certificate hex> <key hex>" for each pair the file holds,
// after checking the PIN against the file's check value.
constexpr const char* kReader = R"PY(
import hashlib, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
lines = open(sys.argv[2]).read().split('\n')
assert lines[0] == 'KICA-SECUREKEY 1'
fields, parts = {}, {}
for line in lines[1:]:
    if not line:
        continue
    w = line.split(' ')
    if w[0] == 'part':
        parts[w[1]] = [bytes.fromhex(x) for x in w[2:]]
    else:
        fields[w[0]] = bytes.fromhex(w[1])
d = hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode(), fields['salt'], 10000, 64)
assert d[:32] == fields['check'], 'PIN does not open the key'
assert sys.argv[1].encode() not in open(sys.argv[2], 'rb').read()
for kind in sorted(parts):
    iv, tag, cert, sealed = parts[kind]
    key = AESGCM(d[32:]).decrypt(iv, sealed + tag, kind.encode())
    print(kind, cert.hex(), key.hex())
)PY";

std::string Hex(const Bytes& b) { return testing_support::ToHex(b); }

class KicaStorageTest : public disktest::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    testing_support::SoftToken::MapLibraryDrives();
    disktest::SetMediumLibrary("SECURE_KEY_KICA", "B:\\libsecurekey_kica.so");
    testing_support::WriteFile(root_ + "/kica_reader.py", kReader, std::strlen(kReader));
  }
  std::string DataFile() const { return root_ + "/securekey_kica/securekey.dat"; }
  // The file as Python opens it with `pin`.
  std::string PythonView(const std::string& pin) {
    const testing_support::CommandResult r =
        testing_support::RunCommand(testing_support::OraclePython() + " " + root_ + "/kica_reader.py '" + pin + "' " + DataFile());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return r.output;
  }
  static std::string Line(int kind, const std::string& user, const char* cert, const char* key) {
    return std::to_string(kind) + " " + Hex(FixtureBytes("users/" + user + "/" + cert)) + " " +
           Hex(FixtureBytes("users/" + user + "/" + key)) + "\n";
  }
  CertKeyBlob Blob(const std::string& user, bool withKm) { return user_.Load(user, withKm); }
  // Gives the key a pair through the medium, with the PIN it then keeps.
  void PutUser(const std::string& user, bool withKm) {
    CStorageManager manager;
    ASSERT_EQ(manager.Create(&provider, kStorageKicaSecureKey, 0, kPin), 0);
    const CertKeyBlob blob = Blob(user, withKm);
    ASSERT_EQ(manager.GetStorage()->SaveCertKey(&blob), 0);
  }
  disktest::UserParts user_;
};

TEST_F(KicaStorageTest, SavesListsReadsAndDeletes) {
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageKicaSecureKey, 0, kPin), 0);
  auto* key = dynamic_cast<CKicaSecureKeyStorage*>(manager.GetStorage());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->IsMediumPresent(), 1);
  // An empty key lists nothing, without an error.
  EXPECT_EQ(manager.LoadCertList("", "", ""), 0);

  const CertKeyBlob blob = Blob("yuser", true);
  ASSERT_EQ(key->SaveCertKey(&blob), 0);
  EXPECT_EQ(PythonView(kPin), Line(0, "yuser", "signCert.der", "signPri.key") +
                                  Line(1, "yuser", "kmCert.der", "kmPri.key"));

  ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
  const CCertItem* entry = manager.GetItem(0);
  EXPECT_STREQ(entry->storageType, "SECURE_KEY_KICA");
  EXPECT_EQ(entry->certText, disktest::ToBase64(user_.signCert));
  // Both certificate locations name the signing holder, both key
  // locations the key-management holder (the entry's DN by then).
  EXPECT_FALSE(entry->certLocation[0].empty());
  EXPECT_EQ(entry->certLocation[1], entry->certLocation[0]);
  EXPECT_EQ(entry->keyLocation[0], entry->subjectDN);
  EXPECT_EQ(entry->keyLocation[1], entry->subjectDN);

  CertKeyText text;
  ASSERT_EQ(key->ReadCertKeyText(0, &text), 0);
  EXPECT_EQ(std::string(text.Get(CertKeyText::kSignKey)), disktest::ToBase64(user_.signKey));
  EXPECT_EQ(std::string(text.Get(CertKeyText::kKmCert)), disktest::ToBase64(user_.kmCert));

  CertKeyBlob read;
  ASSERT_EQ(key->ReadCertKey(0, &read), 0);
  disktest::ExpectUserFiles(read, "yuser");
  // The certificate handed out is one openssl reads.
  EXPECT_EQ(disktest::Openssl("x509 -inform DER -noout -subject",
                              std::string(read.signCert, read.signCert + read.signCertLength)),
            disktest::Openssl("x509 -noout -subject -inform DER -in " + disktest::Fixture("users/yuser/signCert.der")));
  key->ReleaseBlob(&read);

  // A signing pair alone leaves no stale key-management pair beside it.
  const CertKeyBlob second = Blob("kuser", false);
  ASSERT_EQ(key->SaveCertKey(&second), 0);
  EXPECT_EQ(PythonView(kPin), Line(0, "kuser", "signCert.der", "signPri.key"));
  ASSERT_EQ(key->ReadCertKey(0, &read), 0);
  EXPECT_EQ(read.kmKey, nullptr);
  key->ReleaseBlob(&read);

  ASSERT_EQ(key->DeleteCertKey(0), 0);
  EXPECT_EQ(PythonView(kPin), "");
  manager.GetStorage()->ClearList();
  EXPECT_EQ(manager.LoadCertList("", "", ""), 0);
  EXPECT_EQ(key->ReadCertKey(0, &read), -1);
}

TEST_F(KicaStorageTest, PinPromptedRefusedAndAskedAgain) {
  PutUser("kuser", false);
  disktest::ExpectPinAskedAgainAfterRefusal(&provider, kStorageKicaSecureKey, kPin, "1111");
  // A refused or cancelled PIN touched nothing; the library says why.
  EXPECT_EQ(PythonView(kPin), Line(0, "kuser", "signCert.der", "signPri.key"));
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageKicaSecureKey, 0, "1111"), 0);
  EXPECT_EQ(manager.GetStorage()->DeleteCertKey(0), -1);
  const char* message = nullptr;
  EXPECT_EQ(manager.GetStorage()->GetMediumErrorText(&message), 0);
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message, "the PIN is wrong");
  std::free(const_cast<char*>(message));
  EXPECT_EQ(PythonView(kPin), Line(0, "kuser", "signCert.der", "signPri.key"));
}

TEST_F(KicaStorageTest, PasswordChangeReprotectsBothKeys) {
  PutUser("yuser", true);
  const std::string before = PythonView(kPin);
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageKicaSecureKey, 0, kPin), 0);
  CKeyStorage* key = manager.GetStorage();
  const std::string old = disktest::Password();
  EXPECT_EQ(key->ChangeKeyPassword(0, "wrong", "wrong"), -1);
  EXPECT_EQ(key->ChangeKeyPassword(0, old.c_str(), old.c_str()), 0);
  EXPECT_EQ(key->ChangeKeyPassword(0, "wrong", "new-pass1"), -1);
  EXPECT_EQ(PythonView(kPin), before);
  ASSERT_EQ(key->ChangeKeyPassword(0, old.c_str(), "new-pass1"), 0);

  // Python's view of the key, one key file per kind, opened by openssl.
  const std::string view = PythonView(kPin);
  const struct {
    int kind;
    const char* plain;
  } keys[] = {{0, "plain/yuser_sign.key.pem"}, {1, "plain/yuser_km.key.pem"}};
  size_t at = 0;
  for (const auto& k : keys) {
    SCOPED_TRACE(k.kind);
    const size_t end = view.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = view.substr(at, end - at);
    at = end + 1;
    ASSERT_EQ(line.substr(0, 2), std::to_string(k.kind) + " ");
    const std::string keyHex = line.substr(line.rfind(' ') + 1);
    const Bytes bytes = testing_support::FromHex(keyHex);
    const std::string file = root_ + "/changed_" + std::to_string(k.kind) + ".key";
    testing_support::WriteFile(file, bytes.data(), bytes.size());
    EXPECT_EQ(disktest::PublicKeyOf(file, "new-pass1"), disktest::Openssl("pkey -pubout -in " + disktest::Fixture(k.plain)));
  }
}

TEST_F(KicaStorageTest, DamagedKeyFailsAndIsLeftAsItWas) {
  const std::string damaged = "KICA-SECUREKEY 1\nsalt 00\n";
  std::filesystem::create_directories(root_ + "/securekey_kica");
  testing_support::WriteFile(DataFile(), damaged.data(), damaged.size());
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageKicaSecureKey, 0, kPin), 0);
  EXPECT_EQ(manager.LoadCertList("", "", ""), -1);
  const CertKeyBlob blob = Blob("kuser", false);
  EXPECT_EQ(manager.GetStorage()->SaveCertKey(&blob), -1);
  EXPECT_EQ(manager.GetStorage()->DeleteCertKey(0), -1);
  EXPECT_EQ(disktest::HostText(DataFile()), damaged);
}

}  // namespace

TEST_F(KicaStorageTest, ASaveThatFailsPartWayPutsTheEarlierPairsBack) {
  PutUser("yuser", true);
  const std::string before = PythonView(kPin);
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageKicaSecureKey, 0, kPin), 0);
  // The signing pair fits; a key-management key larger than the key takes
  // fails the second write, after the first has replaced the old pair.
  CertKeyBlob blob = Blob("kuser", false);
  const Bytes huge(KICA_PART_MAX + 1, 0x30);
  const Bytes kmCert = FixtureBytes("users/yuser/kmCert.der");
  blob.kmKey = huge.data();
  blob.kmKeyLength = static_cast<uint32_t>(huge.size());
  blob.kmCert = kmCert.data();
  blob.kmCertLength = static_cast<uint32_t>(kmCert.size());
  EXPECT_EQ(manager.GetStorage()->SaveCertKey(&blob), -1);
  EXPECT_EQ(PythonView(kPin), before);
}
