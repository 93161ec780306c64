/*
 * Exercises the engine through its exported calls against a three-page fixture PDF in a scratch
 * folder that the path layer maps as drive C:. Each fixture test allocates an engine and creates
 * its window under a host window. The host's procedure records the WPARAM of every document-event
 * message in g_events, and TearDown frees both. The tests cover opening by file, file: URL and
 * memory in several path encodings, refusals, posted event order, form data kept per document,
 * search and zoom limits. Two tests without the fixture check calls on a missing or freed handle.
 */
#include "LeafviewEngine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Cp949.h"
#include "FileTraps.h"
#include "PdfFixture.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;

// Filled only when posted messages are dispatched by PumpMessages, so a test can tell posted
// events from sent ones.
std::vector<WPARAM> g_events;
// Every message, recorded or not, is answered 0 without default handling.
LRESULT HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == LEAFVIEW_WM_DOCEVENT) g_events.push_back(wp);
  return 0;
}

class EngineTest : public ::testing::Test {
 protected:
  // Names "C:\..." land under root + "/c", so pdf_ "C:\three pages.pdf" is dir_ + "/three
  // pages.pdf"; the ScopedMachine is held in machine_ until the fixture is destroyed.
  void SetUp() override {
    // The engine's files are files of the machine, here in the test's folder.
    winpath::Machine machine;
    machine.root = ScratchDir("engine");
    machine_ = std::make_unique<winpath::ScopedMachine>(machine);
    dir_ = machine.root + "/c";
    std::filesystem::create_directories(dir_);
    pdf_ = "C:\\three pages.pdf";
    ASSERT_TRUE(pdf_fixture::Make(dir_ + "/three pages.pdf", {"alpha one", "beta two", "alpha three"}, "Issued"));
    // pdfinfo confirms the fixture really has 3 pages before the engine's count is compared with
    // it.
    ASSERT_EQ(pdf_fixture::PdfinfoPages(dir_ + "/three pages.pdf"), 3);
    engine_ = LEAFVIEW_Alloc(0);
    ASSERT_NE(engine_, 0u);
    host_ = CreateWindowSimple(nullptr, 640, 480);
    SetWindowLongPtrA(host_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(HostProc));
    ASSERT_EQ(LEAFVIEW_Create(engine_, host_, 0, 0, 1), 0);
    // Cleared after Create, so nothing posted during setup is counted by a test.
    g_events.clear();
  }
  void TearDown() override {
    LEAFVIEW_Free(engine_);
    DestroyWindow(host_);
  }
  std::unique_ptr<winpath::ScopedMachine> machine_;
  std::string dir_;   // host folder of drive C:
  std::string pdf_;   // the machine's path of the document
  LEAFVIEW_HANDLE engine_ = 0;
  HWND host_ = nullptr;
};

// Each case closes first, so the count of 0 proves the previous case's document is gone; 3 pages,
// page 1 and the fixture's title "Issued" must then come from this case's open.
TEST_F(EngineTest, OpensFromFileUrlAndMemoryWithPdfinfoPageCount) {
  struct Case {
    const char* name;
    int (*open)(LEAFVIEW_HANDLE, const std::string&);
  };
  const Case cases[] = {
      {"file", [](LEAFVIEW_HANDLE e, const std::string& p) { return LEAFVIEW_Open(e, p.c_str(), -1); }},
      {"file url", [](LEAFVIEW_HANDLE e, const std::string&) {
         return LEAFVIEW_OpenURL(e, "file:///C:/three%20pages.pdf");
       }},
      {"file url without a drive", [](LEAFVIEW_HANDLE e, const std::string&) {
         // Expected to succeed, so a URL path without a drive letter still names the file on C:
         // here.
         return LEAFVIEW_OpenURL(e, "file:///three%20pages.pdf");
       }},
      {"memory", [](LEAFVIEW_HANDLE e, const std::string& p) { return LEAFVIEW_LoadPDF(e, p.c_str()); }},
      {"memory, encoded path", [](LEAFVIEW_HANDLE e, const std::string& p) {
         // The encoded text goes straight into the next call, before any other call on the engine
         // could replace it.
         return LEAFVIEW_LoadPDFEnc(e, LEAFVIEW_EncodeParam(e, p.c_str()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LEAFVIEW_Close(engine_);
    EXPECT_EQ(LEAFVIEW_GetNumPages(engine_), 0);
    ASSERT_EQ(c.open(engine_, pdf_), 0);
    EXPECT_EQ(LEAFVIEW_GetNumPages(engine_), 3);
    EXPECT_EQ(LEAFVIEW_GetCurPage(engine_), 1);
    EXPECT_STREQ(LEAFVIEW_GetProperty(engine_, "Title"), "Issued");
  }
}

// A Hangul path reaches the engine in three forms: raw code page 949 bytes,
// code page 949 escapes (what older pages and EncodeParam write) and UTF-8
// escapes (what standard URL functions write). All name the same file.
TEST_F(EngineTest, OpensAHangulPathInEveryUrlForm) {
  const std::string folder = dir_ + "/docs/\xed\x95\x9c\xea\xb8\x80 \xed\x8f\xb4\xeb\x8d\x94";  // "한글 폴더"
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(dir_ + "/three pages.pdf", folder + "/\xeb\xac\xb8\xec\x84\x9c 1.pdf");  // "문서 1.pdf"
  // The machine's name in code page 949 bytes, from which every case below is derived.
  const std::string machine_path = cp949::FromUtf8("C:/docs/\xed\x95\x9c\xea\xb8\x80 \xed\x8f\xb4\xeb\x8d\x94/"
                                                   "\xeb\xac\xb8\xec\x84\x9c 1.pdf");
  // Every byte but letters, digits and the separators as an escape.
  auto escaped = [](const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      // isalnum is false for bytes of 0x80 and above, so every high byte of the code page is
      // escaped; a blank becomes "%20", and "%%%02X" fills the four-byte buffer with three
      // characters and the terminator.
      if (std::isalnum(c) || c == '/' || c == ':' || c == '.') {
        out.push_back(static_cast<char>(c));
      } else {
        char e[4];
        std::snprintf(e, sizeof e, "%%%02X", c);
        out += e;
      }
    }
    return out;
  };
  std::string raw;  // code page 949 bytes as they are, blanks escaped
  // Only blanks are escaped here, so the high bytes stay raw inside the URL.
  for (char c : machine_path) raw += c == ' ' ? std::string("%20") : std::string(1, c);
  struct Case {
    const char* name;
    bool url;  // OpenURL, else LoadPDFEnc
    std::string text;
  };
  const Case cases[] = {
      {"raw code page 949", true, "file:///" + raw},
      {"code page 949 escapes", true, "file:///" + escaped(machine_path)},
      {"UTF-8 escapes", true,
       "file:///C:/docs/%ED%95%9C%EA%B8%80%20%ED%8F%B4%EB%8D%94/%EB%AC%B8%EC%84%9C%201.pdf"},
      {"UTF-8 escapes in lower case, localhost", true,
       "file://localhost/C:/docs/%ed%95%9c%ea%b8%80%20%ed%8f%b4%eb%8d%94/%eb%ac%b8%ec%84%9c%201.pdf"},
      {"encoded path, code page 949", false, LEAFVIEW_EncodeParam(engine_, machine_path.c_str())},
      {"encoded path, UTF-8", false, escaped(cp949::ToUtf8(machine_path))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LEAFVIEW_Close(engine_);
    const int rc = c.url ? LEAFVIEW_OpenURL(engine_, c.text.c_str()) : LEAFVIEW_LoadPDFEnc(engine_, c.text.c_str());
    ASSERT_EQ(rc, 0) << c.text;
    EXPECT_EQ(LEAFVIEW_GetNumPages(engine_), 3);
  }
  // UTF-8 of a character the code page lacks (Thai ko kai) and the folder's
  // name taken for a file name no document.
  LEAFVIEW_Close(engine_);
  EXPECT_EQ(LEAFVIEW_OpenURL(engine_, "file:///C:/docs/%E0%B8%81.pdf"), -1);
  EXPECT_EQ(LEAFVIEW_OpenURL(engine_, "file:///C:/docs/%ED%95%9C%EA%B8%80%20%ED%8F%B4%EB%8D%94"), -1);
  EXPECT_EQ(LEAFVIEW_GetNumPages(engine_), 0);
}

TEST_F(EngineTest, RefusesWhatItCannotOpen) {
  // A file that merely begins with a PDF header must still be refused.
  testing_support::WriteFile(dir_ + "/junk.pdf", "%PDF-1.4 not really");
  EXPECT_EQ(LEAFVIEW_Open(engine_, "C:\\junk.pdf", -1), -1);
  EXPECT_EQ(LEAFVIEW_Open(engine_, "C:\\missing.pdf", -1), -1);
  // A host path is a path of the machine: the host's own file is not there.
  const std::string host_pdf = dir_ + "/three pages.pdf";
  // dir_ is a host path, which read as a machine path names nothing, so neither Open nor a file:
  // URL of it finds the file.
  EXPECT_EQ(LEAFVIEW_Open(engine_, host_pdf.c_str(), -1), -1);
  EXPECT_EQ(LEAFVIEW_OpenURL(engine_, ("file://" + host_pdf).c_str()), -1);
  EXPECT_EQ(LEAFVIEW_OpenURL(engine_, "http://example.invalid/a.pdf"), -1);
  // Neither an http URL nor a file: URL without "//" opens anything, and no failed attempt leaves
  // a document behind.
  EXPECT_EQ(LEAFVIEW_OpenURL(engine_, "file:relative.pdf"), -1);
  EXPECT_EQ(LEAFVIEW_GetNumPages(engine_), 0);
}

// A FIFO or device named as the document fails at once; a saved copy
// replaces a link planted at its name instead of writing through it.
TEST_F(EngineTest, OpensRegularFilesOnlyAndSavesWithoutFollowingLinks) {
  // reader_waited checks that rejecting the FIFO never blocked on it, as the header promises
  // "fails at once".
  testing_support::BlockingFifo fifo(dir_ + "/pipe.pdf");
  ASSERT_TRUE(fifo.made());
  // The link resolves to a device, which LoadPDF must refuse instead of reading from it.
  std::filesystem::create_symlink("/dev/zero", dir_ + "/zero.pdf");
  EXPECT_EQ(LEAFVIEW_Open(engine_, "C:\\pipe.pdf", -1), -1);
  EXPECT_EQ(LEAFVIEW_LoadPDF(engine_, "C:\\zero.pdf"), -1);
  EXPECT_FALSE(fifo.reader_waited());

  // The victim lies outside the machine's root; still holding its four bytes "kept" shows Save did
  // not write through planted.pdf.
  const std::string victim = ScratchDir("engine-victim") + "/victim";
  testing_support::WriteFile(victim, "kept");
  std::filesystem::create_symlink(victim, dir_ + "/planted.pdf");
  ASSERT_EQ(LEAFVIEW_Open(engine_, pdf_.c_str(), -1), 0);
  ASSERT_EQ(LEAFVIEW_Save(engine_, "C:\\planted.pdf"), 0);
  EXPECT_EQ(ReadFile(victim).size(), 4u);
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "/planted.pdf"));
  EXPECT_EQ(ReadFile(dir_ + "/planted.pdf"), ReadFile(dir_ + "/three pages.pdf"));
}

// Save, print and sign each post one event; none arrives before PumpMessages, and they arrive in
// call order: saved 2560, printed 41, signed 2561.
TEST_F(EngineTest, SavePrintAndSignPostTheirEventsInOrder) {
  ASSERT_EQ(LEAFVIEW_Open(engine_, pdf_.c_str(), -1), 0);
  ASSERT_EQ(LEAFVIEW_Save(engine_, "C:\\copy.pdf"), 0);
  EXPECT_EQ(ReadFile(dir_ + "/copy.pdf"), ReadFile(dir_ + "/three pages.pdf"));
  EXPECT_EQ(LEAFVIEW_PostMenuCommand(engine_, LEAFVIEW_CMD_PRINT), 0);
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "Sign", ""), "0");
  EXPECT_TRUE(g_events.empty()) << "events are posted, not sent";
  PumpMessages();
  EXPECT_EQ(g_events, (std::vector<WPARAM>{2560, 41, 2561}));
  // ClearLog=1 returns the log and empties it, so the next request answers ""; the test checks
  // only that ";3" appears in it.
  EXPECT_NE(std::string(LEAFVIEW_ProcessMsg(engine_, "GetPrintLog", "ClearLog=1")).find(";3"), std::string::npos);
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "GetPrintLog", "ClearLog=0"), "");
}

// With its host window gone the engine posts nowhere, even when a new window
// has taken the old handle.
TEST_F(EngineTest, ForgetsAHostWindowThatWasDestroyed) {
  ASSERT_EQ(LEAFVIEW_Open(engine_, pdf_.c_str(), -1), 0);
  const HWND old_host = host_;
  DestroyWindow(host_);
  host_ = CreateWindowSimple(nullptr, 10, 10);
  // The test depends on the new window reusing the destroyed handle, which is what could fool an
  // engine that kept the old one.
  ASSERT_EQ(host_, old_host);
  SetWindowLongPtrA(host_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(HostProc));
  // A null window shows the engine's own window went down with its host.
  EXPECT_EQ(LEAFVIEW_GetWindow(engine_), nullptr);
  EXPECT_EQ(LEAFVIEW_PostMenuCommand(engine_, LEAFVIEW_CMD_PRINT), 0);
  PumpMessages();
  EXPECT_TRUE(g_events.empty());
  // After a new Create the engine posts again, exactly one printed event.
  ASSERT_EQ(LEAFVIEW_Create(engine_, host_, 0, 0, 1), 0);
  EXPECT_EQ(LEAFVIEW_PostMenuCommand(engine_, LEAFVIEW_CMD_PRINT), 0);
  PumpMessages();
  EXPECT_EQ(g_events, std::vector<WPARAM>{LEAFVIEW_EVENT_PRINTED});
}

TEST_F(EngineTest, FormDataIsKeptPerDocument) {
  ASSERT_EQ(LEAFVIEW_Open(engine_, pdf_.c_str(), -1), 0);
  // Import decodes values; export writes the "+" of "Seoul+1" as "%20" and lists addr before name,
  // not in import order.
  ASSERT_EQ(LEAFVIEW_FormDataImportString(engine_, "name=%B0%A1&addr=Seoul+1"), 0);
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "GetFieldData", "Name=name"), "\xB0\xA1");
  EXPECT_STREQ(LEAFVIEW_FormDataExportString(engine_), "addr=Seoul%201&name=%B0%A1");
  // The required field counts 1 while empty; once filled the count is 0 and GetRequiredDataString
  // lists only that field.
  LEAFVIEW_ProcessMsg(engine_, "SetFieldRequired", "Name=phone&Flag=1");
  EXPECT_EQ(LEAFVIEW_CheckRequiredFields(engine_), 1);
  LEAFVIEW_ProcessMsg(engine_, "SetFieldData", "Name=phone&Data=010");
  EXPECT_EQ(LEAFVIEW_CheckRequiredFields(engine_), 0);
  EXPECT_STREQ(LEAFVIEW_GetRequiredDataString(engine_), "phone=010");
  const std::string file = "C:\\form.txt";
  ASSERT_EQ(LEAFVIEW_FormDataExport(engine_, file.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/form.txt"));
  // Reopening even the same file starts with no form data, so only the exported file brings
  // "phone" back.
  ASSERT_EQ(LEAFVIEW_Open(engine_, pdf_.c_str(), -1), 0);  // a new document starts empty
  EXPECT_STREQ(LEAFVIEW_FormDataExportString(engine_), "");
  ASSERT_EQ(LEAFVIEW_FormDataImport(engine_, file.c_str()), 0);
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "GetFieldData", "Name=phone"), "010");
}

TEST_F(EngineTest, SearchFindsPagesByText) {
  ASSERT_EQ(LEAFVIEW_Open(engine_, pdf_.c_str(), -1), 0);
  // alpha is on pages 1 and 3, so Search answers 2; SearchEx with Page=3 answers 3 and makes that
  // page current.
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "Search", "Keyword=alpha"), "2");
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "SearchEx", "Keyword=alpha&Page=3"), "3");
  EXPECT_EQ(LEAFVIEW_GetCurPage(engine_), 3);
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "SearchEx", "Keyword=beta&Page=1"), "0");
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(engine_, "Search", "Keyword=gamma"), "0");
}

// Names of the machine are code page 949; the host keeps them in UTF-8.
TEST_F(EngineTest, KoreanFileNamesOpenAndSave) {
  // The fixture is named in UTF-8 on the host while the engine gets the same name in code page
  // 949, and FileName echoes those bytes.
  ASSERT_TRUE(pdf_fixture::Make(dir_ + "/민원 서류.pdf", {"one"}));
  const std::string name = cp949::FromUtf8("C:\\민원 서류.pdf");
  ASSERT_EQ(LEAFVIEW_Open(engine_, name.c_str(), -1), 0);
  EXPECT_EQ(LEAFVIEW_GetNumPages(engine_), 1);
  EXPECT_EQ(std::string(LEAFVIEW_GetProperty(engine_, "FileName")), name);
  ASSERT_EQ(LEAFVIEW_Save(engine_, cp949::FromUtf8("C:\\사본.pdf").c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ + "/사본.pdf"), ReadFile(dir_ + "/민원 서류.pdf"));
}

// Handle 0 needs no fixture: counts answer 0, numbers -1, texts "" and the window null.
TEST(EngineNoHandle, EveryCallToleratesAMissingEngine) {
  const LEAFVIEW_HANDLE none = 0;
  EXPECT_EQ(LEAFVIEW_GetNumPages(none), 0);
  EXPECT_EQ(LEAFVIEW_Open(none, "x.pdf", -1), -1);
  EXPECT_EQ(LEAFVIEW_Close(none), -1);
  EXPECT_EQ(LEAFVIEW_SetZoom(none, 100), -1);
  EXPECT_EQ(LEAFVIEW_GetWindow(none), nullptr);
  EXPECT_EQ(LEAFVIEW_TranslateFrameAccelerator(none, WM_KEYDOWN, 0x22, 0), 0);
  EXPECT_STREQ(LEAFVIEW_ProcessMsg(none, "GetVersion", ""), "");
  EXPECT_STREQ(LEAFVIEW_GetProperty(none, "Title"), "");
  EXPECT_STREQ(LEAFVIEW_FormDataExportString(none), "");
  LEAFVIEW_Free(none);
  // A handle freed before use answers like handle 0.
  const LEAFVIEW_HANDLE freed = LEAFVIEW_Alloc(0);
  LEAFVIEW_Free(freed);
  EXPECT_EQ(LEAFVIEW_GetZoom(freed), -1);
}

// Zoom needs no window or document; it starts at 100 and ZoomIn steps 100 to 125, 9 is refused
// while 11 is accepted, ZoomIn stays at the top of 6400 and ZoomOut from 11 stops at 10.
TEST(EngineZoom, StaysWithinItsRange) {
  const LEAFVIEW_HANDLE e = LEAFVIEW_Alloc(0);
  EXPECT_EQ(LEAFVIEW_GetZoom(e), 100);
  EXPECT_EQ(LEAFVIEW_ZoomIn(e), 125);
  EXPECT_EQ(LEAFVIEW_SetZoom(e, 9), -1);
  EXPECT_EQ(LEAFVIEW_SetZoom(e, 6400), 0);
  EXPECT_EQ(LEAFVIEW_ZoomIn(e), 6400);
  EXPECT_EQ(LEAFVIEW_SetZoom(e, 11), 0);
  EXPECT_EQ(LEAFVIEW_ZoomOut(e), 10);
  LEAFVIEW_Free(e);
}

}  // namespace
