/*
 * Tests CKestrelProvider, which works on a certificate store through a bound library, against
 * openssl as the reference. SetUp points the profile at a fresh drive, imports two PFX files
 * openssl built from fixture key pairs, and finds by serial number which store index holds the
 * signing certificate. The tests then check the library binding, filling entries from the store,
 * signing, verifying, enveloping and opening in both directions with openssl, export and deletion,
 * a long CRL text, listing through the storage manager with filters, and that an entry is refused
 * once its index names another certificate. Operations read their content from the input buffer
 * that SetInput fills.
 */
#include "CKestrelProvider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CMsCapiStorage.h"
#include "CStorageManager.h"
#include "Cp949.h"
#include "ProviderTestSupport.h"
#include "WinPath.h"

using namespace providertest;

namespace {

// A "MY" store of this test's own: its AppData lies in a fresh profile
// folder, filled through the library from PFX files openssl made.
class KestrelProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current machine is kept and drive P is added on top, so only the profile, and with it
    // the store's AppData, is new.
    winpath::Machine m = winpath::CurrentMachine();
    const std::string profile = testing_support::ScratchDir("profile");
    m.drives.push_back(winpath::Drive{'P', winpath::DriveType::kFixed, profile, ""});
    m.profile_dir = "P:\\user";
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    ASSERT_EQ(provider.Load(), 0);
    // The provider reads its content from this buffer, so SetInput must come before Sign, Envelop
    // or Develop calls.
    provider.input = &input;
    // Index 0: the key-management pair, index 1: the signing pair (the
    // store numbers certificates by their file names, the thumbprints).
    for (const char* who : {"npki_sign", "npki_km"}) {
      // WriteScratch makes the path; openssl then writes the PFX into it.
      const std::string pfx = WriteScratch(std::string(who) + ".pfx", "");
      Openssl(std::string("pkcs12 -export -in ") + Fixture(std::string("plain/") + who + ".pem") + " -inkey " +
              Fixture(std::string("plain/") + who + ".key.pem") + " -passout pass:storepass -out " + pfx);
      // The library takes a machine path, not the host path openssl used.
      ASSERT_EQ(provider.ImportStorePfx(testing_support::MachinePath(pfx).c_str(), "storepass", "MY", 0), 0);
    }
    for (int i = 0; i < 2; ++i) {
      CertFullInfo info;
      // The store name buffer holds the two characters of "MY".
      DataBuffer store("MY", 2);
      ASSERT_EQ(provider.GetCertInfo(i, &store, &info), 0);
      const std::string pem = Openssl("x509 -in " + Fixture("plain/npki_sign.pem") + " -noout -serial");
      // openssl prints "serial=<hex>\n"; the index whose serial matches the signing fixture is
      // taken as sign_index.
      if ("serial=" + std::string(info.serialNumber) + "\n" == pem) sign_index = i;
    }
    ASSERT_GE(sign_index, 0);
    // Only two certificates are in the store, so the key-management one is the other index:
    // sign_index 1 gives km_index 0.
    km_index = 1 - sign_index;
  }

  void SetInput(const std::string& bytes) { ASSERT_TRUE(input.Assign(bytes.data(), bytes.size())); }
  static std::string Text(const DataBuffer& b) { return std::string(b.text(), b.length()); }
  // Builds an entry naming store "MY" and the index as decimal text, filled from the store as a
  // listing would.
  CCertItem Entry(int index) {
    CCertItem e;
    e.certLocation[0] = "MY";
    e.keyLocation[0] = std::to_string(index);
    // As a listing fills it: the issuer and serial name the certificate.
    e.SetFromCert(&provider, 0, "listed");
    return e;
  }

  std::unique_ptr<winpath::ScopedMachine> machine_;
  CKestrelProvider provider;
  DataBuffer input;
  int sign_index = -1, km_index = -1;
};

}  // namespace

TEST_F(KestrelProviderTest, BindsTheStoreLibrary) {
  EXPECT_EQ(provider.GetType(), 2);
  int total = 0;
// Each function the macro names adds one to total and must be bound, so the count checks the list
// holds 17 entries.
#define CHECK_BOUND(name)                           \
  ++total;                                          \
  EXPECT_NE(provider.lib.name, nullptr) << #name;
  KESTREL_PROVIDER_FUNCTIONS(CHECK_BOUND)
#undef CHECK_BOUND
  EXPECT_EQ(total, 17);
  // Operations the store provider leaves to the base.
  DataBuffer out;
  // These operations return -1 even on a loaded provider.
  EXPECT_EQ(provider.Hash(6, &out), -1);
  EXPECT_EQ(provider.Init(nullptr), -1);
  EXPECT_EQ(provider.GetErrorCode(), -1);
  // Never loaded: operations fail and leave the output buffer without data.
  CKestrelProvider unloaded;
  EXPECT_EQ(unloaded.Sign("", 1, 0, &out), -1);
  EXPECT_EQ(unloaded.Develop("", "", &out), -1);
  EXPECT_EQ(out.data(), nullptr);
}

TEST_F(KestrelProviderTest, FillsAnEntryFromTheStore) {
  const std::string der = ReadText(Fixture("plain/npki_sign.der"));
  CCertItem entry = Entry(sign_index);
  // Filling again succeeds; the label passed does not change the result checked here.
  ASSERT_EQ(entry.SetFromCert(&provider, 0, "unused"), 0);
  EXPECT_EQ(entry.filled, 1);
  EXPECT_STREQ(entry.validity, "valid");
  EXPECT_EQ(Openssl("x509 -inform DER -noout -serial", der), "serial=" + std::string(entry.serialNumber) + "\n");
  // The entry's end date is the ISO form without the trailing Z that openssl prints.
  EXPECT_EQ(Openssl("x509 -inform DER -noout -enddate -dateopt iso_8601", der),
            "notAfter=" + std::string(entry.validTo) + "Z\n");
  // RFC2253 with -esc_msb keeps non-ASCII bytes unescaped, so the first RDN compares with the
  // entry's CP949 name converted to UTF-8.
  const std::string subject = Openssl("x509 -inform DER -noout -subject -nameopt RFC2253,-esc_msb", der);
  std::string name;
  ASSERT_EQ(GetNameFromDN(entry.subjectDN, name), 0);
  EXPECT_EQ(subject.substr(0, subject.find(',')), "subject=CN=" + cp949::ToUtf8(name));
  // An index the store lacks, or one that is not a number, fills nothing.
  for (const char* index : {"7", "-1", "x", ""}) {
    SCOPED_TRACE(index);
    CCertItem missing;
    missing.certLocation[0] = "MY";
    missing.keyLocation[0] = index;
    EXPECT_EQ(missing.SetFromCert(&provider, 0, "unused"), -1);
    EXPECT_EQ(missing.filled, 0);
  }
}

TEST_F(KestrelProviderTest, SignsWithTheEntrysCertificateAsOpensslVerifies) {
  SetInput("signed in the store");
  CCertItem entry = Entry(sign_index);
  DataBuffer out;
  ASSERT_EQ(provider.SignWithEntry(&entry, 1, 0, &out), 0);
  // The signature comes back as Base64 text; it is decoded to DER before openssl reads it.
  const std::string p7 = WriteScratch("store.p7", FromBase64(Text(out)));
  const std::string signer = testing_support::ScratchDir("signer") + "/signer.pem";
  // openssl checks the chain up to the fixture root and writes the signer's certificate, which
  // must be the signing fixture's.
  EXPECT_EQ(Openssl("cms -verify -inform DER -in " + p7 + " -CAfile " + Fixture("ca/root.pem") +
                    " -purpose any -signer " + signer),
            "signed in the store");
  EXPECT_EQ(Openssl("x509 -in " + signer + " -outform DER"), ReadText(Fixture("plain/npki_sign.der")));
  // Detached (a == 0): the content stays out of the message.
  DataBuffer detached;
  // The content is the input buffer set above, not the string argument, which is why it is
  // verified against "signed in the store".
  ASSERT_EQ(provider.Sign("ignored", 0, 0, &detached), 0);
  const std::string d7 = WriteScratch("detached.p7", FromBase64(Text(detached)));
  const std::string content = WriteScratch("content", "signed in the store");
  // -noverify skips the chain; the check is openssl's exit code inside Openssl.
  Openssl("cms -verify -inform DER -in " + d7 + " -content " + content + " -noverify -out /dev/null");
  // Index 9 is not in the store.
  CCertItem missing = Entry(9);
  EXPECT_EQ(provider.SignWithEntry(&missing, 1, 0, &out), -1);
}

TEST_F(KestrelProviderTest, VerifiesWhatOpensslSignedEvenWhenEmpty) {
  const std::string content = WriteScratch("content", "from openssl");
  const std::string signed_der = Openssl("cms -sign -binary -nodetach -outform DER -in " + content + " -signer " +
                                         Fixture("plain/npki_sign.pem") + " -inkey " +
                                         Fixture("plain/npki_sign.key.pem"));
  // The signature goes in as raw DER; the recovered content comes back Base64-encoded.
  DataBuffer sig(signed_der.data(), signed_der.size());
  DataBuffer out;
  ASSERT_EQ(provider.Verify("", 1, &sig, &out), 0);
  EXPECT_EQ(FromBase64(Text(out)), "from openssl");
  // An empty content still gives a terminated buffer of length 0.
  const std::string empty = WriteScratch("empty", "");
  const std::string empty_der = Openssl("cms -sign -binary -nodetach -outform DER -in " + empty + " -signer " +
                                        Fixture("plain/npki_sign.pem") + " -inkey " +
                                        Fixture("plain/npki_sign.key.pem"));
  DataBuffer empty_sig(empty_der.data(), empty_der.size());
  DataBuffer nothing("old", 3);
  // The stale "old" contents are replaced by a zero-length buffer whose first byte is the
  // terminator.
  ASSERT_EQ(provider.VerifyWithOptions(7, 1, &empty_sig, &nothing), 0);
  ASSERT_NE(nothing.data(), nullptr);
  EXPECT_EQ(nothing.length(), 0u);
  EXPECT_EQ(nothing.data()[0], 0);
  // A signature that does not verify leaves the output alone.
  std::string broken = signed_der;
  // Flipping one bit near the end of the DER makes the signature fail to verify.
  broken[broken.size() - 5] ^= 1;
  DataBuffer bad(broken.data(), broken.size());
  DataBuffer kept("kept", 4);
  EXPECT_EQ(provider.Verify("", 1, &bad, &kept), -1);
  EXPECT_EQ(Text(kept), "kept");
}

TEST_F(KestrelProviderTest, EnvelopsForOpensslAndOpensWhatOpensslEnveloped) {
  SetInput("for the store's certificate");
  CCertItem entry = Entry(km_index);
  DataBuffer out;
  // Enveloped for the key-management certificate, so only its key, here the fixture's, opens it.
  ASSERT_EQ(provider.EnvelopWithEntry(&entry, &out), 0);
  const std::string p7 = WriteScratch("env.p7", FromBase64(Text(out)));
  EXPECT_EQ(Openssl("cms -decrypt -inform DER -in " + p7 + " -recip " + Fixture("plain/npki_km.pem") + " -inkey " +
                    Fixture("plain/npki_km.key.pem")),
            "for the store's certificate");
  const std::string plain = WriteScratch("plain", "opened by the store");
  const std::string enveloped = Openssl("cms -encrypt -binary -aes256 -outform DER -in " + plain + " " +
                                        Fixture("plain/npki_km.pem"));
  // The raw DER of openssl's envelope goes in as input for DevelopWithEntry.
  SetInput(enveloped);
  DataBuffer opened;
  ASSERT_EQ(provider.DevelopWithEntry(&entry, "", &opened), 0);
  EXPECT_EQ(FromBase64(Text(opened)), "opened by the store");
  // Enveloped for a certificate the store holds no key of.
  const std::string foreign = Openssl("cms -encrypt -binary -aes256 -outform DER -in " + plain + " " +
                                      Fixture("plain/gpki_env.pem"));
  SetInput(foreign);
  DataBuffer none;
  // No key in the store matches the recipient, so opening fails and the output gets no data.
  EXPECT_EQ(provider.Develop("", "", &none), -1);
  EXPECT_EQ(none.data(), nullptr);
}

TEST_F(KestrelProviderTest, ExportsAndDeletesStoreCertificates) {
  const std::string pfx = testing_support::ScratchDir("export") + "/out.pfx";
  ASSERT_EQ(provider.ExportStorePfx(km_index, "MY", testing_support::MachinePath(pfx).c_str(), "exportpass", 0), 0);
  // The PFX's own certificate, without keys or CA certificates, is converted to DER and must equal
  // the key-management fixture.
  EXPECT_EQ(Openssl("x509 -outform DER",
                    Openssl("pkcs12 -in " + pfx + " -passin pass:exportpass -nokeys -clcerts")),
            ReadText(Fixture("plain/npki_km.der")));
  // A store name that climbs out of the store folder is refused.
  EXPECT_EQ(provider.ExportStorePfx(km_index, "..\\MY", testing_support::MachinePath(pfx).c_str(), "x", 0), -1);
  // After deleting index 0 only one certificate remains, so index 1 no longer exists.
  ASSERT_EQ(provider.DeleteCertificate(0, "MY", 1), 0);
  CertFullInfo info;
  DataBuffer store("MY", 2);
  EXPECT_EQ(provider.GetCertInfo(0, &store, &info), 0);
  EXPECT_EQ(provider.GetCertInfo(1, &store, &info), -1);
}

TEST_F(KestrelProviderTest, ARecordWhoseLastTextFillsItsField) {
  // The CRL distribution points text lies last in the library's record: a
  // long one fills its field to the record's end.
  const std::string dir = testing_support::ScratchDir("long");
  // The URI runs to more than 700 characters, well past the field's capacity.
  const std::string uri = "http://crl.example/" + std::string(700, 'c') + ".crl";
  Openssl("req -x509 -newkey rsa:2048 -nodes -keyout " + dir + "/k.pem -subj /CN=long -days 30 -outform DER -out " +
          dir + "/c.der -addext crlDistributionPoints=URI:" + uri);
  const std::string der = ReadText(dir + "/c.der");
  // Imported through the bound library directly, with a UTF-16 store name, so the store holds
  // three certificates.
  ASSERT_TRUE(provider.lib.QXMCertImport(u"MY", reinterpret_cast<const unsigned char*>(der.data()),
                                         static_cast<int>(der.size())));
  DataBuffer store("MY", 2);
  bool found = false;
  for (int i = 0; i < 3; ++i) {
    CertFullInfo info;
    ASSERT_EQ(provider.GetCertInfo(i, &store, &info), 0);
    if (std::string(info.subjectDN).find("long") == std::string::npos) continue;
    found = true;
    // The text is cut at 511 characters but still starts with the URI.
    EXPECT_EQ(std::strlen(info.crlDistributionPoints), 511u);
    EXPECT_NE(std::string(info.crlDistributionPoints).find("http://crl.example/ccc"), std::string::npos);
  }
  EXPECT_TRUE(found);
}

TEST_F(KestrelProviderTest, StoreMediumListsWithItsFilter) {
  const std::string pfx = WriteScratch("gpki.pfx", "");
  Openssl("pkcs12 -export -in " + Fixture("plain/gpki_sig.pem") + " -inkey " + Fixture("plain/gpki_sig.key.pem") +
          " -passout pass:storepass -out " + pfx);
  ASSERT_EQ(provider.ImportStorePfx(testing_support::MachinePath(pfx).c_str(), "storepass", "MY", 0), 0);
  // The import adds a third certificate; its index is found by subject, since the store's
  // numbering is not known in advance.
  int gov_index = -1;
  for (int i = 0; i < 3; ++i)
    if (std::string(Entry(i).subjectDN).find("gov user") != std::string::npos) gov_index = i;
  ASSERT_GE(gov_index, 0);
  struct Case {
    const char* filter;
    std::vector<int> indexes;   // the store indexes listed, in order
  };
  std::vector<int> all = {0, 1, 2};
  // The cases expect '$'-separated terms matched regardless of case, a certificate listed when any
  // term matches; "$$" and an unmatched term list nothing.
  const Case cases[] = {
      {"", all},
      {"nothing$GOVERNMENT of", {gov_index}},
      {"TESTca$gov USER", all},
      {"$$", {}},
      {"unknown", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    CStorageManager manager;
    ASSERT_EQ(manager.Create(&provider, kStorageWindowsStore, 0, nullptr), 0);
    ASSERT_EQ(manager.LoadCertList(c.filter, "", ""), static_cast<int>(c.indexes.size()));
    for (size_t i = 0; i < c.indexes.size(); ++i) {
      const CCertItem* e = manager.GetItem(static_cast<int>(i));
      // Entries come in store order, each naming its store index as key location.
      EXPECT_EQ(e->keyLocation[0], std::to_string(c.indexes[i]));
      EXPECT_EQ(e->certLocation[0], "MY");
      EXPECT_STREQ(e->storageType, "MSCAPI");
      // The text is the certificate's DER in Base64, as openssl reads it.
      const std::string der = WriteScratch("cert.der", FromBase64(e->certText));
      EXPECT_EQ(Openssl("x509 -inform DER -in " + der + " -noout -serial"),
                std::string("serial=") + e->serialNumber + "\n");
      CertKeyText text;
      // Read by store index, which for the empty filter also equals the list position; its signing
      // text is the entry's Base64 certificate.
      EXPECT_EQ(manager.ReadCertKeyText(c.indexes[i], &text), 1);
      EXPECT_EQ(std::string(text.Get(CertKeyText::kSignCert)), e->certText);
    }
  }
  CMsCapiStorage medium;
  CertKeyBlob blob;
  // Opening needs a provider.
  EXPECT_EQ(medium.Open(nullptr, 0, nullptr, nullptr), -1);
  ASSERT_EQ(medium.Open(&provider, 0, nullptr, nullptr), 0);
  // This medium writes, reads blobs, deletes and changes passwords on nothing: each returns -1.
  EXPECT_EQ(medium.SaveCertKey(&blob), -1);
  EXPECT_EQ(medium.ReadCertKey(0, &blob), -1);
  EXPECT_EQ(medium.DeleteCertKey(0), -1);
  EXPECT_EQ(medium.ChangeKeyPassword(0, "a", "b"), -1);
  EXPECT_EQ(medium.IsMediumPresent(), 0);
  CertKeyText none;
  // An index out of range reads no text and returns 0.
  EXPECT_EQ(medium.ReadCertKeyText(7, &none), 0);
}

TEST_F(KestrelProviderTest, AnEntryWhoseIndexNowNamesAnotherCertificateIsRefused) {
  CStorageManager manager;
  ASSERT_EQ(manager.Create(&provider, kStorageWindowsStore, 0, nullptr), 0);
  ASSERT_EQ(manager.LoadCertList("", "", ""), 2);
  // Copies taken by store index, which matches list position for an unfiltered listing of the two
  // certificates.
  CCertItem sign = *manager.GetItem(sign_index);
  CCertItem km = *manager.GetItem(km_index);
  SetInput("after the store changed");
  // The certificate listed first leaves the store: the other moves up.
  ASSERT_EQ(provider.DeleteCertificate(0, "MY", 1), 0);
  // Whichever entry had index 1 now names an index that is gone; the one with index 0 now names
  // the remaining certificate, which the entry's issuer and serial no longer match.
  CCertItem& moved = sign_index == 0 ? km : sign;
  CCertItem& gone = sign_index == 0 ? sign : km;
  DataBuffer out;
  EXPECT_EQ(provider.SignWithEntry(&moved, 1, 0, &out), -1) << "its index is gone";
  EXPECT_EQ(provider.EnvelopWithEntry(&moved, &out), -1);
  EXPECT_EQ(provider.SignWithEntry(&gone, 1, 0, &out), -1) << "its index names the other certificate";
  EXPECT_EQ(provider.EnvelopWithEntry(&gone, &out), -1);
  // Listed again, the entry works.
  manager.GetStorage()->ClearList();
  ASSERT_EQ(manager.LoadCertList("", "", ""), 1);
  CCertItem again = *manager.GetItem(0);
  EXPECT_EQ(provider.EnvelopWithEntry(&again, &out), 0);
}
