// The smart-card store over the card reader stand-in: loading the reader
// library, the card's files after a save, the identity random number's
// round trip (checked by opening the keys with pycryptodome), reading,
// deleting and re-protecting, and the card's refusals.
#include "CSmartCardStore.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CCertStore.h"
#include "CertpickTestSupport.h"
#include "Cp949.h"
#include "Registry.h"
#include "SKCommIC.h"

namespace {

namespace fs = std::filesystem;
using certpick_test::CoreService;
using certpick_test::Fixture;
using certpick_test::IdOf;
using certpick_test::TestMachine;
using certpick_test::TokenFixture;
using testing_support::Bytes;
using testing_support::ShellQuote;

constexpr char kPin[] = "card-pin";

// An empty blob gives empty Bytes without reading its data pointer; otherwise exactly length bytes
// are copied from data.
Bytes BytesOf(const CByteBlob& b) { return b.empty() ? Bytes() : Bytes(b.data, b.data + b.length); }
// Assign is expected to return 1. Being an ASSERT inside a helper, a failure ends only Fill, and
// the test goes on with the blob as Assign left it.
void Fill(CByteBlob& blob, const Bytes& bytes) { ASSERT_EQ(blob.Assign(static_cast<int32_t>(bytes.size()), bytes.data()), 1); }

// The unencrypted PKCS#8 structure of a PBES2 key, opened by pycryptodome.
Bytes OpenPbes2(const Bytes& key, const std::string& password) {
  // The key goes to a scratch file so the Python one-liner can read it by path, while the password
  // travels as a shell-quoted argument.
  const std::string path = testing_support::ScratchDir("oracle") + "/key.der";
  testing_support::WriteFile(path, key.data(), key.size());
  // PBES2.decrypt's plaintext is written raw to stdout, and that captured output becomes the
  // result.
  const auto r = testing_support::RunCommand(
      testing_support::OraclePython() + " -c 'import sys; from Cryptodome.IO._PBES import PBES2; "
      "sys.stdout.buffer.write(PBES2.decrypt(open(sys.argv[1], \"rb\").read(), sys.argv[2].encode()))' " +
      ShellQuote(path) + " " + ShellQuote(password));
  // A failed decryption is recorded here, but whatever output came back is still returned, so the
  // caller's comparison or emptiness check fails as well.
  EXPECT_EQ(r.exit_code, 0);
  return Bytes(r.output.begin(), r.output.end());
}

// Members are built in declaration order: the test machine, then the core service, then the store.
// Card files live under machine_.root/smartcard/<map>/<name>.
class SmartCard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store_.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
    // The card is formatted with kPin before the store is handed that PIN, so the PIN the store
    // holds matches the card.
    ASSERT_EQ(scard_FormatCard(kPin, 3), 0);
    // Parameter 2 carries the PIN. A store never given one refuses to enumerate, as the fresh
    // store in the listing test shows.
    ASSERT_EQ(store_.SetParam(2, kPin), 0);
  }
  std::string CardFile(const std::string& map, const std::string& name) {
    return machine_.root + "/smartcard/" + map + "/" + name;
  }
  // A missing file reads as empty, so "never written" and "deleted" are both checked with empty().
  Bytes Card(const std::string& map, const std::string& name) {
    return fs::exists(CardFile(map, name)) ? testing_support::ReadFile(CardFile(map, name)) : Bytes();
  }
  // The map folder is created first. An empty Bytes still makes a file, just an empty one, which
  // Card also reads as empty.
  void PutCard(const std::string& map, const std::string& name, const Bytes& bytes) {
    fs::create_directories(machine_.root + "/smartcard/" + map);
    testing_support::WriteFile(CardFile(map, name), bytes.data(), bytes.size());
  }
  // The signing pair with the key that carries R, and a key-management pair.
  CCertKeySet RSet(bool with_km) {
    CCertKeySet set;
    Fill(set.signCert, testing_support::ReadFile(Fixture("plain/hong.der")));
    // Only the signing key comes from the token fixtures that carry R; the key-management key is
    // an ordinary PBES2 key.
    Fill(set.signKey, testing_support::ReadFile(TokenFixture("rkey/pbes2.der")));
    if (with_km) {
      Fill(set.kmCert, testing_support::ReadFile(Fixture("plain/hong_km.der")));
      Fill(set.kmKey, testing_support::ReadFile(Fixture("keys/user.pbes2.der")));
    }
    return set;
  }

  TestMachine machine_{"card"};
  CoreService core_;
  CSmartCardStore store_;
};

TEST_F(SmartCard, TheIdentityRandomNumberRoundTrips) {
  const std::string password = certpick_test::Password();
  CCertKeySet set = RSet(true);
  // The save gets the password so it can open the signing key and split R out before writing.
  ASSERT_EQ(store_.SaveCertAndKey(set, nullptr, password.c_str()), 0);

  // On the card: the key without R, R beside it, the display text.
  const Bytes plain = testing_support::ReadFile(TokenFixture("rkey/plain.der"));
  const Bytes stored = Card("map00", "signkey");
  // The stored key must open under the same password, and asn1parse must not find the OID in it:
  // the attribute that held R is gone from the card's copy.
  const Bytes stored_plain = OpenPbes2(stored, password);
  EXPECT_EQ(testing_support::RunCommand("openssl asn1parse -inform DER", std::string(stored_plain.begin(), stored_plain.end()))
                .output.find("1.2.410.200004.10.1.1.3"),
            std::string::npos);
  const Bytes r_hex = testing_support::ReadFile(TokenFixture("rkey/r.hex"));
  // R itself sits in emp01 as raw bytes, equal to the fixture's hex text decoded.
  EXPECT_EQ(Card("map00", "emp01"), testing_support::FromHex(std::string(r_hex.begin(), r_hex.end())));
  // The display text is stored in CP949, not UTF-8.
  const std::string dn = cp949::FromUtf8("cn=홍길동()0001 (yessign)");
  EXPECT_EQ(Card("map00", "dn"), Bytes(dn.begin(), dn.end()));
  EXPECT_EQ(Card("map00", "signcert"), BytesOf(set.signCert));
  // The key-management key goes whole: the card has no place for its R.
  EXPECT_EQ(Card("map01", "kmkey"), BytesOf(set.kmKey));
  EXPECT_EQ(Card("map01", "kmcert"), BytesOf(set.kmCert));

  // Reading joins them again: the key the fixture wrapped, byte for byte.
  CCertKeySet back;
  // Reading needs the password to open the stored key and put R back. With the wrong password the
  // read returns -1.
  ASSERT_EQ(store_.ReadCertAndKey(nullptr, &back, password.c_str()), 0);
  EXPECT_EQ(OpenPbes2(BytesOf(back.signKey), password), plain);
  EXPECT_EQ(BytesOf(back.signCert), BytesOf(set.signCert));
  EXPECT_EQ(BytesOf(back.kmKey), BytesOf(set.kmKey));
  EXPECT_EQ(BytesOf(back.kmCert), BytesOf(set.kmCert));
  CCertKeySet wrong;
  EXPECT_EQ(store_.ReadCertAndKey(nullptr, &wrong, "wrong password"), -1);

  // Listing shows the certificate with the key as the card keeps it.
  ASSERT_EQ(store_.Enumerate(-1), 0);
  ASSERT_EQ(store_.contexts().size(), 1u);
  EXPECT_EQ(IdOf(store_.contexts().front()), "hong");
  // Enumerate hands out the key as stored on the card, without R, unlike ReadCertAndKey.
  EXPECT_EQ(BytesOf(*store_.contexts().front().privateKey), stored);
}

TEST_F(SmartCard, TheSaveMatrix) {
  const std::string password = certpick_test::Password();
  // These three bytes are planted in map01 before each case. A refused save must leave them, and a
  // successful one must replace them.
  const Bytes old_km = {1, 2, 3};
  const std::string hong = Fixture("plain/hong.der"), r_key = TokenFixture("rkey/pbes2.der");
  struct Case {
    const char* name;
    bool with_km;
    std::string sign_key;
    std::string sign_cert;
    bool with_password;
    int expected;
    bool r_split;            // the stored key differs from the given one and emp01 is set
  } cases[] = {
      {"a key without R goes as it is", true, TokenFixture("pairs/alice_sign.key"), hong, true, 0, false},
      {"without a key-management pair, map01 is emptied", false, r_key, hong, true, 0, true},
      {"a certificate over 2,048 bytes is refused, never cut", true, r_key, TokenFixture("big.der"), true, -1, false},
      {"no password", true, r_key, hong, false, -1, false},
      {"no certificate the core can read", true, r_key, Fixture("password"), true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reformats the card so map00 starts empty and earlier cases leave nothing behind.
    ASSERT_EQ(scard_FormatCard(kPin, 3), 0);
    PutCard("map01", "kmkey", old_km);
    PutCard("map01", "kmcert", old_km);
    CCertKeySet set;
    Fill(set.signCert, testing_support::ReadFile(c.sign_cert));
    Fill(set.signKey, testing_support::ReadFile(c.sign_key));
    if (c.with_km) {
      Fill(set.kmCert, testing_support::ReadFile(Fixture("plain/hong_km.der")));
      Fill(set.kmKey, testing_support::ReadFile(Fixture("keys/user.pbes2.der")));
    }
    EXPECT_EQ(store_.SaveCertAndKey(set, nullptr, c.with_password ? password.c_str() : nullptr), c.expected);
    // On refusal no signing certificate reaches the card and the old key-management files are
    // untouched.
    if (c.expected != 0) {
      EXPECT_TRUE(Card("map00", "signcert").empty()) << "nothing written";
      EXPECT_EQ(Card("map01", "kmkey"), old_km);
      continue;
    }
    // r_split is true only for the R-carrying key: its stored form differs from the given bytes
    // and emp01 is filled. Alice's key goes through unchanged with no emp01.
    EXPECT_EQ(Card("map00", "signkey") != BytesOf(set.signKey), c.r_split);
    EXPECT_EQ(!Card("map00", "emp01").empty(), c.r_split);
    // In the case without a key-management pair, set.kmKey is empty, so this checks that map01 was
    // emptied.
    EXPECT_EQ(Card("map01", "kmkey"), BytesOf(set.kmKey));
    EXPECT_EQ(Card("map01", "kmcert"), BytesOf(set.kmCert));
  }
}

TEST_F(SmartCard, ListingFailsRatherThanShowingAnEmptyCard) {
  struct Case {
    const char* name;
    const char* pin;
    Bytes sign_key;
    Bytes sign_cert;
    Bytes km_cert;
    int expected;
    size_t listed;
  };
  const Bytes cert = testing_support::ReadFile(Fixture("plain/hong.der"));
  const Bytes key = testing_support::ReadFile(Fixture("keys/user.seed.der"));
  const Case cases[] = {
      {"a signing pair", kPin, key, cert, {}, 0, 1},
      {"only a key-management pair: an empty card", kPin, {}, {}, cert, 0, 0},
      {"a certificate without its key", kPin, {}, cert, {}, -1, 0},
      {"a certificate the core cannot read", kPin, key, {0x30, 0x00}, {}, -1, 0},
      {"a file longer than the card's buffers", kPin, key, Bytes(2049, 0x30), {}, -1, 0},
      {"a wrong PIN", "0000", key, cert, {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(scard_FormatCard(kPin, 3), 0);
    // Empty Bytes give empty files. That is how the cases model "no key" or "no certificate" on a
    // formatted card.
    PutCard("map00", "signkey", c.sign_key);
    PutCard("map00", "signcert", c.sign_cert);
    PutCard("map01", "kmcert", c.km_cert);
    // The PIN is set per case, so only the "0000" case presents a PIN the card was not formatted
    // with.
    ASSERT_EQ(store_.SetParam(2, c.pin), 0);
    EXPECT_EQ(store_.Enumerate(-1), c.expected);
    // The count is checked on failure too: a failed listing leaves no contexts rather than a
    // partial list.
    EXPECT_EQ(store_.contexts().size(), c.listed);
  }
  // Without a PIN nothing touches the card.
  CSmartCardStore fresh;
  ASSERT_EQ(fresh.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
  // Enumerate fails before the card sees any PIN, because this store was never given one.
  EXPECT_EQ(fresh.Enumerate(-1), -1);
  EXPECT_EQ(scard_Verify_Pin(kPin), 0) << "no retry was spent";
}

TEST_F(SmartCard, ChangingThePasswordAndDeleting) {
  const std::string password = certpick_test::Password();
  CCertKeySet set = RSet(true);
  ASSERT_EQ(store_.SaveCertAndKey(set, nullptr, password.c_str()), 0);
  // km_before is kept so the original key-management key can be put back after the mixed-password
  // case.
  const Bytes sign_before = Card("map00", "signkey"), km_before = Card("map01", "kmkey");

  // A wrong old password is reported as QX_ERR_WRONG_PASSWORD, not as -1.
  EXPECT_EQ(store_.ChangeKeyPassword(nullptr, "wrong", "new password", nullptr), QX_ERR_WRONG_PASSWORD);
  // A key-management key under another password: neither key is written.
  CCertKeySet mixed = RSet(true);
  ASSERT_EQ(store_.SaveCertAndKey(mixed, nullptr, password.c_str()), 0);
  // openssl re-wraps the same key-management key under the password "other", with AES-256-CBC as
  // the PBES2 cipher.
  const auto other = testing_support::RunCommand(
      "openssl pkcs8 -topk8 -inform DER -in " + ShellQuote(Fixture("keys/user.pbes2.der")) + " -passin pass:" +
      ShellQuote(password) + " -v2 aes-256-cbc -passout pass:other -outform DER");
  ASSERT_EQ(other.exit_code, 0);
  PutCard("map01", "kmkey", Bytes(other.output.begin(), other.output.end()));
  const Bytes sign_now = Card("map00", "signkey");
  EXPECT_EQ(store_.ChangeKeyPassword(nullptr, password.c_str(), "new password", nullptr), QX_ERR_WRONG_PASSWORD);
  // The signing key opened fine, yet it is not rewritten: the change happens for both keys or for
  // neither.
  EXPECT_EQ(Card("map00", "signkey"), sign_now);
  PutCard("map01", "kmkey", km_before);

  // With both keys under the same password again, the change succeeds and rewrites both.
  ASSERT_EQ(store_.ChangeKeyPassword(nullptr, password.c_str(), "new password", nullptr), 0);
  EXPECT_FALSE(OpenPbes2(Card("map00", "signkey"), "new password").empty());
  // openssl decrypting the key-management key with the new password, exit code 0, is the check
  // that it was re-protected.
  const auto km = testing_support::RunCommand("openssl pkcs8 -inform DER -passin 'pass:new password' -outform DER",
                                              [&] {
                                                const Bytes b = Card("map01", "kmkey");
                                                return std::string(b.begin(), b.end());
                                              }());
  EXPECT_EQ(km.exit_code, 0);
  // R still joins, under the new password.
  CCertKeySet back;
  ASSERT_EQ(store_.ReadCertAndKey(nullptr, &back, "new password"), 0);
  EXPECT_EQ(OpenPbes2(BytesOf(back.signKey), "new password"), testing_support::ReadFile(TokenFixture("rkey/plain.der")));

  ASSERT_EQ(store_.Enumerate(-1), 0);
  ASSERT_EQ(store_.contexts().size(), 1u);
  // contexts() is const, hence the cast. Deleting drops the context and empties all six card files
  // checked below.
  ASSERT_EQ(store_.DeleteCert(&const_cast<CCertContext&>(store_.contexts().front()), nullptr), 0);
  EXPECT_TRUE(store_.contexts().empty());
  for (const char* f : {"signkey", "signcert", "dn", "emp01"}) EXPECT_TRUE(Card("map00", f).empty()) << f;
  for (const char* f : {"kmkey", "kmcert"}) EXPECT_TRUE(Card("map01", f).empty()) << f;
}

TEST_F(SmartCard, TheLibraryAndThePin) {
  EXPECT_EQ(store_.IsAvailable(), 1);
  // Without the smartcard folder the reader has no card, so IsAvailable reports 0 while the
  // library stays loaded.
  fs::remove_all(machine_.root + "/smartcard");
  EXPECT_EQ(store_.IsAvailable(), 0) << "no card in the reader";
  // Reset unloads the library and forgets the PIN.
  store_.Reset();
  EXPECT_FALSE(store_.loaded());
  ASSERT_EQ(scard_FormatCard(kPin, 3), 0);
  ASSERT_EQ(store_.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
  // After Reset the PIN is gone, so listing is refused even though Init succeeded.
  EXPECT_EQ(store_.Enumerate(-1), -1);
  // Parameter 1 does not take the PIN, and parameter 2 refuses a null one.
  EXPECT_EQ(store_.SetParam(1, kPin), -1);
  EXPECT_EQ(store_.SetParam(2, nullptr), -1);

  // The library is taken from the picker's folder or its install folder,
  // never through the search order, and only with every function it needs.
  const std::string empty_folder = testing_support::ScratchDir("picker");
  const std::string install = machine_.Host("C:\\Program Files\\NVL\\Lib\\ROVad3");
  // ProgramFilesDir is set so the store can turn "C:\\Program Files" into the install folder that
  // Host maps.
  ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"));
  ASSERT_TRUE(winpath::registry::SetString(winpath::Hive::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                           "ProgramFilesDir", "C:\\Program Files"));
  struct Case {
    const char* name;
    std::string place_in;    // host folder that gets a library, or empty
    std::string library;     // which file goes there
    int expected;
  } cases[] = {
      {"nowhere", "", "", -1},
      {"a library without the card functions", empty_folder, testing_support::BinDir() + "/libcertpick_fake_core.so", -1},
      {"the install folder", install, testing_support::BinDir() + "/libSKCommIC.so", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the current machine, with the picker's folder pointed at the scratch
    // folder.
    winpath::Machine m = winpath::CurrentMachine();
    m.module_folder = empty_folder;
    winpath::ScopedMachine scoped(m);
    // A library copied into the picker's folder by an earlier case is removed, so only this case's
    // placement counts.
    fs::remove(empty_folder + "/libSKCommIC.so");
    if (!c.place_in.empty()) {
      fs::create_directories(c.place_in);
      fs::copy_file(c.library, c.place_in + "/libSKCommIC.so", fs::copy_options::overwrite_existing);
    }
    CCertStore holder;
    // CCertStore::Open for the smart-card medium returns the store's loading result. A library
    // missing any card function fails like a missing one.
    EXPECT_EQ(holder.Open(media::kSmartCard, core_.get(), ca_mask::kAllFolders, nullptr), c.expected);
    EXPECT_EQ(static_cast<CSmartCardStore*>(holder.store())->loaded(), c.expected == 0);
  }
  // Init refuses a null core with -1.
  EXPECT_EQ(store_.Init(nullptr, 0, nullptr), -1);
}

}  // namespace
