// The barcode exports end to end: what comes out is read back with tools we
// did not write (zbar for the symbols, Python's zlib, an independent item
// decoder, openssl cms for the signatures).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Codemint.h"
#include "ControlProfile.h"
#include "Cp949.h"
#include "PayloadSigning.h"
#include "ProfileStore.h"
#include "SymbolReader.h"
#include "FileTraps.h"
#include "IssuedPages.h"
#include "TestSupport.h"
#include "WinPath.h"
#include "codemint/Profile.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;
using namespace issued_pages;

// The reply every export gives when no profile is loaded. It is kept as raw code page 949 bytes so
// that it compares byte for byte with the library's output, and it ends in the code of
// kStageNotLoaded, 0X01000000.
const char* const kNotLoaded = "FAIL$\xBC\xB3\xC1\xA4\xC6\xC4\xC0\xCF\xC0\xCC \xB7\xCE\xB5\xE5\xB5\xC7\xC1\xF6 "
                               "\xBE\xCA\xBE\xD2\xBD\xC0\xB4\xCF\xB4\xD9$0X01000000$";

// The failure code of a reply, or 0 for a success.
uint32_t CodeOf(const std::string& reply) {
  std::smatch m;
  // The pattern is anchored at both ends and needs exactly eight upper-case hex digits before the
  // closing $. So "OK$12$", or a reply with anything after its code, also gives 0. For
  // "FAIL$...$0X0930FE1B$", stoul in base 16 yields 0x0930FE1B.
  if (!std::regex_search(reply, m, std::regex(R"(^FAIL\$.*\$0X([0-9A-F]{8})\$$)"))) return 0;
  return static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
}

std::string RandomBytes(size_t n, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so a failing case repeats. Each byte is the
  // low 8 bits of one 32-bit draw. Random bytes barely compress, which is how the "too_big" items
  // below overrun a symbol.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// Switches of the profile that ProfileXml builds. The defaults give three pages of unsigned
// records drawn as 600-dot images.
struct ProfileOptions {
  // At 0 the payload is split over the pages. At 2 the whole compressed payload is handed out or
  // written as one block. At 1 the call is refused with 0x80160000.
  int processlevel = 0;
  // At 1 each page record is drawn as an image; at 0 the records themselves are handed out.
  int convert2img = 1;
  int matrix_width = 600;  // smaller images decode faster; the control's own width has its test
  std::vector<std::string> pages = {"p1", "p2", "p3"};
  // With no protection the profile never signs; tests that sign put SigningCrypto() here.
  std::string crypto = "<CryptoModule protecttype=\"none\"/>";
  // Extra elements placed after Module inside Mintwork, such as the Cert entries that a CERTID%
  // prefix picks by id.
  std::string certs;
};

// A profile in the form the web control builds, with the switches the tests
// turn.
std::string ProfileXml(const ProfileOptions& o) {
  std::string pages;
  for (const std::string& p : o.pages)
    pages += "<Page name=\"" + p + "\" width=\"10200\" height=\"15030\"><MatrixSize width=\"" +
             std::to_string(o.matrix_width) + "\" minheight=\"0\" maxheight=\"0\"/></Page>";
  // Every page gets the same page size and matrix width. The second Doc, "other", has no pages, so
  // asking it for "p1" fails with 0x07140000 in the failure test.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Mintwork><Doc name=\"doc\">" + pages +
         "</Doc><Doc name=\"other\"/><Module sitecode=\"105\" version=\"2.3.1.2\" processlevel=\"" +
         std::to_string(o.processlevel) + "\" orgname=\"\"><MatrixModule convert2img=\"" +
         std::to_string(o.convert2img) + "\" density=\"3\" dpi=\"450\"/>" + o.crypto + "</Module>" + o.certs +
         "</Mintwork>";
}

std::string PageList(size_t n) {
  std::string s;
  // PageList(3) is "p1$p2$p3$": each name ends with its own $, and the names match the default
  // pages of ProfileXml.
  for (size_t i = 1; i <= n; ++i) s += "p" + std::to_string(i) + "$";
  return s;
}

// Each test runs on its own scratch machine, where Windows drive paths map to host paths under
// root_. The PKI fixtures are copied to the paths that the profiles name.
class BarcodeIssueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::ScratchDir("machine");
    winpath::Machine m;
    m.root = root_;
    // The ScopedMachine lives as long as the fixture. While it does, winpath::ToHost maps the
    // tests' drive paths under root_.
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    fixtures_ = std::getenv("PKI_FIXTURES") ? std::getenv("PKI_FIXTURES") : "";
    // An ASSERT in SetUp ends the test before its body runs. Without the fixtures, no signing test
    // could find a certificate.
    ASSERT_FALSE(fixtures_.empty());
    Put("C:\\npki\\signCert.der", Fixture("npki/user/signCert.der"));
    Put("C:\\npki\\signPri.key", Fixture("npki/user/signPri.key"));
    Put("C:\\expired\\signCert.der", Fixture("expired/signCert.der"));
    Put("C:\\expired\\signPri.key", Fixture("expired/signPri.key"));
    Put("C:\\Program Files\\NVL\\CaCert\\testca.der", Fixture("ca/root.der"));
    // A signing profile file that names the same certificate and key. It is read when a
    // CryptoModule sets signprofile="yes" and points profilepath here.
    Put("C:\\npki\\sign.spf", "[Context]\nSignCertFilePath=C:\\npki\\signCert.der\nSignPrivKeyPath=C:\\npki\\signPri.key\n");
    Put("C:\\doc\\a.pdf", "%PDF-1.4 test document");
    // The output folders must exist beforehand. Tests write page files here and, on failure, check
    // that none appeared.
    for (const char* folder : {"C:\\out", "C:\\o", "C:\\f"}) std::filesystem::create_directories(Host(folder));
  }
  void TearDown() override {
    // Handles are freed here rather than in each test, so a failed assertion still releases them.
    // FreeProfile drops the global profile that LoadProfileData filled. The signing switch, which
    // loading a signing profile turns on, is reset so it does not carry into the next test.
    for (void* h : handles_) CMX_FreeProfile(h);
    FreeProfile();
    codemint::SetSigningSwitch(false);
  }

  std::string Fixture(const std::string& relative) {
    // Reads the file's bytes from the folder given by PKI_FIXTURES.
    const auto b = testing_support::ReadFile(fixtures_ + "/" + relative);
    return std::string(b.begin(), b.end());
  }
  std::string Host(const std::string& windows_path) { return winpath::ToHost(windows_path); }
  void Put(const std::string& windows_path, const std::string& bytes) {
    const std::string host = Host(windows_path);
    // Parent folders are made first, so a path nested at any depth can be written, including the
    // 345-character one in SigningFailures.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    testing_support::WriteFile(host, bytes);
  }
  std::string Get(const std::string& windows_path) {
    const auto b = testing_support::ReadFile(Host(windows_path));
    return std::string(b.begin(), b.end());
  }
  bool Exists(const std::string& windows_path) { return std::filesystem::exists(Host(windows_path)); }

  void* Load(const ProfileOptions& o) { return LoadXml(ProfileXml(o)); }
  void* LoadXml(const std::string& xml) {
    // The counter lasts for the whole run, so each profile gets a new file name. A later load
    // therefore never rewrites the file of a profile that is still loaded.
    static int n = 0;
    const std::string path = "C:\\profiles\\p" + std::to_string(++n) + ".xml";
    Put(path, xml);
    void* handle = nullptr;
    const std::string reply = CMX_LoadProfile(path.c_str(), &handle);
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value. The handle is recorded even on failure, so TearDown frees whatever came back.
    EXPECT_EQ(reply, "OK$");
    handles_.push_back(handle);
    return handle;
  }

  // The crypto module of a profile that signs with the fixture's certificate.
  std::string SigningCrypto(const std::string& cert = "C:\\npki\\signCert.der",
                            const std::string& key = "C:\\npki\\signPri.key", const std::string& extra = "") {
    // The password matches the fixture key. SigningFailures swaps in a wrong one to get the crypto
    // core's own number.
    return "<CryptoModule certPath=\"" + cert + "\" keyPath=\"" + key + "\" passwd=\"test1234!\" " + extra + "/>";
  }

  // openssl's view of signed data: verified against the test CA, the content
  // and the number of certificates it carries.
  struct Verified {
    bool ok = false;
    std::string content;
    int certificates = 0;
  };
  // openssl writes the verified content and the certificates carried into a fresh scratch folder.
  // A nonzero exit leaves ok false and the other fields at their defaults. grep -c counts PEM
  // blocks, so a signer plus one chain certificate gives 2.
  Verified VerifySigned(const std::string& der) {
    const std::string dir = testing_support::ScratchDir("cms");
    testing_support::WriteFile(dir + "/signed.der", der);
    Verified v;
    auto r = RunCommand("openssl cms -verify -inform DER -in " + ShellQuote(dir + "/signed.der") + " -CAfile " +
                        ShellQuote(fixtures_ + "/ca/root.pem") + " -certsout " + ShellQuote(dir + "/certs.pem") +
                        " -out " + ShellQuote(dir + "/content") + " 2>/dev/null");
    v.ok = r.exit_code == 0;
    if (!v.ok) return v;
    const auto content = testing_support::ReadFile(dir + "/content");
    v.content.assign(content.begin(), content.end());
    auto certs = RunCommand("grep -c 'BEGIN CERTIFICATE' " + ShellQuote(dir + "/certs.pem"));
    v.certificates = std::atoi(certs.output.c_str());
    return v;
  }

  std::string root_;
  std::string fixtures_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
  std::vector<void*> handles_;
};

// What CMX_CreateMatrix2Bin hands out: the reply and the output block.
struct Issued {
  // Only set when the call handed out a block; the copy outlives the CMX_Free below.
  std::string reply;
  std::string output;
  bool handed_out = false;
};

// The out-parameters are preset to null and -1, so the result shows whether the call wrote them. A
// handed-out block must have a zero byte just past its length and is freed with CMX_Free here. A
// failure must leave the length at -1.
Issued Matrix2Bin(void* handle, const std::string& pages, int output_mode, int input_mode,
                  const std::string& items, const char* files = nullptr, const char* spec = nullptr,
                  const char* serial = "SN-0001", const char* doc = "doc") {
  Issued i;
  unsigned char* out = nullptr;
  int length = -1;
  i.reply = CMX_CreateMatrix2Bin(handle, serial, doc, pages.c_str(), output_mode, &out, &length, files, input_mode,
                                 spec, reinterpret_cast<const unsigned char*>(items.data()),
                                 static_cast<int>(items.size()));
  if (out) {
    i.handed_out = true;
    EXPECT_GE(length, 0);
    i.output.assign(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    EXPECT_EQ(out[length], 0) << "one zero byte after the output";
    CMX_Free(out);
  } else {
    EXPECT_EQ(length, -1) << "no length without an output";
  }
  return i;
}

// Names(3) is {"p1", "p2", "p3"}: the page names a record is expected to carry, without the $
// separators.
std::vector<std::string> Names(size_t n) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= n; ++i) names.push_back("p" + std::to_string(i));
  return names;
}

// The web control's request: profile from its fragments, output mode 0,
// input mode 0, one raw item, images on. Every page image decodes with zbar
// to its page record, and the pages together restore the payload.
TEST_F(BarcodeIssueTest, TheControlsRequestGivesImagesThatRestoreThePayload) {
  const std::vector<std::string> names = {"첫째장", "둘째장", "셋째장", "넷째장"};
  // The request and the checks both use the code page 949 bytes of the Hangul names, so the
  // records are compared with exactly what was sent.
  const std::string doc = cp949::FromUtf8("주민등록표 등본");
  for (size_t pages : {1, 4}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    const std::vector<std::string> used(names.begin(), names.begin() + static_cast<long>(pages));
    const std::string xml = ControlProfile("주민등록표 등본", used);
    ASSERT_STREQ(LoadProfileData(xml.c_str()), "OK$");
    std::string page_list;
    for (const std::string& n : used) page_list += cp949::FromUtf8(n) + "$";
    // 1500 random bytes per page keep the compressed payload large enough to reach every page. The
    // page count doubles as the seed.
    const std::string data = RandomBytes(1500 * pages, static_cast<unsigned>(pages));
    // before and after bracket the call and are handed to CheckRawPayload together with the data.
    const int64_t before = std::time(nullptr);
    const Issued out =
        Matrix2Bin(codemint::GlobalProfile(), page_list, 0, 0, ItemBytes(165, 17, data), nullptr, nullptr,
                   "2024-000123", doc.c_str());
    const int64_t after = std::time(nullptr);
    ASSERT_TRUE(out.handed_out) << out.reply;
    // The reply carries one length per page. Each must equal the size of the image split from the
    // output at the same place.
    const std::vector<size_t> lengths = ReplyLengths(out.reply);
    const std::vector<std::string> images = SplitBlobs(out.output);
    ASSERT_EQ(images.size(), pages);
    ASSERT_EQ(lengths.size(), pages);
    std::vector<std::string> records;
    std::vector<std::string> page_names;
    for (size_t i = 0; i < pages; ++i) {
      EXPECT_EQ(images[i].size(), lengths[i]);
      const std::string path = testing_support::ScratchDir("control") + "/page.bmp";
      testing_support::WriteFile(path, images[i]);
      // zbar reads each symbol back from the bitmap, so the check covers the drawing as well as
      // the record bytes.
      const auto record = symbol_reader::ReadQrCode(path);
      ASSERT_TRUE(record.has_value()) << "page " << i + 1;
      records.push_back(*record);
      page_names.push_back(cp949::FromUtf8(used[i]));
    }
    // CheckPageRecords is given the serial and document the call used and the expected page names.
    // It returns one slice per record, in page order; joined and inflated, the slices must hold
    // the random data.
    const auto slices = CheckPageRecords(records, {"2024-000123", doc}, page_names);
    CheckRawPayload(Inflate(JoinSlices(slices)), data, before, after);
  }
}

// The web control's whole flat sequence: load its profile text, issue, free
// the pages, free the profile; afterwards nothing is loaded.
TEST_F(BarcodeIssueTest, TheControlsFlatSequence) {
  const std::string xml = ControlProfile("등본", {"첫째장", "둘째장"});
  const std::string page_list = cp949::FromUtf8("첫째장$둘째장$");
  const std::string data = RandomBytes(2500, 7);
  const std::string items = ItemBytes(165, 17, data);
  const char* reply = LoadProfileData(xml.c_str());
  ASSERT_EQ(std::strlen(reply), 3u) << "the control takes only exactly \"OK$\"";
  unsigned char* out = nullptr;
  int length = -1;
  const int64_t before = std::time(nullptr);
  // The flat call takes no handle and works on the global profile that LoadProfileData filled
  // above.
  const std::string issued = CreateMatrix2Bin("2024-77", cp949::FromUtf8("등본").c_str(), page_list.c_str(), 0, &out,
                                              &length, nullptr, 0, nullptr,
                                              reinterpret_cast<const unsigned char*>(items.data()),
                                              static_cast<int>(items.size()));
  const int64_t after = std::time(nullptr);
  ASSERT_NE(out, nullptr) << issued;
  EXPECT_EQ(out[length], 0) << "one zero byte after the pages";
  // The output is copied before it is freed, and SplitBlobs works on the copy.
  const std::vector<std::string> images = SplitBlobs(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)));
  // The free takes the pointer's address and nulls it, which is why out is null afterwards and the
  // second free still answers 0.
  EXPECT_EQ(FreeCreateMatrix2Bin(reinterpret_cast<void**>(&out)), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(FreeCreateMatrix2Bin(reinterpret_cast<void**>(&out)), 0) << "a second free finds nothing";
  EXPECT_EQ(FreeProfile(), 0);

  const std::vector<size_t> lengths = ReplyLengths(issued);
  ASSERT_EQ(images.size(), 2u);
  ASSERT_EQ(lengths.size(), 2u);
  std::vector<std::string> records;
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].size(), lengths[i]);
    const std::string path = testing_support::ScratchDir("flat") + "/page.bmp";
    testing_support::WriteFile(path, images[i]);
    records.push_back(symbol_reader::ReadQrCode(path).value_or(""));
  }
  const auto slices = CheckPageRecords(records, {"2024-77", cp949::FromUtf8("등본")},
                                       {cp949::FromUtf8("첫째장"), cp949::FromUtf8("둘째장")});
  CheckRawPayload(Inflate(JoinSlices(slices)), data, before, after);

  // With the global profile freed, the same call answers kNotLoaded and leaves out as it was.
  out = nullptr;
  EXPECT_STREQ(CreateMatrix2Bin("2024-77", "doc", "p1$", 0, &out, &length, nullptr, 0, nullptr,
                                reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size())),
               kNotLoaded);
  EXPECT_EQ(out, nullptr);
}

// Without images the output is the page records themselves.
TEST_F(BarcodeIssueTest, PageRecordsForSeveralPageCounts) {
  ProfileOptions o;
  o.convert2img = 0;
  // Seven pages in the profile, so every page list up to seven names pages it has.
  o.pages = {"p1", "p2", "p3", "p4", "p5", "p6", "p7"};
  void* h = Load(o);
  const std::string data = RandomBytes(2000, 9);
  // Several page counts cut the same 2000 random bytes into slices of different sizes.
  for (size_t pages : {1, 2, 3, 7}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    const int64_t before = std::time(nullptr);
    const Issued out = Matrix2Bin(h, PageList(pages), 0, 0, ItemBytes(165, 17, data));
    const int64_t after = std::time(nullptr);
    ASSERT_TRUE(out.handed_out) << out.reply;
    const std::vector<std::string> records = SplitBlobs(out.output);
    ASSERT_EQ(records.size(), pages);
    const std::vector<size_t> lengths = ReplyLengths(out.reply);
    for (size_t i = 0; i < pages; ++i) EXPECT_EQ(records[i].size(), lengths[i]);
    const auto slices = CheckPageRecords(records, {"SN-0001", "doc"}, Names(pages));
    CheckRawPayload(Inflate(JoinSlices(slices)), data, before, after);
  }
}

// More pages than compressed bytes: the first pages carry nothing, the last
// one everything.
TEST_F(BarcodeIssueTest, PagesBeyondThePayloadCarryEmptySlices) {
  ProfileOptions o;
  o.convert2img = 0;
  o.pages.clear();
  for (int i = 1; i <= 40; ++i) o.pages.push_back("p" + std::to_string(i));
  void* h = Load(o);
  // A one-byte item compresses to far fewer than 40 bytes, so CheckPageRecords must accept records
  // whose slices are empty.
  const Issued out = Matrix2Bin(h, PageList(40), 0, 0, ItemBytes(165, 17, "x"));
  ASSERT_TRUE(out.handed_out) << out.reply;
  const std::vector<std::string> records = SplitBlobs(out.output);
  ASSERT_EQ(records.size(), 40u);
  const auto slices = CheckPageRecords(records, {"SN-0001", "doc"}, Names(40));
  // i + 1 < size keeps the loop off the last slice and cannot wrap when slices is empty.
  for (size_t i = 0; i + 1 < slices.size(); ++i) EXPECT_TRUE(slices[i].empty());
  EXPECT_FALSE(Inflate(slices.back()).empty());
}

// A document specification with signing on: page files whose slices restore
// signed data that openssl verifies, holding the document payload.
TEST_F(BarcodeIssueTest, SignedPagesVerifyWithOpenssl) {
  ProfileOptions o;
  o.convert2img = 0;
  o.crypto = SigningCrypto();
  void* h = Load(o);
  // The same profile is loaded both ways: the handle serves CMX_CreateMatrix and the global copy
  // serves the flat twin CreateMatrix1.
  ASSERT_STREQ(LoadProfileData(ProfileXml(o).c_str()), "OK$");
  ASSERT_TRUE(codemint::SigningSwitch());
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat twin" : "handle");
    const std::vector<std::string> names =
        flat ? std::vector<std::string>{"C:\\out\\f1.bin", "C:\\out\\f2.bin"}
             : std::vector<std::string>{"C:\\out\\one.bin", "C:\\out\\two.bin"};
    // One output file per page, each name ending in $, in the order of the page list "p1$p2$".
    const std::string out_files = names[0] + "$" + names[1] + "$";
    // The specification "SPDF%C:\doc\a.pdf$" is a kind, a %, the document file's path and a
    // closing $.
    const std::string reply =
        flat ? CreateMatrix1("SN-0002", "doc", "p1$p2$", "SPDF%C:\\doc\\a.pdf$", out_files.c_str())
             : CMX_CreateMatrix(h, "SN-0002", "doc", "p1$p2$", "SPDF%C:\\doc\\a.pdf$", out_files.c_str());
    const std::vector<size_t> lengths = ReplyLengths(reply);
    ASSERT_EQ(lengths.size(), 2u) << reply;
    const std::vector<std::string> files = {Get(names[0]), Get(names[1])};
    EXPECT_EQ(files[0].size(), lengths[0]);
    EXPECT_EQ(files[1].size(), lengths[1]);
    const auto slices = CheckPageRecords(files, {"SN-0002", "doc"}, Names(2));
    // The inflated payload is a single item of class 33 and tag 17, whose value is the DER signed
    // data.
    const std::vector<Item> wrapped = DecodeItems(Inflate(JoinSlices(slices)));
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_EQ(wrapped[0].cls, 33);
    EXPECT_EQ(wrapped[0].tag, 17);
    const Verified v = VerifySigned(wrapped[0].value);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.certificates, 1);  // the signer's own
    // Inside the signature sit the time item (class 2) and the document file's bytes under class
    // 163.
    const std::vector<Item> payload = DecodeItems(v.content);
    ASSERT_EQ(payload.size(), 2u);
    EXPECT_EQ(payload[0].cls, 2);
    EXPECT_EQ(payload[1].cls, 163);
    EXPECT_EQ(payload[1].tag, 17);
    EXPECT_EQ(payload[1].value, "%PDF-1.4 test document");
  }
}

// The batch way signs through the signing profile, or with the CA chain.
TEST_F(BarcodeIssueTest, BatchSigningUsesTheSigningProfileOrTheChain) {
  struct Case {
    const char* name;
    std::string extra;
    int certificates;
  };
  // In the first case the certificate path points at an absent file, so the call can only sign
  // through sign.spf, which carries just the signer's certificate.
  const Case cases[] = {
      {"signing profile", "signprofile=\"yes\" profilepath=\"C:\\npki\\sign.spf\"", 1},
      {"key files and chain", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileOptions o;
    o.convert2img = 0;
    o.processlevel = 2;
    o.crypto = SigningCrypto("C:\\missing\\cert.der", "C:\\npki\\signPri.key", c.extra);
    // The chain case replaces the whole crypto element with the fixture's own key pair, so its
    // empty extra is never used.
    if (c.certificates == 2) o.crypto = SigningCrypto();
    void* h = Load(o);
    // processlevel 2 writes the whole compressed payload to the one file, and the reply gives that
    // file's size.
    const std::string reply =
        CMX_CreateMatrixForJQ(h, "SN-3", "doc", "p1$", "SPDF%C:\\doc\\a.pdf$", "C:\\out\\all.bin$", nullptr);
    const std::string compressed = Get("C:\\out\\all.bin");
    ASSERT_EQ(reply, "OK$" + std::to_string(compressed.size()) + "$");
    const std::vector<Item> wrapped = DecodeItems(Inflate(compressed));
    ASSERT_EQ(wrapped.size(), 1u);
    const Verified v = VerifySigned(wrapped[0].value);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.certificates, c.certificates);
    EXPECT_EQ(DecodeItems(v.content).back().value, "%PDF-1.4 test document");
  }
}

// The variants that take the fields' values from the caller.
TEST_F(BarcodeIssueTest, SourceDataVariantsPutTheCallersDataInEveryField) {
  ProfileOptions o;
  o.convert2img = 0;
  o.processlevel = 2;
  void* h = Load(o);
  ASSERT_STREQ(LoadProfileData(ProfileXml(o).c_str()), "OK$");
  // The explicit length keeps the embedded zero byte. The byte variant is given 7 as well, so its
  // value must come back as all seven bytes.
  const std::string bytes("bin\0ary", 7);
  struct Case {
    const char* name;
    std::string reply;
    const char* file;
    std::string value;
  };
  // The three calls run as the array is built, before the loop checks any of them. The paths x and
  // y in the specification name no files, yet the replies must be "OK$...". So both fields take
  // the caller's value.
  const Case cases[] = {
      {"text", CMX_CreateMatrix1_OrgDataByte(h, "S", "doc", "p1$", "SPDF%x$STXT%y$", "source text", "C:\\o\\t.bin$"),
       "C:\\o\\t.bin", "source text"},
      {"text, flat",
       CreateMatrix1OrgDataByte("S", "doc", "p1$", "SPDF%x$STXT%y$", "flat source text", "C:\\o\\ft.bin$"),
       "C:\\o\\ft.bin", "flat source text"},
      {"bytes",
       CreateMatrix1_OrgDataByte2BinFile("S", "doc", "p1$", "SPDF%x$STXT%y$",
                                         reinterpret_cast<const unsigned char*>(bytes.data()), 7, "C:\\o\\b.bin$"),
       "C:\\o\\b.bin", bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string compressed = Get(c.file);
    EXPECT_EQ(c.reply, "OK$" + std::to_string(compressed.size()) + "$");
    const std::vector<Item> items = DecodeItems(Inflate(compressed));
    ASSERT_EQ(items.size(), 3u);  // time, then the fields in reverse order, unsigned and unwrapped
    EXPECT_EQ(items[0].cls, 2);
    EXPECT_EQ(items[1].cls, 166);
    EXPECT_EQ(items[1].value, c.value);
    EXPECT_EQ(items[2].cls, 163);
    EXPECT_EQ(items[2].value, c.value);
  }
}

// CMX_CreateMatrix2Bin never signs: with the signing switch on, the payload
// is compressed as it is and not labelled as signed.
TEST_F(BarcodeIssueTest, UnsignedPayloadIsNeverWrappedAsSigned) {
  ProfileOptions o;
  o.convert2img = 0;
  o.processlevel = 2;
  o.crypto = SigningCrypto();
  void* h = Load(o);
  ASSERT_TRUE(codemint::SigningSwitch());
  // processlevel 2 hands out the compressed payload directly, so its items can be read without
  // splitting pages.
  const Issued out = Matrix2Bin(h, "p1$", 0, 0, ItemBytes(165, 17, "data"));
  ASSERT_TRUE(out.handed_out) << out.reply;
  EXPECT_EQ(out.reply, "OK$" + std::to_string(out.output.size()) + "$");
  const std::vector<Item> items = DecodeItems(Inflate(out.output));
  // Two items, the time and the class-165 data: no class-33 wrapper, even with the switch on.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].cls, 2);
  EXPECT_EQ(items[1].cls, 165);
}

TEST_F(BarcodeIssueTest, CompressedPayloadWithACertificateId) {
  ProfileOptions o;
  o.crypto = SigningCrypto("C:\\expired\\signCert.der", "C:\\expired\\signPri.key");  // never used: the id picks
  // The Cert entry named by id; with the expired pair in CryptoModule, a valid signature shows
  // that the id chose this entry.
  o.certs = "<Cert id=\"signer1\" certPath=\"C:\\npki\\signCert.der\" keyPath=\"C:\\npki\\signPri.key\" "
            "passwd=\"test1234!\"/>";
  void* h = Load(o);
  ASSERT_STREQ(LoadProfileData(ProfileXml(o).c_str()), "OK$");
  using Call = std::function<std::string(const std::string& data, char** out, int* length)>;
  struct Way {
    const char* name;
    Call call;
  };
  const Way ways[] = {
      {"handle", [&](const std::string& data, char** out, int* length) {
         // The length 7 is that of "PDFDATA" alone, not of the whole string with its CERTID
         // prefix; the signed payload's value below is exactly "PDFDATA".
         return CMX_getCompressed2BinData(h, "S", "doc", "p1$", "SPDF", data.c_str(), 7, out, length);
       }},
      {"flat", [&](const std::string& data, char** out, int* length) {
         return getCompressed2BinData("S", "doc", "p1$", "SPDF", data.c_str(), 7, out, length);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string data = std::string("CERTID%signer1$") + "PDFDATA";
    char* out = nullptr;
    int length = -1;
    const std::string reply = way.call(data, &out, &length);
    ASSERT_EQ(reply, "OK$");
    ASSERT_NE(out, nullptr);
    const std::string compressed(out, static_cast<size_t>(length));
    EXPECT_EQ(out[length], 0);
    CMX_Free(out);
    const std::vector<Item> wrapped = DecodeItems(Inflate(compressed));
    ASSERT_EQ(wrapped.size(), 1u);
    const Verified v = VerifySigned(wrapped[0].value);
    ASSERT_TRUE(v.ok);
    const std::vector<Item> payload = DecodeItems(v.content);
    ASSERT_EQ(payload.size(), 2u);
    EXPECT_EQ(payload[1].cls, 163);
    EXPECT_EQ(payload[1].value, "PDFDATA");

    out = nullptr;
    length = -1;
    const std::string unknown = std::string("CERTID%nobody$") + "PDFDATA";
    // 0x03150000 is kStagePayload with kCauseUnknownCert: the id "nobody" matches no Cert entry.
    EXPECT_EQ(CodeOf(way.call(unknown, &out, &length)), 0x03150000u);
    EXPECT_EQ(out, nullptr) << "a failed call leaves the out-parameters untouched";
    EXPECT_EQ(length, -1);
  }
}

// Data the caller signed: one unlabelled image of one page record holding
// the whole compressed item.
TEST_F(BarcodeIssueTest, SignedDataBecomesOneImage) {
  struct Case {
    const char* kind;
    int cls;
    bool flat;  // through the flat twin on the same profile
  };
  // SHTMLX data comes back under class 161 and SPDF under 157. The third case repeats the first
  // through the flat twin.
  const Case cases[] = {{"SHTMLX", 161, false}, {"SPDF", 157, false}, {"SHTMLX", 161, true}};
  void* h = Load(ProfileOptions{});
  // The flat twin reads the global profile, so the profile is loaded that way too.
  ASSERT_STREQ(LoadProfileData(ProfileXml(ProfileOptions{}).c_str()), "OK$");
  const std::string data = RandomBytes(600, 3);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.flat ? ", flat" : ", handle"));
    char* out = nullptr;
    int length = -1;
    const std::string reply =
        c.flat ? CreateMatrixSignedOrgData("SN-9", "doc", "p2$p1$", bytes, 600, c.kind, &out, &length)
               : CMX_CreateMatrixSignedOrgData(h, "SN-9", "doc", "p2$p1$", bytes, 600, &out, &length, c.kind);
    ASSERT_EQ(reply, "OK$");
    ASSERT_NE(out, nullptr);
    const std::string image(out, static_cast<size_t>(length));
    CMX_Free(out);
    const std::string path = testing_support::ScratchDir("signed") + "/one.bmp";
    testing_support::WriteFile(path, image);
    // ImageMagick's identify prints the bitmap's width and height; equal sides show that no strip
    // was added under the symbol.
    auto geometry = RunCommand("identify -format '%w %h' " + ShellQuote(path) + " 2>/dev/null");
    std::istringstream wh(geometry.output);
    int w = 0, ht = 0;
    wh >> w >> ht;
    EXPECT_EQ(w, ht) << "no label strip";
    const auto record = symbol_reader::ReadQrCode(path);
    ASSERT_TRUE(record.has_value());
    // The whole list "p2$p1$" is expected as the one record's page name, and at(0) is its slice.
    const std::string slice = CheckPageRecords({*record}, {"SN-9", "doc"}, {"p2$p1$"}).at(0);
    const std::vector<Item> items = DecodeItems(Inflate(slice));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].cls, c.cls);
    EXPECT_EQ(items[0].tag, 17);
    EXPECT_EQ(items[0].value, data);
  }
}

// The flat variant for one kind of data: unlabelled images, or the page
// records when images are off.
TEST_F(BarcodeIssueTest, OneKindOfDataAsImagesOrRecords) {
  const std::string data = RandomBytes(900, 4);
  for (int images : {1, 0}) {
    SCOPED_TRACE(images ? "images" : "records");
    ProfileOptions o;
    o.convert2img = images;
    ASSERT_STREQ(LoadProfileData(ProfileXml(o).c_str()), "OK$");
    // A non-null value that no call would return, so a null afterwards proves the call wrote out.
    char* out = reinterpret_cast<char*>(1);
    int length = -1;
    const std::string reply = CreateMatrix1_OrgDataByte2Bin("S", "doc", "p1$p2$", "SIMG",
                                                            reinterpret_cast<const unsigned char*>(data.data()), 900,
                                                            &out, &length);
    const std::vector<size_t> lengths = ReplyLengths(reply);
    ASSERT_EQ(lengths.size(), 2u) << reply;
    ASSERT_NE(out, nullptr);
    const std::vector<std::string> blobs = SplitBlobs(std::string(out, static_cast<size_t>(length)));
    CMX_Free(out);
    ASSERT_EQ(blobs.size(), 2u);
    std::vector<std::string> records;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(blobs[i].size(), lengths[i]);
      records.push_back(blobs[i]);
      if (images) {
        const std::string path = testing_support::ScratchDir("onekind") + "/p.bmp";
        testing_support::WriteFile(path, blobs[i]);
        // With images on, the record checked is the one zbar reads from the bitmap; an unread
        // image gives "", which the record check refuses.
        records.back() = symbol_reader::ReadQrCode(path).value_or("");
      }
    }
    const auto slices = CheckPageRecords(records, {"S", "doc"}, Names(2));
    const std::vector<Item> items = DecodeItems(Inflate(JoinSlices(slices)));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].cls, 165);
    EXPECT_EQ(items[1].value, data);
  }
  // Once compressed, a failure still leaves the out-parameters cleared.
  char* out = reinterpret_cast<char*>(1);
  int length = -1;
  // The page "nope" is not in the document, so the call answers 0x07140000 (kStageFormat with
  // kCauseUnknownFormat) after compressing. Here out is nulled and length set to 0, unlike the
  // not-loaded and unknown-id failures, which leave both untouched.
  EXPECT_EQ(CodeOf(CreateMatrix1_OrgDataByte2Bin("S", "doc", "p1$nope$", "SIMG",
                                                 reinterpret_cast<const unsigned char*>(data.data()), 900, &out,
                                                 &length)),
            0x07140000u);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(BarcodeIssueTest, Base64TwinHandsOutTheSameOutputAsText) {
  ProfileOptions o;
  o.convert2img = 0;
  void* h = Load(o);
  const std::string items = ItemBytes(165, 17, RandomBytes(300, 5));
  char* text = nullptr;
  int length = -1;
  const std::string reply = CMX_CreateMatrix2Bin64B(h, "S", "doc", "p1$p2$", 0, &text, &length, nullptr, 0, nullptr,
                                                    reinterpret_cast<const unsigned char*>(items.data()),
                                                    static_cast<int>(items.size()));
  ASSERT_NE(text, nullptr) << reply;
  const std::string base64(text, static_cast<size_t>(length));
  // The text is zero-terminated right at its length, so strlen agrees with the length handed out.
  EXPECT_EQ(std::strlen(text), base64.size());
  CMX_Free(text);
  // The system's base64 decodes the text from stdin; the decoded bytes must split into the same
  // records the reply's lengths describe.
  const auto decoded = RunCommand("base64 -d", base64);
  ASSERT_EQ(decoded.exit_code, 0);
  const std::vector<std::string> records = SplitBlobs(decoded.output);
  const std::vector<size_t> lengths = ReplyLengths(reply);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].size(), lengths[0]);
  EXPECT_EQ(records[1].size(), lengths[1]);
  CheckPageRecords(records, {"S", "doc"}, Names(2));
}

// The failure codes of the pipeline's steps; no output is handed out and no
// file is written.
TEST_F(BarcodeIssueTest, FailuresAnswerTheirCodes) {
  ProfileOptions records;
  records.convert2img = 0;
  ProfileOptions level1 = records;
  level1.processlevel = 1;
  ProfileOptions images;
  ProfileOptions no_width;
  no_width.matrix_width = 0;
  const std::string item = ItemBytes(165, 17, "data");
  // 3000 random bytes hardly compress, so with images on the record exceeds what one symbol holds.
  const std::string too_big = ItemBytes(165, 17, RandomBytes(3000, 6));
  struct Case {
    const char* name;
    const ProfileOptions* profile;
    std::string pages;
    int output_mode;
    int input_mode;
    std::string items;
    const char* files;
    const char* spec;
    const char* doc;
    uint32_t code;
  };
  // A code reads as stage, cause and number. 0x80160000 is kStageGeneral with kCauseBadMode.
  // 0x06130000 is kStagePages with kCausePageList. 0x0930FE1B is kStageBarcode with
  // kCauseBarcodeEngine and the engine's number 0xFE1B. 0x03000000 is the payload stage with no
  // cause.
  const Case cases[] = {
      {"output mode 2", &records, "p1$", 2, 0, item, nullptr, nullptr, "doc", 0x80160000},
      {"input mode 2", &records, "p1$", 0, 2, item, nullptr, nullptr, "doc", 0x80160000},
      {"unknown document", &records, "p1$", 0, 0, item, nullptr, nullptr, "nodoc", 0x03140000},
      {"broken items", &records, "p1$", 0, 0, item.substr(0, 7), nullptr, nullptr, "doc", 0x03000000},
      {"unknown certificate id", &records, "p1$", 0, 1, "", nullptr, "CERTID%x$SPDF%C:\\doc\\a.pdf$", "doc",
       0x03150000},
      {"missing document file", &records, "p1$", 0, 1, "", nullptr, "SPDF%C:\\doc\\none.pdf$", "doc", 0x03010000},
      {"two pages, one file", &records, "p1$p2$", 1, 0, item, "C:\\f\\1.bin$", nullptr, "doc", 0x06130000},
      {"no page names", &records, "", 0, 0, item, nullptr, nullptr, "doc", 0x06130000},
      {"page the document lacks", &records, "p1$p9$", 0, 0, item, nullptr, nullptr, "doc", 0x07140000},
      {"page of another document", &records, "p1$", 1, 0, item, "C:\\f\\1.bin$", nullptr, "other", 0x07140000},
      {"unknown processing level", &level1, "p1$", 0, 0, item, nullptr, nullptr, "doc", 0x80160000},
      {"images into files", &images, "p1$", 1, 0, item, "C:\\f\\1.bin$", nullptr, "doc", 0x09300000},
      {"record over capacity", &images, "p1$", 0, 0, too_big, nullptr, nullptr, "doc", 0x0930FE1B},
      {"no matrix width", &no_width, "p1$", 0, 0, item, nullptr, nullptr, "doc", 0x0930FE14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads its own profile; TearDown frees them all.
    void* h = Load(*c.profile);
    const Issued out = Matrix2Bin(h, c.pages, c.output_mode, c.input_mode, c.items, c.files, c.spec, "S", c.doc);
    EXPECT_EQ(CodeOf(out.reply), c.code) << out.reply;
    EXPECT_FALSE(out.handed_out);
    // Every case that names a file names the same path, so a case that wrote it would also show up
    // in every later case.
    EXPECT_FALSE(Exists("C:\\f\\1.bin"));
  }
}

TEST_F(BarcodeIssueTest, RepliesTellWhatFailed) {
  void* h = Load(ProfileOptions{});
  // Output mode 2 is refused before the empty items are looked at.
  const Issued bad_mode = Matrix2Bin(h, "p1$", 2, 0, "");
  // The general format with an empty text: two blanks before the code.
  EXPECT_EQ(bad_mode.reply, cp949::FromUtf8("FAIL$일반적인 에러가 발생하였습니다.  $0X80160000$"));
  // The handle is freed here and the list cleared, so TearDown does not free it a second time.
  CMX_FreeProfile(h);
  handles_.clear();
  // The freed handle and a null handle both answer as if nothing were loaded.
  EXPECT_EQ(Matrix2Bin(h, "p1$", 0, 0, "").reply, kNotLoaded);
  EXPECT_EQ(Matrix2Bin(nullptr, "p1$", 0, 0, "").reply, kNotLoaded);
  // Load goes only through CMX_LoadProfile, so no global profile exists in this test and every
  // flat export answers kNotLoaded.
  EXPECT_STREQ(CMX_CreateMatrix(h, "S", "doc", "p1$", "", ""), kNotLoaded);
  EXPECT_STREQ(CreateMatrix1_OrgDataByte2BinFile("S", "doc", "p1$", "", nullptr, 0, ""), kNotLoaded);
  EXPECT_STREQ(CreateMatrix1("S", "doc", "p1$", "SPDF%C:\\doc\\a.pdf$", "C:\\f\\1.bin$"), kNotLoaded);
  EXPECT_STREQ(CreateMatrix1OrgDataByte("S", "doc", "p1$", "SPDF%x$", "text", "C:\\f\\1.bin$"), kNotLoaded);
  char* flat_out = nullptr;
  int flat_length = -1;
  EXPECT_STREQ(getCompressed2BinData("S", "doc", "p1$", "SPDF", "data", 4, &flat_out, &flat_length), kNotLoaded);
  EXPECT_STREQ(CreateMatrixSignedOrgData("S", "doc", "p1$", reinterpret_cast<const unsigned char*>("data"), 4, "SPDF",
                                         &flat_out, &flat_length),
               kNotLoaded);
  // A flat export that answers kNotLoaded leaves its out-parameters as they were.
  EXPECT_EQ(flat_out, nullptr);
  EXPECT_EQ(flat_length, -1);
  const std::string too_big = ItemBytes(165, 17, RandomBytes(3000, 6));
  ProfileOptions images;
  void* hi = Load(images);
  // The same oversized item as in the failure test; here the whole reply text is checked, engine
  // name included.
  const Issued capacity = Matrix2Bin(hi, "p1$", 0, 0, too_big);
  EXPECT_EQ(capacity.reply,
            cp949::FromUtf8("FAIL$바코드 생성이 실패하였습니다. 2D 바코드 생성중  "
                            "MATRIXWRITE_INPUT_SIZE_EXCEED_MAX_CAPACITY_ERROR 가 발생하였습니다. $0X0930FE1B$"));
}

// Signing failures keep the crypto core's number or the file cause.
TEST_F(BarcodeIssueTest, SigningFailures) {
  struct Case {
    const char* name;
    std::string crypto;
    uint32_t code;
  };
  const Case cases[] = {
      {"missing certificate file", SigningCrypto("C:\\npki\\none.der"), 0x04510000},
      {"expired certificate", SigningCrypto("C:\\expired\\signCert.der", "C:\\expired\\signPri.key"), 0x04207001},
      {"wrong password",
       "<CryptoModule certPath=\"C:\\npki\\signCert.der\" keyPath=\"C:\\npki\\signPri.key\" passwd=\"wrong\"/>",
       0x04205011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileOptions o;
    o.convert2img = 0;
    o.crypto = c.crypto;
    void* h = Load(o);
    const std::string reply = CMX_CreateMatrix(h, "S", "doc", "p1$", "SPDF%C:\\doc\\a.pdf$", "C:\\f\\1.bin$");
    EXPECT_EQ(CodeOf(reply), c.code) << reply;
    EXPECT_FALSE(Exists("C:\\f\\1.bin"));
  }
  ProfileOptions o;
  o.convert2img = 0;
  o.crypto = SigningCrypto("C:\\npki\\none.der");
  void* h = Load(o);
  // A path longer than the core's field is refused as the core refuses one.
  // (A profile cannot hold one; the record can.)
  std::string long_path = "C:";
  // "C:" plus 30 folders of 11 characters plus "\signCert.der" gives a 345-character path.
  for (int i = 0; i < 30; ++i) long_path += "\\dddddddddd";
  long_path += "\\signCert.der";
  Put(long_path, Fixture("npki/user/signCert.der"));
  // Value-initialized, so every byte the strcpy calls leave alone is zero.
  codemint::mwxCredentials credentials{};
  std::strcpy(credentials.certPath, long_path.c_str());
  std::strcpy(credentials.keyPath, "C:\\npki\\signPri.key");
  std::strcpy(credentials.passwd, "test1234!");
  std::string payload = "payload";
  // 0x202003 is kCauseCryptoCore with the core's number 0x2003 and no stage bits. The payload is
  // left as it was.
  EXPECT_EQ(codemint::SignPayload(credentials, payload), 0x202003u);
  EXPECT_EQ(payload, "payload");
  // The whole reply for the absent certificate file, in code page 949, ending in 0X04510000.
  EXPECT_STREQ(CMX_CreateMatrix(h, "S", "doc", "p1$", "SPDF%C:\\doc\\a.pdf$", "C:\\f\\1.bin$"),
               cp949::FromUtf8("FAIL$전자서명에 실패하였습니다. 파일 경로명 및 접근권한을 확인하십시오. $0X04510000$")
                   .c_str());
}

// One file for the whole payload, or the compressed payload handed out.
TEST_F(BarcodeIssueTest, ProcessLevelTwoGivesTheCompressedPayload) {
  ProfileOptions o;
  o.processlevel = 2;
  void* h = Load(o);
  const std::string data = RandomBytes(100, 7);
  // Two pages are named, but processlevel 2 hands out the one compressed payload.
  const Issued bytes = Matrix2Bin(h, "p1$p2$", 0, 0, ItemBytes(165, 17, data));
  ASSERT_TRUE(bytes.handed_out);
  EXPECT_EQ(bytes.reply, "OK$" + std::to_string(bytes.output.size()) + "$");
  EXPECT_EQ(DecodeItems(Inflate(bytes.output)).back().value, data);
  // Only the first output name is used at this level; the second must not be created.
  const Issued files = Matrix2Bin(h, "p1$p2$", 1, 0, ItemBytes(165, 17, data), "C:\\f\\all.bin$C:\\f\\unused.bin$");
  EXPECT_FALSE(files.handed_out);
  const std::string written = Get("C:\\f\\all.bin");
  EXPECT_EQ(files.reply, "OK$" + std::to_string(written.size()) + "$");
  EXPECT_EQ(DecodeItems(Inflate(written)).back().value, data);
  EXPECT_FALSE(Exists("C:\\f\\unused.bin"));
}

// Output files are created or replaced, never reached through a link: a
// link planted at the name is replaced by the file.
TEST_F(BarcodeIssueTest, OutputFilesAreNotFollowedThroughLinks) {
  ProfileOptions o;
  o.convert2img = 0;
  void* h = Load(o);
  Put("C:\\f\\target.txt", "keep me");
  Put("C:\\f\\old.bin", std::string(5000, 'z'));
  // A link at the output name pointing to another file; the call must replace the link and leave
  // target.txt as it was.
  ASSERT_EQ(symlink(Host("C:\\f\\target.txt").c_str(), Host("C:\\f\\link.bin").c_str()), 0);
  const Issued linked = Matrix2Bin(h, "p1$", 1, 0, ItemBytes(165, 17, "d"), "C:\\f\\link.bin$");
  ASSERT_EQ(ReplyLengths(linked.reply).size(), 1u) << linked.reply;
  EXPECT_EQ(Get("C:\\f\\target.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(Host("C:\\f\\link.bin")));
  EXPECT_EQ(Get("C:\\f\\link.bin").size(), ReplyLengths(linked.reply)[0]);
  // A disk that fills up fails the call and keeps the old file.
  {
    // While this object lives, the process may not write more than 16 bytes to a file, so the
    // write of the record fails.
    testing_support::FileSizeLimit limit(16);
    const Issued full = Matrix2Bin(h, "p1$", 1, 0, ItemBytes(165, 17, "d"), "C:\\f\\old.bin$");
    // 0x08070000 is kStagePageFiles with kCauseFileWrite.
    EXPECT_EQ(CodeOf(full.reply), 0x08070000u) << full.reply;
  }
  EXPECT_EQ(Get("C:\\f\\old.bin"), std::string(5000, 'z'));
  // An existing file is emptied before the record goes in.
  const Issued replaced = Matrix2Bin(h, "p1$", 1, 0, ItemBytes(165, 17, "d"), "C:\\f\\old.bin$");
  const std::vector<size_t> lengths = ReplyLengths(replaced.reply);
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_EQ(Get("C:\\f\\old.bin").size(), lengths[0]);
}

// The reply grows with the pages (past the 2048-byte buffer of the handle
// export and the 4096-byte one of the flat family); what bounds the pages is
// the output the caller receives with an int length, checked before the
// first page is drawn, each image counted at its most.
TEST_F(BarcodeIssueTest, PagesAreBoundedByTheOutputNotTheReply) {
  // 0x0917C017 is kStageBarcode with OwnCause(0x170000): 0x170000 | 0xC000 | 0x17 gives 0x17C017.
  const std::string too_large = testing_support::Cp949(
      "FAIL$바코드 생성이 실패하였습니다. 출력 데이터가 너무 커서 한 번에 생성할 수 없습니다. 페이지 수 또는 바코드 "
      "크기를 줄이십시오. $0X0917C017$");
  struct Case {
    const char* name;
    int convert2img;
    int matrix_width;
    size_t pages;
    bool flat;
    bool issued;
  };
  // Pairs such as 255/256 records and 126/127 widest images sit on either side of a boundary. The
  // refused cases must return the exact too-large reply and hand out nothing.
  const Case cases[] = {
      {"255 records", 0, 600, 255, false, true},
      {"256 records", 0, 600, 256, false, true},
      {"700 records through the flat family", 0, 600, 700, true, true},
      {"256 images", 1, 600, 256, false, true},
      {"5,447 images of 600 dots", 1, 600, 5447, false, false},
      {"1,425 images of the control's 1,200 dots", 1, 1200, 1425, true, false},
      {"126 images of the widest matrix, the most that fit", 1, 4096, 126, false, true},
      {"127 images of the widest matrix", 1, 4096, 127, false, false},
  };
  const std::string data = RandomBytes(3000, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileOptions o;
    o.convert2img = c.convert2img;
    o.matrix_width = c.matrix_width;
    o.pages = Names(c.pages);
    Issued out;
    const int64_t before = std::time(nullptr);
    if (c.flat) {
      // The flat family needs the global profile and frees through FreeCreateMatrix2Bin, which
      // also accepts the null left by a refused call.
      ASSERT_STREQ(LoadProfileData(ProfileXml(o).c_str()), "OK$");
      unsigned char* bytes = nullptr;
      int length = -1;
      const std::string items = ItemBytes(165, 17, data);
      out.reply = CreateMatrix2Bin("SN-0001", "doc", PageList(c.pages).c_str(), 0, &bytes, &length, nullptr, 0, nullptr,
                                   reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
      out.handed_out = bytes != nullptr;
      if (bytes) out.output.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
      FreeCreateMatrix2Bin(reinterpret_cast<void**>(&bytes));
    } else {
      out = Matrix2Bin(Load(o), PageList(c.pages), 0, 0, ItemBytes(165, 17, data));
    }
    const int64_t after = std::time(nullptr);
    if (!c.issued) {
      EXPECT_EQ(out.reply, too_large);
      EXPECT_FALSE(out.handed_out);
      continue;
    }
    ASSERT_TRUE(out.handed_out) << out.reply.substr(0, 200);
    const std::vector<std::string> blobs = SplitBlobs(out.output);
    const std::vector<size_t> lengths = ReplyLengths(out.reply);
    ASSERT_EQ(blobs.size(), c.pages);
    ASSERT_EQ(lengths.size(), c.pages);
    for (size_t i = 0; i < c.pages; ++i) EXPECT_EQ(blobs[i].size(), lengths[i]);
    if (c.convert2img == 0) {
      const auto slices = CheckPageRecords(blobs, {"SN-0001", "doc"}, Names(c.pages));
      CheckRawPayload(Inflate(JoinSlices(slices)), data, before, after);
      continue;
    }
    // The first and the last image read back as their pages' records.
    const std::string dir = testing_support::ScratchDir("many");
    // Only the first and last images are decoded, which keeps zbar runs down when there are
    // thousands of pages.
    for (size_t i : {size_t{0}, c.pages - 1}) {
      const std::string path = dir + "/page" + std::to_string(i + 1) + ".bmp";
      testing_support::WriteFile(path, blobs[i]);
      const auto record = symbol_reader::ReadQrCode(path);
      ASSERT_TRUE(record.has_value()) << "page " << i + 1;
      const std::vector<Item> items = DecodeItems(*record);
      ASSERT_GE(items.size(), 4u);
      EXPECT_EQ(items[3].value, Int(static_cast<int32_t>(i + 1)));  // the page index, after slice, height, width
    }
  }
}

// A page whose matrix is wider than the engine draws is refused before any
// page is drawn, with the engine's number for a width out of range; the
// widest it draws issues.
TEST_F(BarcodeIssueTest, MatrixWidthBeyondTheEnginesIsRefusedBeforeDrawing) {
  struct Case {
    const char* name;
    std::vector<int> widths;  // per page
    bool signed_data;         // through CMX_CreateMatrixSignedOrgData (first page)
    uint32_t code;
  };
  // The "only the last page too wide" case shows that every page's width is checked before the
  // first page is drawn.
  const Case cases[] = {
      {"widest the engine draws", {4096}, false, 0},
      {"one dot wider", {4097}, false, 0x0930FE14},
      {"only the last page too wide", {600, 600, 4097}, false, 0x0930FE14},
      {"the 20,000 dots that asked for 800 MB", {20000}, false, 0x0930FE14},
      {"signed data, widest", {4096}, true, 0},
      {"signed data, one dot wider", {4097}, true, 0x0930FE14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileOptions o;
    o.pages = Names(c.widths.size());
    std::string xml = ProfileXml(o);
    // Each search starts past the previous replacement, so the k-th page's MatrixSize gets
    // widths[k].
    size_t at = 0;
    for (int w : c.widths) {
      const std::string from = "MatrixSize width=\"600\"";
      at = xml.find(from, at);
      ASSERT_NE(at, std::string::npos);
      const std::string to = "MatrixSize width=\"" + std::to_string(w) + "\"";
      xml.replace(at, from.size(), to);
      at += to.size();
    }
    void* h = LoadXml(xml);
    std::string reply;
    std::string image;
    const std::string data = RandomBytes(300, 11);
    if (c.signed_data) {
      char* out = nullptr;
      int length = -1;
      // The signed-data export draws only the first page, so one width decides its case.
      reply = CMX_CreateMatrixSignedOrgData(h, "SN", "doc", "p1$", reinterpret_cast<const unsigned char*>(data.data()),
                                            static_cast<int>(data.size()), &out, &length, "SPDF");
      EXPECT_EQ(out != nullptr, c.code == 0);
      if (out) image.assign(out, static_cast<size_t>(length));
      CMX_Free(out);
    } else {
      const Issued out = Matrix2Bin(h, PageList(c.widths.size()), 0, 0, ItemBytes(165, 17, data));
      reply = out.reply;
      EXPECT_EQ(out.handed_out, c.code == 0);
      if (out.handed_out) image = SplitBlobs(out.output).at(0);
    }
    EXPECT_EQ(CodeOf(reply), c.code) << reply;
    if (c.code != 0) {
      // A refusal carries the engine's name for the width error in the text as well as its number
      // 0xFE14.
      EXPECT_NE(reply.find("MATRIXWRITE_WIDTH_OR_HEIGHT_PARAMETER_INVALID_ERROR"), std::string::npos) << reply;
      continue;
    }
    const int64_t width = BitmapWidth(image);
    // An issued image, even at the widest matrix, must come out wider than 3072 dots and no wider
    // than 4096.
    EXPECT_LE(width, 4096);
    EXPECT_GT(width, 3072);
  }
}

}  // namespace
