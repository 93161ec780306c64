// A page that issues a barcode for a document and makes the anti-copy marks
// for its printer, run by the page host as a person would run it. What the
// page writes is read with tools we did not write: zbar and the independent
// item decoder for the barcode pages, coreutils for Base64, file(1) and the
// drawing-rule script for the mark images.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "IssuedPages.h"
#include "PageRun.h"
#include "PatternTableDump.h"
#include "SymbolReader.h"
#include "TestSupport.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

constexpr char kList[] = R"(<?xml version="1.0" encoding="euc-kr"?>
<xml>
  <p co="samsung$"><n co="ml-2160$" xp="1,8,4,0"/></p>
</xml>
)";

constexpr char kList1200[] = R"(<xml><p co="canon$"><n co="ir-adv$" xp="2,17,3,0,1200"/></p></xml>)";

constexpr char kPage[] = R"(
var c = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
function say(name, value) { pagehost.log(name + ": " + value); }
var text = "A certificate of residence, issued for printing.";
var data = new Uint8Array(text.length);
for (var i = 0; i < text.length; i++) data[i] = text.charCodeAt(i);

say("option", c.SetCreateBarcodeOption(0, 0, 0, 1) + " " + c.SetBarcodeHeight(0, 0));
c.SetBarcodeDataBin(data);
say("issue base64", c.ExecCreateBarcode(1, "2024-000123", "주민등록표 등본", "1쪽$2쪽$", "STXT%$"));
var type = {}, value = {};
say("take base64", c.GetBarcodeData(type, value) + " " + type.value);
pagehost.writeFile("pages.b64", value.value);

c.SetBarcodeDataBin(data);
say("issue bytes", c.ExecCreateBarcode(2, "2024-000123", "주민등록표 등본", "1쪽$2쪽$", "STXT%$"));
type = {}; value = {};
say("take bytes", c.GetBarcodeData(type, value) + " " + type.value);
var pages = value.value, at = 0, page = 0;
while (at + 4 <= pages.length) {
  var n = ((pages[at] << 24) | (pages[at + 1] << 16) | (pages[at + 2] << 8) | pages[at + 3]) >>> 0;
  page++;
  pagehost.saveFile("C:\\page" + page + ".bmp", pages.subarray(at + 4, at + 4 + n));
  pagehost.writeFile("page" + page + ".bmp", pagehost.readFile("C:\\page" + page + ".bmp"));
  at += 4 + n;
}
say("pages", page);

c.SetBarcodeDataBin(data);
c.SetBarcodeResultPath("C:\\page1.bin$C:\\page2.bin$");
say("issue files", c.ExecCreateBarcode(3, "2024-000123", "주민등록표 등본", "1쪽$2쪽$", "STXT%$") + " " + c.GetErrCode());

say("supported", [c.IsSupportPrinter("", "Samsung ML-2160 Series"), c.IsSupportPrinter("", "Generic / Text Only"),
                  c.IsSupportPrinter("", "Canon iR-ADV C5235"), c.IsSupportPrinter("C:\\nowhere\\", "Samsung")].join(" "));
var m1 = {}, m2 = {}, m3 = {};
say("marks", c.CreateCopyProtectionMark("", "Samsung ML-2160 Series", m1, m2, m3) + " " + m3.value.length);
pagehost.writeFile("mark1.bmp", m1.value);
pagehost.writeFile("mark2.bmp", m2.value);
say("unlisted marks", c.CreateCopyProtectionMark("", "Generic / Text Only", m1, null, null) + " " + c.GetErrCode() +
    " " + c.GetErrString());
)";

using page_run::PageRun;

// The page's machine gets the printer lists the list download would have
// put in the control's folder, sealed with the operators' tool.
PageRun RunThePage() {
  PageRun run = page_run::Prepare("control-page");
  const std::string folder = run.machine + "/c/Program Files/NVL/WebAgent";
  std::filesystem::create_directories(folder);
  const std::string tool = ShellQuote(testing_support::BinDir() + "/seal_printer_list");
  for (const auto& [name, xml] : {std::pair<std::string, std::string>{"PrinterList_XP", kList},
                                  std::pair<std::string, std::string>{"PrinterList1200_XP", kList1200}}) {
    testing_support::WriteFile(run.dir + "/" + name + ".xml", xml);
    const auto sealed = RunCommand("BUNDLE_WINROOT=" + ShellQuote(run.machine) + " " + tool + " " +
                                   ShellQuote(run.dir + "/" + name + ".xml") + " " +
                                   ShellQuote(folder + "/" + name + ".dat") + " 2>&1");
    EXPECT_EQ(sealed.exit_code, 0) << sealed.output;
  }
  page_run::Run(run, kPage);
  return run;
}

TEST(ControlPage, IssuesABarcodeAndMakesMarksForAListedPrinter) {
  const int64_t before = std::time(nullptr);
  const PageRun run = RunThePage();
  const int64_t after = std::time(nullptr);
  ASSERT_EQ(run.exit_code, 0) << run.log;
  for (const char* line : {"option: 0 0", "issue base64: 0", "take base64: 0 1", "issue bytes: 0", "take bytes: 0 2",
                           "pages: 2", "issue files: -1 0", "supported: 0 1 0 -2", "marks: 0 0",
                           "unlisted marks: -1 34 해당 프린터에 대한 복사방지마크 생성 정보가 없습니다."}) {
    EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
  }

  // The pages as files and as Base64 text, read back by zbar; their records
  // name the document and the pages, and restore the document as a text item.
  const std::string doc = testing_support::Cp949("주민등록표 등본");
  const std::vector<std::string> names = {testing_support::Cp949("1쪽"), testing_support::Cp949("2쪽")};
  const std::string text = "A certificate of residence, issued for printing.";
  std::vector<std::string> from_files;
  for (const char* file : {"page1.bmp", "page2.bmp"}) {
    const auto record = symbol_reader::ReadQrCode(run.out + "/" + file);
    ASSERT_TRUE(record.has_value()) << file;
    from_files.push_back(*record);
  }
  const auto base64 = RunCommand("base64 -d " + ShellQuote(run.out + "/pages.b64"));
  ASSERT_EQ(base64.exit_code, 0);
  const std::vector<std::string> images = issued_pages::SplitBlobs(base64.output);
  ASSERT_EQ(images.size(), 2u);
  std::vector<std::string> from_text;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string path = run.dir + "/b64page" + std::to_string(i + 1) + ".bmp";
    testing_support::WriteFile(path, images[i]);
    const auto record = symbol_reader::ReadQrCode(path);
    ASSERT_TRUE(record.has_value());
    from_text.push_back(*record);
  }
  for (const auto& records : {from_files, from_text}) {
    const auto slices = issued_pages::CheckPageRecords(records, {"2024-000123", doc}, names);
    issued_pages::CheckRawPayload(issued_pages::Inflate(issued_pages::JoinSlices(slices)), text, before, after, 0xA6,
                                  0x11);
  }

  // The mark images: Markweave's pair for the listed numbers.
  for (const char* file : {"mark1.bmp", "mark2.bmp"}) {
    const auto kind = RunCommand("file -b " + ShellQuote(run.out + "/" + file));
    EXPECT_EQ(kind.output.rfind("PC bitmap, Windows 3.x format, 360 x 160 x 8", 0), 0u) << kind.output;
  }
  const auto check = RunCommand(markweave_testing::CheckCommand() + " " +
                                ShellQuote(markweave_testing::DumpTables(run.dir)) + " " +
                                ShellQuote("1,8,4," + run.out + "/mark1.bmp," + run.out + "/mark2.bmp"));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_FALSE(std::filesystem::exists(run.out + "/machine/c/page1.bin"));
}

// A page asks for more pages of the widest matrix than one output can hold:
// Codemint refuses before drawing, and the page reads a code of its own for
// that refusal (never 0, which it could not tell from no error at all).
constexpr char kTooLargePage[] = R"(
var c = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
function say(name, value) { pagehost.log(name + ": " + value); }
var data = new Uint8Array(3000);
for (var i = 0; i < data.length; i++) data[i] = (i * 7919) % 251;
var pages = "";
for (var i = 1; i <= 127; i++) pages += "p" + i + "$";
say("option", c.SetCreateBarcodeOption(4096, 0, 0, 1));
c.SetBarcodeDataBin(data);
say("issue", c.ExecCreateBarcode(2, "2024-000124", "doc", pages, "STXT%$") + " " + c.GetErrCode() + " " +
    c.GetErrString());
)";

TEST(ControlPage, AnOutputTooLargeGivesTheCodeOfItsCause) {
  PageRun run = page_run::Prepare("too-large-page");
  page_run::Run(run, kTooLargePage);
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const std::string want =
      "issue: -1 49175 바코드 생성이 실패하였습니다. 출력 데이터가 너무 커서 한 번에 생성할 수 없습니다. 페이지 수 "
      "또는 바코드 크기를 줄이십시오. ";
  EXPECT_NE(run.log.find("option: 0"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find(want), std::string::npos) << run.log;
}

// A page that makes Voxgrid images of a two-page document and fetches each;
// zbar reads every image back to its page.
constexpr char kVoxgridPage[] = R"(
var c = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
function say(name, value) { pagehost.log(name + ": " + value); }
function bytes(text) {
  var b = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) b[i] = text.charCodeAt(i);
  return b;
}
var count = {};
say("make", c.ExecCreateVoxgridEx(bytes("Page one of the record.\fPage two.\f"), bytes("<voxgrid dpi='600'/>"),
                                  bytes("REC-7"), count) + " " + count.value);
for (var i = 0; i < count.value; i++) {
  var image = {};
  say("fetch " + i, c.GetVoxgridData(i, image));
  pagehost.writeFile("voxgrid" + i + ".bmp", image.value);
}
var none = {};
say("past the end", c.GetVoxgridData(count.value, none) + " " + c.GetErrCode() + " " + c.GetErrString());
say("refused", c.ExecCreateVoxgridEx("text", bytes(""), bytes(""), count) + " " + c.GetErrCode() + " " +
    c.GetErrString());
)";

TEST(ControlPage, MakesAndFetchesVoxgridImages) {
  PageRun run = page_run::Prepare("voxgrid-page");
  page_run::Run(run, kVoxgridPage);
  ASSERT_EQ(run.exit_code, 0) << run.log;
  for (const char* line : {"make: 0 2", "fetch 0: 0", "fetch 1: 0", "past the end: -1 19 출력데이터가 없습니다.",
                           "refused: -1 28675 입력값이 올바르지 않습니다."}) {
    EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
  }
  const char* const pages[] = {"Page one of the record.", "Page two."};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(symbol_reader::ReadQrCode(run.out + "/voxgrid" + std::to_string(i) + ".bmp"), std::string(pages[i]));
  }
}

// A page that enciphers a file and deciphers it again through each library;
// openssl reads the enciphered files with the key and IV taken from its own
// digest of the key text (the core's IV is its default, all zeros).
constexpr char kFileCipherPage[] = R"(
var c = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
function say(name, value) { pagehost.log(name + ": " + value); }
var text = "주민등록표 등본, kept apart.\n";
pagehost.saveFile("C:\\report.txt", text);
var modes = [0, 1];
for (var i = 0; i < modes.length; i++) {
  var m = modes[i], enc = "C:\\report." + m + ".enc", dec = "C:\\report." + m + ".txt";
  say("mode " + m, c.ExecEncryptFile(m, "문서 키", "C:\\report.txt", enc) + " " +
      c.ExecDecryptFile(m, "문서 키", enc, dec) + " " + (pagehost.readFile(dec).length ===
      pagehost.readFile("C:\\report.txt").length));
  pagehost.writeFile("report." + m + ".enc", pagehost.readFile(enc));
  pagehost.writeFile("report." + m + ".txt", pagehost.readFile(dec));
}
say("missing", c.ExecDecryptFile(1, "문서 키", "C:\\absent.enc", "C:\\x") + " " + c.GetErrCode() + " " +
    c.GetErrString());
)";

TEST(ControlPage, EnciphersAndDeciphersAFileThroughBothLibraries) {
  PageRun run = page_run::Prepare("file-cipher-page");
  page_run::Run(run, kFileCipherPage);
  ASSERT_EQ(run.exit_code, 0) << run.log;
  for (const char* line : {"mode 0: 0 0 true", "mode 1: 0 0 true", "missing: -1 16390 파일 읽기에 실패하였습니다."})
    EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
  const std::string text = "주민등록표 등본, kept apart.\n";
  testing_support::WriteFile(run.dir + "/key", testing_support::Cp949("문서 키"));
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    const auto round = testing_support::ReadFile(run.out + "/report." + mode + ".txt");
    EXPECT_EQ(std::string(round.begin(), round.end()), text);
    const bool core = mode[0] == '0';
    const std::string digest = testing_support::Shell(std::string("openssl dgst -") + (core ? "sha1" : "sha256") +
                                                      " -r " + ShellQuote(run.dir + "/key") + " | cut -c1-64");
    const std::string key = digest.substr(0, 32), iv = core ? std::string(32, '0') : digest.substr(32, 32);
    // The sealed file holds a 12-byte magic, the ciphertext and a 32-byte
    // HMAC; openssl deciphers the part between them.
    const auto plain = RunCommand("tail -c +13 " + ShellQuote(run.out + "/report." + mode + ".enc") +
                                  " | head -c -32 | openssl enc -d -seed-cbc -provider legacy -provider default -K " +
                                  key + " -iv " + iv);
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_EQ(plain.output, text);
  }
}

}  // namespace
