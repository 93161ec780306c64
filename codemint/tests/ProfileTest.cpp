/*
 * Drives the profile loader. LoadProfileData parses an XML profile, converts its names to code
 * page 949, checks each known element and attribute, and replies "OK$" or "FAIL$message$code$".
 * The result goes into the flat slot that GlobalProfile reads, and a refused profile leaves that
 * slot empty. The signing switch set by a CryptoModule outlives FreeProfile and later loads.
 * CMX_LoadProfile and CMX_FreeProfile work on registered handles instead. The fixture frees the
 * flat profile and clears the switch after every test, because both are process-wide.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Codemint.h"
#include "ControlProfile.h"
#include "Cp949.h"
#include "ProfileStore.h"
#include "FileTraps.h"
#include "TestSupport.h"
#include "VXTCore.h"
#include "WinPath.h"
#include "codemint/Profile.h"

namespace {

using codemint::GlobalProfile;
using codemint::mwxProfile;

// A UTF-8 profile around the given body.
std::string Utf8Profile(const std::string& body) {
  // The explicit UTF-8 declaration sends every name through the UTF-8 to code page 949 conversion.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Mintwork>" + body + "</Mintwork>";
}
// Many cases append this Module because it needs only a version; the refusal cases show that a
// Module without one is refused.
const std::string kModule = "<Module version=\"1\"/>";

class ProfileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeProfile();
    codemint::SetSigningSwitch(false);
  }
};

TEST_F(ProfileTest, TheControlsProfileLoads) {
  codemint::SetSigningSwitch(true);  // the CryptoModule's protecttype turns it off
  const std::string xml = ControlProfile("주민등록표 등본", {"첫째장", "둘째장"});
  // xmllint checks the fixture on its own, so a failure further down points at the loader rather
  // than at the XML.
  ASSERT_EQ(testing_support::RunCommand("xmllint --noout -", xml).exit_code, 0) << "the fixture is well-formed";
  ASSERT_STREQ(LoadProfileData(xml.c_str()), "OK$");
  const mwxProfile* p = GlobalProfile();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(codemint::SigningSwitch());
  // These values come from the ControlProfile fixture. Names are compared in their code page 949
  // form, since that is the text the profile holds.
  EXPECT_EQ(p->convert2img, 1);
  EXPECT_EQ(p->processlevel, 0);
  EXPECT_EQ(p->sitecode, 105);
  EXPECT_STREQ(p->version, "2.3.1.2");
  EXPECT_EQ(p->dpi, 450);
  ASSERT_NE(p->first_doc, nullptr);
  EXPECT_EQ(std::string(p->first_doc->name), cp949::FromUtf8("주민등록표 등본"));
  // The fixture gives no validint, which leaves -1, as the AcceptedShapes cases also show.
  EXPECT_EQ(p->first_doc->validint, -1);
  const codemint::mwxPage* pg = p->first_doc->first_page;
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(std::string(pg->name), cp949::FromUtf8("첫째장"));
  EXPECT_EQ(pg->width, 10200);
  EXPECT_EQ(pg->matrix_width, 1200);
  EXPECT_EQ(pg->matrix_minheight, 0);
  // Pages form a singly linked list in document order that ends in a null next.
  ASSERT_NE(pg->next, nullptr);
  EXPECT_EQ(std::string(pg->next->name), cp949::FromUtf8("둘째장"));
  EXPECT_EQ(pg->next->next, nullptr);
}

TEST_F(ProfileTest, HanjaAndSymbolsSurviveBothEncodings) {
  const std::string name_utf8 = "㈜한국 行政";
  // The same name is loaded through the fixture's own declared encoding and then through a UTF-8
  // profile, and both must give identical code page 949 bytes.
  ASSERT_STREQ(LoadProfileData(ControlProfile(name_utf8, {"p"}).c_str()), "OK$");
  EXPECT_EQ(std::string(GlobalProfile()->first_doc->name), cp949::FromUtf8(name_utf8));
  ASSERT_STREQ(LoadProfileData(Utf8Profile("<Doc name=\"" + name_utf8 + "\"/>" + kModule).c_str()), "OK$");
  EXPECT_EQ(std::string(GlobalProfile()->first_doc->name), cp949::FromUtf8(name_utf8));
}

TEST_F(ProfileTest, CharactersOutsideTheCodePageBecomeOneMarkPerByte) {
  // é has no code in the page, so each of its two UTF-8 bytes becomes one '?', while 가 keeps its
  // two-byte code.
  ASSERT_STREQ(LoadProfileData(Utf8Profile("<Doc name=\"가é\"/>" + kModule).c_str()), "OK$");
  EXPECT_STREQ(GlobalProfile()->first_doc->name, "\xB0\xA1??");
}

TEST_F(ProfileTest, AcceptedShapes) {
  struct Case {
    const char* name;
    std::string body;
    int32_t validint;
    int32_t sitecode;
  };
  // validint is read as a leading number: blanks are skipped, reading stops at the first
  // non-digit, and an empty value counts as absent. Elements off their expected path, such as a
  // Page not under a Doc, are not checked, so the Page's bad width refuses nothing.
  const Case cases[] = {
      {"validint absent", "<Doc name=\"d\"/>" + kModule, -1, 0},
      {"validint empty", "<Doc name=\"d\" validint=\"\"/>" + kModule, -1, 0},
      {"validint 0", "<Doc name=\"d\" validint=\"0\"/>" + kModule, 0, 0},
      {"validint with blanks and tail", "<Doc name=\"d\" validint=\"  -12abc\"/>" + kModule, -12, 0},
      {"sitecode 0 accepted", "<Doc name=\"d\"/><Module sitecode=\"0\" version=\"v\"/>", -1, 0},
      {"elements under other paths are ignored",
       "<Doc name=\"d\"/><Page name=\"\" width=\"-5\"/><Other><Doc/></Other>" + kModule, -1, 0},
      {"text content is ignored", "<Doc name=\"d\">text</Doc>" + kModule, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_STREQ(LoadProfileData(Utf8Profile(c.body).c_str()), "OK$");
    EXPECT_EQ(GlobalProfile()->first_doc->validint, c.validint);
    EXPECT_EQ(GlobalProfile()->first_doc->first_page, nullptr);
    EXPECT_EQ(GlobalProfile()->sitecode, c.sitecode);
  }
}

TEST_F(ProfileTest, RefusedProfilesGiveTheirMessageAndCode) {
  struct Case {
    const char* name;
    std::string xml;
    const char* reply_utf8;
  };
  // Three hundred nested elements that are well formed and carry no attributes, so depth is the
  // only thing wrong.
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "<Deeper>";
    for (int i = 0; i < 300; ++i) s += "</Deeper>";
    return s;
  }();
  // Every refusal ends with the code 0X11000001. The messages are kept here in UTF-8 and converted
  // to code page 949 before the comparison. When height and width are both -1 the height message
  // comes, so height is checked first. A name of 128 characters is too long. Encoding names must
  // match in case: "Euc-Kr" fails where "euc-kr" is read.
  const Case cases[] = {
      {"page width -1", Utf8Profile("<Doc name=\"d\"><Page name=\"p\" width=\"-1\"/></Doc>"),
       "FAIL$page 노드에  width가 잘못되었습니다.$0X11000001$"},
      {"page height -1 is checked first", Utf8Profile("<Doc name=\"d\"><Page name=\"p\" width=\"-1\" height=\"-1\"/></Doc>"),
       "FAIL$page 노드에  height 가 잘못되었습니다.$0X11000001$"},
      {"page without name", Utf8Profile("<Doc name=\"d\"><Page width=\"1\"/></Doc>"),
       "FAIL$page 노드에  name 속성이 없습니다$0X11000001$"},
      {"Doc attribute with a capital", Utf8Profile("<Doc Name=\"d\"/>"), "FAIL$'Name' is unknown attr name.$0X11000001$"},
      {"Doc without name", Utf8Profile("<Doc validstr=\"x\"/>"), "FAIL$Doc 노드에  name 속성이 없습니다$0X11000001$"},
      {"Module without version", Utf8Profile("<Module sitecode=\"1\"/>"),
       "FAIL$Module 노드에 version이 잘못되었습니다.$0X11000001$"},
      {"Module sitecode -1", Utf8Profile("<Module sitecode=\"-1\" version=\"v\"/>"),
       "FAIL$Module 노드에  sitecode가 잘못되었습니다.$0X11000001$"},
      {"MatrixSize max -1", Utf8Profile("<Doc name=\"d\"><Page name=\"p\"><MatrixSize maxheight=\"-1\"/></Page></Doc>"),
       "FAIL$matrixSize 노드에  max 가 잘못되었습니다.$0X11000001$"},
      {"MatrixModule convert2img -1", Utf8Profile("<Module version=\"v\"><MatrixModule convert2img=\"-1\"/></Module>"),
       "FAIL$MatrixModule 노드에  convert2img가 잘못되었습니다.$0X11000001$"},
      {"Cert with an unknown attribute", Utf8Profile("<Cert colour=\"red\"/>"),
       "FAIL$'colour' is unknown attribute name.$0X11000001$"},
      {"Cert without certPath", Utf8Profile("<Cert keyPath=\"k\" passwd=\"p\"/>"),
       "FAIL$Cert 노드에  certPath가 잘못되었습니다.$0X11000001$"},
      {"Cert without passwd", Utf8Profile("<Cert certPath=\"c\" keyPath=\"k\"/>"),
       "FAIL$Cert 노드의 passwd가 잘못되었습니다$0X11000001$"},
      {"Cert signprofile yes without path", Utf8Profile("<Cert certPath=\"c\" keyPath=\"k\" passwd=\"p\" signprofile=\"yes\"/>"),
       "FAIL$Cert 노드의 profilepath가 잘못되었습니다$0X11000001$"},
      {"CryptoModule signing without certPath", Utf8Profile("<Module version=\"v\"><CryptoModule keyPath=\"k\"/></Module>"),
       "FAIL$CryptoModule 노드에  certPath가 잘못되었습니다.$0X11000001$"},
      {"CryptoModule signing without keyPath", Utf8Profile("<Module version=\"v\"><CryptoModule certPath=\"c\"/></Module>"),
       "FAIL$CrytoModule 노드에 keyPath가 잘못되었습니다.$0X11000001$"},
      {"CryptoModule signing without passwd",
       Utf8Profile("<Module version=\"v\"><CryptoModule certPath=\"c\" keyPath=\"k\"/></Module>"),
       "FAIL$CryptoModule 노드의 passwd가 잘못되었습니다$0X11000001$"},
      {"attribute value too long", Utf8Profile("<Doc name=\"" + std::string(128, 'n') + "\"/>"),
       "FAIL$'name' attr value is too long.$0X11000001$"},
      {"path too long", Utf8Profile(deep), "FAIL$경로가 너무 깁니다.$0X11000001$"},
      {"not well-formed", "<Mintwork><Doc name=\"d\"></Mintwork>", "FAIL$mismatched tag at line 1$0X11000001$"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-unknown\"?><Mintwork/>",
       "FAIL$unknown encoding at line 1$0X11000001$"},
      {"encoding names are case-sensitive", "<?xml version=\"1.0\" encoding=\"Euc-Kr\"?><Mintwork/>",
       "FAIL$unknown encoding at line 1$0X11000001$"},
      {"byte outside code page 949", "<?xml version=\"1.0\" encoding=\"euc-kr\"?><Mintwork a=\"\xC9\x41\"/>",
       "FAIL$not well-formed (invalid token) at line 1$0X11000001$"},
      {"empty text", "", "FAIL$no element found at line 1$0X11000001$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(LoadProfileData(c.xml.c_str())), cp949::FromUtf8(c.reply_utf8));
    EXPECT_EQ(GlobalProfile(), nullptr) << "a refused profile leaves nothing loaded";
  }
}

TEST_F(ProfileTest, SigningSwitchOutlivesTheProfiles) {
  const std::string signing =
      Utf8Profile("<Module version=\"v\"><CryptoModule certPath=\"c\" keyPath=\"k\" passwd=\"p\"/></Module>");
  // A CryptoModule with certPath, keyPath and passwd turns the switch on.
  ASSERT_STREQ(LoadProfileData(signing.c_str()), "OK$");
  EXPECT_TRUE(codemint::SigningSwitch());
  // FreeProfile clears the profile but not the switch. Only a CryptoModule with protecttype "none"
  // turns it off, and a later profile without a CryptoModule keeps it off.
  FreeProfile();
  ASSERT_STREQ(LoadProfileData(Utf8Profile(kModule).c_str()), "OK$");
  EXPECT_TRUE(codemint::SigningSwitch()) << "a profile without CryptoModule leaves it as it was";
  ASSERT_STREQ(
      LoadProfileData(Utf8Profile("<Module version=\"v\"><CryptoModule protecttype=\"none\"/></Module>").c_str()),
      "OK$");
  EXPECT_FALSE(codemint::SigningSwitch());
  ASSERT_STREQ(LoadProfileData(Utf8Profile(kModule).c_str()), "OK$");
  EXPECT_FALSE(codemint::SigningSwitch());
}

TEST_F(ProfileTest, SignprofileWithoutYesBecomesNone) {
  // Certs are linked in document order. A signprofile of anything but "yes" is stored as "none",
  // while "yes" also needs a profilepath.
  ASSERT_STREQ(LoadProfileData(Utf8Profile("<Cert id=\"a\" certPath=\"c\" keyPath=\"k\" passwd=\"p\" signprofile=\"no\"/>"
                                           "<Cert id=\"b\" certPath=\"c\" keyPath=\"k\" passwd=\"p\" "
                                           "signprofile=\"yes\" profilepath=\"x.spf\"/>")
                                   .c_str()),
               "OK$");
  const codemint::mwxCert* c = GlobalProfile()->first_cert;
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->credentials.signprofile, "none");
  ASSERT_NE(c->next, nullptr);
  EXPECT_STREQ(c->next->credentials.signprofile, "yes");
  EXPECT_STREQ(c->next->id, "b");
}

// passwdc is the password enciphered under the crypto core's shared key
// (its built-in default here), made by openssl as the issuing side would.
std::string Passwdc(const std::string& password) {
  // SEED-CBC comes from OpenSSL's legacy provider, so that provider is loaded alongside the
  // default one. -a -A gives base64 on a single line, and the key and IV are sixteen ASCII bytes
  // passed as hex.
  auto enc = testing_support::RunCommand(
      "openssl enc -e -seed-cbc -provider legacy -provider default -a -A "
      "-K " + testing_support::ToHex(reinterpret_cast<const uint8_t*>("VXTCoreSharedKey"), 16) +
      " -iv " + testing_support::ToHex(reinterpret_cast<const uint8_t*>("VXTCoreSharedIV0"), 16),
      password);
  // A failed openssl run is reported here but its output is still returned, and callers check that
  // output for emptiness.
  EXPECT_EQ(enc.exit_code, 0);
  return enc.output;
}

TEST_F(ProfileTest, EncipheredPasswordsAreOpenedByTheCore) {
  // QXInit with a null argument returns 0 and sets up the crypto core that opens passwdc.
  ASSERT_EQ(QXInit(nullptr), 0);
  const std::string passwdc = Passwdc("secret-pw");
  ASSERT_FALSE(passwdc.empty());
  // The CryptoModule carries both passwd and passwdc, and the checks below show that the
  // deciphered passwdc wins.
  ASSERT_STREQ(LoadProfileData(Utf8Profile("<Cert id=\"a\" certPath=\"c\" keyPath=\"k\" passwdc=\"" + passwdc + "\"/>"
                                           "<Module version=\"v\"><CryptoModule certPath=\"c\" keyPath=\"k\" "
                                           "passwd=\"ignored\" passwdc=\"" + passwdc + "\"/></Module>")
                                   .c_str()),
               "OK$");
  EXPECT_STREQ(GlobalProfile()->first_cert->credentials.passwd, "secret-pw");
  EXPECT_STREQ(GlobalProfile()->credentials.passwd, "secret-pw") << "a deciphered passwdc takes the place of passwd";

  struct Case {
    const char* name;
    std::string body;
    const char* reply_utf8;
  };
  // One value is well-formed base64 that does not decipher, and the other is not base64 at all;
  // each gives its own element's message.
  const Case cases[] = {
      {"Cert", "<Cert certPath=\"c\" keyPath=\"k\" passwd=\"p\" passwdc=\"bm90LWNpcGhlcg==\"/>",
       "FAIL$Cert 노드의 passwdc 복호화에 실패하였습니다 $0X11000001$"},
      {"CryptoModule", "<Module version=\"v\"><CryptoModule certPath=\"c\" keyPath=\"k\" passwdc=\"@@\"/></Module>",
       "FAIL$CryptoModule 노드의 passwdc 복호화에 실패하였습니다 $0X11000001$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(LoadProfileData(Utf8Profile(c.body).c_str())), cp949::FromUtf8(c.reply_utf8));
  }
}

// A program that loads a profile first and initialises the core later (or
// never) still gets its enciphered passwords opened: run in a process of its
// own, where nothing has called QXInit.
TEST_F(ProfileTest, EncipheredPasswordsOpenInAFreshProcess) {
  const std::string passwdc = Passwdc("fresh-pw");
  ASSERT_FALSE(passwdc.empty());
  const std::string xml = Utf8Profile("<Cert id=\"a\" certPath=\"c\" keyPath=\"k\" passwdc=\"" + passwdc + "\"/>" +
                                      kModule);
  // The threadsafe style runs the block in a newly started copy of the test program. The child
  // therefore has none of the QXInit state from earlier tests, which a forked child would inherit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the child, QXHash answering QX_ERR_NOT_INITIALISED proves the core is fresh. Exit 3 means
  // it was not fresh, 2 means the load or the deciphered password was wrong, and 0 means both
  // held.
  EXPECT_EXIT(
      {
        unsigned char* digest = nullptr;
        int n = 0;
        const unsigned char byte = 0;
        const bool fresh = QXHash(4, 0, &byte, 1, &digest, &n) == QX_ERR_NOT_INITIALISED;
        const bool loaded = std::string(LoadProfileData(xml.c_str())) == "OK$" &&
                            std::string(GlobalProfile()->first_cert->credentials.passwd) == "fresh-pw";
        std::exit(fresh ? (loaded ? 0 : 2) : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ProfileTest, HandlesAndTheFlatProfile) {
  // FreeProfile returns 0 even when nothing is loaded.
  EXPECT_EQ(FreeProfile(), 0) << "nothing loaded";
  const std::string dir = testing_support::ScratchDir("profiles");
  testing_support::WriteFile(dir + "/profile.xml", Utf8Profile("<Doc name=\"d\"/>" + kModule));
  const std::string path = testing_support::MachinePath(dir + "/profile.xml");
  void* handle = nullptr;
  // The handle family loads into a registered handle and writes it through the second argument.
  ASSERT_STREQ(CMX_LoadProfile(path.c_str(), &handle), "OK$");
  EXPECT_TRUE(codemint::IsRegistered(handle));
  EXPECT_EQ(GlobalProfile(), nullptr) << "the handle family leaves the flat profile alone";
  EXPECT_EQ(CMX_FreeProfile(handle), 0);
  EXPECT_FALSE(codemint::IsRegistered(handle));
  // After the first free the handle is unregistered, so the second call finds nothing to free and
  // still returns 0.
  EXPECT_EQ(CMX_FreeProfile(handle), 0) << "a freed handle is not freed twice";

  // A missing file replies with code 0X80010000 and clears the handle, which until now still held
  // the freed value.
  EXPECT_EQ(std::string(CMX_LoadProfile((dir + "/missing.xml").c_str(), &handle)),
            cp949::FromUtf8("FAIL$일반적인 에러가 발생하였습니다. 파일 경로명 및 접근권한을 확인하십시오. $0X80010000$"));
  EXPECT_EQ(handle, nullptr);

  ASSERT_STREQ(LoadProfile1(path.c_str()), "OK$");
  const mwxProfile* first = GlobalProfile();
  ASSERT_NE(first, nullptr);
  // LoadProfileData frees the current flat profile before it parses. So the unclosed root is
  // refused with nothing loaded, and the freed profile is no longer registered.
  EXPECT_NE(std::string(LoadProfileData("<Mintwork>")), "OK$");
  EXPECT_EQ(GlobalProfile(), nullptr) << "the first was freed before the second was refused";
  EXPECT_FALSE(codemint::IsRegistered(first));
  // CMX_adTest replies "OK$$$", and CMX_javaBate_javaBate hands back the pointer it is given.
  EXPECT_STREQ(CMX_adTest(), "OK$$$");
  int x;
  EXPECT_EQ(CMX_javaBate_javaBate(&x), &x);
}

// A profile named by a FIFO, a device or a folder fails at once with the
// open cause; nothing waits for a writer that never comes.
TEST_F(ProfileTest, ProfilesThatAreNoRegularFilesFailAtOnce) {
  const std::string dir = testing_support::ScratchDir("odd-profiles");
  // An open for reading on this FIFO would block with no writer. The link to /dev/zero reads
  // without end, and the folder cannot be read as a file.
  testing_support::BlockingFifo fifo(dir + "/pipe.xml");
  ASSERT_TRUE(fifo.made());
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.xml").c_str()), 0);
  std::filesystem::create_directory(dir + "/folder.xml");
  for (const char* name : {"pipe.xml", "zero.xml", "folder.xml"}) {
    SCOPED_TRACE(name);
    void* handle = nullptr;
    const std::string reply = CMX_LoadProfile(testing_support::MachinePath(dir + "/" + name).c_str(), &handle);
    // All three give the open-failure code 0X80020000 in the reply and leave the handle null.
    EXPECT_NE(reply.find("$0X80020000$"), std::string::npos) << reply;
    EXPECT_EQ(handle, nullptr);
  }
  // reader_waited being false shows the FIFO was turned away before any blocking open.
  EXPECT_FALSE(fifo.reader_waited());
}

}  // namespace
