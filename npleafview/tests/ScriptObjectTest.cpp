/*
 * Drives the plug-in's scripting object through PluginTest's browser host, calling each method and
 * property the way a page would. Each test compares the trace of engine calls, the result's type
 * and text, and the javascript: URLs the plug-in sends with what is expected. EventTest adds
 * instances with a real two-page document open, so that methods which raise events or read files
 * have something to act on. Event URLs are opened in a PageScript page, which records the page
 * functions they call and answers the hand-over call back into the plug-in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Cp949.h"
#include "FileTraps.h"
#include "HexDigits.h"
#include "HostFile.h"
#include "PageScript.h"
#include "PdfFixture.h"
#include "PluginFixture.h"

namespace {

using browser_host::Bool;
using browser_host::BrowserHost;
using browser_host::Dbl;
using browser_host::Describe;
using browser_host::Int;
using browser_host::Null;
using browser_host::Obj;
using browser_host::Str;
using browser_host::Void;

using Lines = std::vector<std::string>;

// Method -> what the engine is asked -> what the page gets back. Each case
// runs on a fresh instance whose engine has no document open.
TEST_F(PluginTest, MethodTable) {
  // Only its address is used, as an object-typed argument or value that the plug-in must refuse or
  // pass over.
  static NPObject some_object{};
  const std::string ka = KS("가");  // code page 949 bytes B0 A1
  // One method call: its arguments, the engine calls it must make in order, and the result as
  // Describe writes it, a type letter, a colon and the text.
  struct Case {
    const char* name;
    const char* method;
    std::vector<NPVariant> args;
    Lines calls;
    const char* result;  // "fail" when the call must fail
  };
  // No document is open, so most engine answers are -1 or 0. A double truncates (2.9 gives 2) and
  // a number taken from text clamps to the int32 range (4294967297 gives 2147483647). ShowToolbar
  // and ShowPanel take a missing flag as 1. Most texts sent through ProcessMsg, though not
  // CheckVersion's, go through EncodeParam first, so the syllable arrives as %B0%A1. Wrong
  // argument counts or types fail before any engine call, leaving the expected calls empty.
  const Case cases[] = {
      {"InitParam", "InitParam", {}, {"ApplyProperty", "Create|0|0|1", "SetExtent|640|480|0"}, "i:0"},
      {"PostMenuCommand", "PostMenuCommand", {Int(5)}, {"PostMenuCommand|5"}, "i:-1"},
      {"SendMenuCommand from text", "SendMenuCommand", {Str("7")}, {"SendMenuCommand|7"}, "i:-1"},
      {"SendMenuCommand without number", "SendMenuCommand", {Null()}, {}, "fail"},
      {"EncodeParam", "EncodeParam", {Str("a b")}, {"EncodeParam|a b"}, "s:a%20b"},
      {"ProcessMsg", "ProcessMsg", {Str("GetVersion"), Str("")}, {"ProcessMsg|GetVersion|"}, "s:3.0.1"},
      {"ProcessMsg one text", "ProcessMsg", {Str("GetVersion")}, {}, "fail"},
      {"GetVersion ignores arguments", "GetVersion", {Int(1), Obj(&some_object)}, {"ProcessMsg|GetVersion|"}, "s:3.0.1"},
      {"CheckVersion not encoded", "CheckVersion", {Str("2.5 x")}, {"ProcessMsg|CheckVersion|VER=2.5 x"}, "i:1"},
      {"OpenURL", "OpenURL", {Str("http://x/a.pdf")}, {"OpenURL|http://x/a.pdf"}, "i:-1"},
      {"Open uses the first argument", "Open", {Str("/nope.pdf"), Int(1), Int(2)}, {"Open|/nope.pdf|-1"}, "i:-1"},
      {"Open without text", "Open", {Int(3)}, {}, "fail"},
      {"OpenURLEnc", "OpenURLEnc", {Str("file:///n.pdf"), Str("k"), Str("d")}, {"OpenURLEnc|file:///n.pdf|k|d"}, "i:-1"},
      {"OpenURLEnc two arguments", "OpenURLEnc", {Str("a"), Str("b")}, {}, "fail"},
      {"Close", "Close", {}, {"Close"}, "i:0"},
      {"Close with argument", "Close", {Int(1)}, {}, "fail"},
      {"GetCurPage", "GetCurPage", {}, {"GetCurPage"}, "i:-1"},
      {"SetCurPage truncates", "SetCurPage", {Dbl(2.9)}, {"SetCurPage|2"}, "i:-1"},
      {"SetCurPage text past the top", "SetCurPage", {Str("4294967297")}, {"SetCurPage|2147483647"}, "i:-1"},
      {"SetCurPage text past the bottom", "SetCurPage", {Str("-4294967297")}, {"SetCurPage|-2147483648"}, "i:-1"},
      {"SetZoom double past the top", "SetZoom", {Dbl(1e12)}, {"SetZoom|2147483647"}, "i:-1"},
      {"GetNumPages", "GetNumPages", {}, {"GetNumPages"}, "i:0"},
      {"Save", "Save", {Str("/x.pdf")}, {"Save|/x.pdf"}, "i:-1"},
      {"ShowToolbar none", "ShowToolbar", {}, {"ShowToolbar|1"}, "i:0"},
      {"ShowToolbar false", "ShowToolbar", {Bool(false)}, {"ShowToolbar|0"}, "i:0"},
      {"ShowToolbar string 2", "ShowToolbar", {Str("2")}, {"ShowToolbar|2"}, "i:0"},
      {"ShowToolbar 2.9", "ShowToolbar", {Dbl(2.9)}, {"ShowToolbar|2"}, "i:0"},
      {"ShowToolbar text of 2 to the 32", "ShowToolbar", {Str("4294967296")}, {"ShowToolbar|2147483647"}, "i:0"},
      {"ShowToolbar object", "ShowToolbar", {Obj(&some_object)}, {}, "fail"},
      {"ShowToolbar two", "ShowToolbar", {Int(1), Int(2)}, {}, "fail"},
      {"ShowPanel one", "ShowPanel", {Str("Bookmarks")}, {"ShowPanel|Bookmarks|1"}, "i:0"},
      {"ShowPanel false", "ShowPanel", {Str("B"), Bool(false)}, {"ShowPanel|B|0"}, "i:0"},
      {"ShowPanel other type", "ShowPanel", {Str("B"), Null()}, {"ShowPanel|B|1"}, "i:0"},
      {"ShowPanel three", "ShowPanel", {Str("B"), Int(0), Int(0)}, {"ShowPanel|B|1"}, "i:0"},
      {"GetZoom", "GetZoom", {}, {"GetZoom"}, "i:100"},
      {"SetZoom", "SetZoom", {Int(200)}, {"SetZoom|200"}, "i:0"},
      {"ZoomIn", "ZoomIn", {}, {"ZoomIn"}, "i:125"},
      {"ZoomOut", "ZoomOut", {}, {"ZoomOut"}, "i:80"},
      {"SetSkin", "SetSkin", {Str("blue")}, {"SetSkin|blue"}, "i:0"},
      {"ApplySkin", "ApplySkin", {Str("blue")},
       {"SetSkin|blue", "SetProperty|ApplySkin|1", "ApplyProperty", "Create|0|0|1", "SetExtent|640|480|0"}, "i:0"},
      {"Search encodes", "Search", {Str("\xEA\xB0\x80 b")},
       {"EncodeParam|" + ka + " b", "ProcessMsg|Search|Keyword=%B0%A1%20b"}, "i:-1"},
      {"SearchEx with page", "SearchEx", {Str("k"), Int(3)}, {"EncodeParam|k", "ProcessMsg|SearchEx|Keyword=k&Page=3"}, "i:-1"},
      {"SearchEx page as text", "SearchEx", {Str("k"), Str("3")}, {"EncodeParam|k", "ProcessMsg|SearchEx|Keyword=k&Page=3"}, "i:-1"},
      {"SearchEx with bool", "SearchEx", {Str("k"), Bool(true)}, {"EncodeParam|k", "ProcessMsg|SearchEx|Keyword=k"}, "i:-1"},
      {"SearchEx with three", "SearchEx", {Str("k"), Int(3), Int(4)}, {"EncodeParam|k", "ProcessMsg|SearchEx|Keyword=k"}, "i:-1"},
      {"SetTitle", "SetTitle", {Str("t")}, {"EncodeParam|t", "ProcessMsg|SetTitle|Title=t"}, "i:0"},
      {"EnableEvent", "EnableEvent", {}, {"ProcessMsg|EnableEvent|Enable=1"}, "i:0"},
      {"SetSecData", "SetSecData", {Str("a"), Str("b")}, {"SetSecData|a|b"}, "i:0"},
      {"ShowUI false", "ShowUI", {Bool(false)}, {"ProcessMsg|ShowUI|Show=0"}, "i:0"},
      {"ShowContextMenu", "ShowContextMenu", {}, {"ProcessMsg|ShowContextMenu|Show=1"}, "i:0"},
      {"PrintAndLog true", "PrintAndLog", {Bool(true)}, {"ProcessMsg|PrintAndLog|ClearLog=1"}, "i:-1"},
      {"PrintAndLog none", "PrintAndLog", {}, {}, "fail"},
      {"GetPrintLog true", "GetPrintLog", {Bool(true)}, {"ProcessMsg|GetPrintLog|ClearLog=0"}, "s:"},
      {"GetPrintLog 1", "GetPrintLog", {Int(1)}, {"ProcessMsg|GetPrintLog|ClearLog=1"}, "s:"},
      {"GetPrintLog none", "GetPrintLog", {}, {"ProcessMsg|GetPrintLog|ClearLog=0"}, "s:"},
      {"GetPrintLog object", "GetPrintLog", {Obj(&some_object)}, {}, "fail"},
      {"LoadPDF", "LoadPDF", {Str("/n.pdf")}, {"LoadPDF|/n.pdf"}, "i:-1"},
      {"LoadPDFEnc", "LoadPDFEnc", {Str("%2Fn.pdf")}, {"LoadPDFEnc|%2Fn.pdf"}, "i:-1"},
      {"FormDataImport answers 0", "FormDataImport", {Str("/n.txt")}, {"FormDataImport|/n.txt"}, "i:0"},
      {"FormDataExport answers 0", "FormDataExport", {Str("/n.txt")}, {"FormDataExport|/n.txt"}, "i:0"},
      {"ShowField", "ShowField", {}, {"ShowField"}, "i:0"},
      {"SignReset", "SignReset", {}, {"SignReset"}, "i:0"},
      {"FormDataImportString", "FormDataImportString", {Str("a=1")}, {"FormDataImportString|a=1"}, "i:0"},
      {"FormDataExportString", "FormDataExportString", {}, {"FormDataExportString"}, "s:"},
      {"GetRequiredDataString", "GetRequiredDataString", {}, {"GetRequiredDataString"}, "s:"},
      {"CheckRequiredFields", "CheckRequiredFields", {}, {"CheckRequiredFields"}, "i:-1"},
      {"GetFieldData", "GetFieldData", {Str("n")}, {"EncodeParam|n", "ProcessMsg|GetFieldData|Name=n"}, "s:-1"},
      {"SetFieldData", "SetFieldData", {Str("n"), Str("v w")},
       {"EncodeParam|n", "EncodeParam|v w", "ProcessMsg|SetFieldData|Name=n&Data=v%20w"}, "i:-1"},
      {"SetReadOnlyField", "SetReadOnlyField", {Str("n"), Bool(true)},
       {"EncodeParam|n", "ProcessMsg|SetReadOnlyField|Name=n&Flag=1"}, "i:-1"},
      {"SetFocusField", "SetFocusField", {Str("n")}, {"EncodeParam|n", "ProcessMsg|SetFocusField|Name=n"}, "i:-1"},
      {"SetFieldRequired", "SetFieldRequired", {Str("n"), Int(0)},
       {"EncodeParam|n", "ProcessMsg|SetFieldRequired|Name=n&Flag=0"}, "i:-1"},
      {"SetPasswordField", "SetPasswordField", {Str("n"), Str("1")},
       {"EncodeParam|n", "ProcessMsg|SetPasswordField|Name=n&Flag=1"}, "i:-1"},
      {"SetPasswordField one", "SetPasswordField", {Str("n")}, {}, "fail"},
      {"GetLastEventParam", "GetLastEventParam", {Int(9)}, {}, "s:"},
      {"unknown method", "Print", {}, {}, "fail"},
      {"text argument of the wrong type", "Save", {Int(1)}, {}, "fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh instance for each case keeps earlier cases from showing through, and Calls() then
    // discards the trace of creation, so only the call under test is compared.
    auto inst = host_->Create({{"name", "v"}, {"delayed", "0"}});
    Calls();
    // r is read only when Invoke succeeds.
    NPVariant r;
    const bool ok = host_->Invoke(*inst, c.method, c.args, &r);
    EXPECT_EQ(ok ? Describe(r) : "fail", c.result);
    EXPECT_EQ(Calls(), c.calls);
    Done(*inst);
  }
}

// Every property the page knows, with the type it reads as; the five that
// are also method names are methods only for the page.
TEST_F(PluginTest, EveryPropertyReadsAsItsDeclaredType) {
  // Every attribute is set to "7" at creation, and each property reads back as its declared type:
  // strings as s:7, flags as b:1 and numbers as i:7.
  struct Case {
    const char* name;
    const char* result;  // of the engine's text "7"
  };
  const Case cases[] = {
      {"Cookie", "s:7"},         {"Title", "s:7"},
      {"Enc", "s:7"},            {"FileName", "s:7"},
      {"SecData", "s:7"},        {"SiteSecKey", "s:7"},
      {"SiteSecData", "s:7"},    {"Data", "s:7"},
      {"DataEx", "s:7"},         {"FieldColor", "s:7"},
      {"FieldColorRequired", "s:7"}, {"FieldFocusColor", "s:7"},
      {"FieldFocusColorRequired", "s:7"}, {"XMLEncoding", "s:7"},
      {"FormFontMap", "s:7"},    {"CheckQueryURL", "s:7"},
      {"PrintQueryURL", "s:7"},  {"DipExt", "s:7"},
      {"DipDownloadURL", "s:7"}, {"DipUpdateURL", "s:7"},
      {"PUUrl", "s:7"},          {"PUVersion", "s:7"},
      {"PUSessionKey", "s:7"},   {"FastOpen", "b:1"},
      {"ShowField", "method"},   {"ShowFieldFocus", "b:1"},
      {"ShowUI", "method"},      {"SaveUIState", "b:1"},
      {"ShowToolbar", "method"}, {"ShowFindToolbar", "i:7"},
      {"ShowAnnotationToolbar", "i:7"}, {"ShowPanel", "method"},
      {"ShowOutline", "i:7"},    {"ShowBookMark", "i:7"},
      {"ShowPageThumb", "i:7"},  {"ShowSearch", "i:7"},
      {"ShowAnnotation", "i:7"}, {"ShowSignature", "i:7"},
      {"ShowContextMenu", "method"}, {"HideContextMenu", "i:7"},
  };
  // Stops the table from losing or gaining a property without the count being changed with it.
  static_assert(sizeof(cases) / sizeof(cases[0]) == 40, "every property the page knows");
  browser_host::Attributes attrs = {{"name", "v"}};
  for (const Case& c : cases) attrs.push_back({c.name, "7"});
  auto inst = host_->Create(attrs);
  // The class's own hasProperty and hasMethod answers are checked as well as Get, so each name
  // must be exactly one of the two.
  NPClass* cls = inst->script->_class;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool method = std::string(c.result) == "method";
    EXPECT_EQ(cls->hasProperty(inst->script, const_cast<char*>(c.name)), !method);
    EXPECT_EQ(cls->hasMethod(inst->script, const_cast<char*>(c.name)), method);
    NPVariant r;
    const bool ok = host_->Get(*inst, c.name, &r);
    EXPECT_EQ(ok ? Describe(r) : "method", c.result);
  }
  Done(*inst);
}

TEST_F(PluginTest, PropertiesConvertByTheirDeclaredType) {
  // Attribute values that are not clean numbers: leading digits count (12abc reads as 12), no
  // digits give 0, and an overlong number clamps to 2147483647. Custom, an attribute no property
  // declares, still reads back as its text.
  auto inst = host_->Create({{"name", "v"}, {"Cookie", "c=1"}, {"ShowOutline", "12abc"}, {"ShowSearch", "abc"},
                             {"ShowBookMark", "99999999999"}, {"FastOpen", "1"}, {"Custom", "x"}});
  struct Case {
    const char* name;
    const char* result;
  };
  const Case cases[] = {
      {"Cookie", "s:c=1"}, {"ShowOutline", "i:12"}, {"ShowSearch", "i:0"}, {"ShowBookMark", "i:2147483647"},
      {"FastOpen", "b:1"},
      {"Custom", "s:x"},   {"ShowUI", "fail"},      {"InitParam", "fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NPVariant r;
    const bool ok = host_->Get(*inst, c.name, &r);
    EXPECT_EQ(ok ? Describe(r) : "fail", c.result);
  }
  // Any name that is not a method counts as a property. invokeDefault gets no result slot and must
  // refuse before writing one, and removal is refused as well.
  NPClass* cls = inst->script->_class;
  EXPECT_TRUE(cls->hasMethod(inst->script, const_cast<char*>("ShowUI")));
  EXPECT_FALSE(cls->hasProperty(inst->script, const_cast<char*>("ShowUI")));
  EXPECT_TRUE(cls->hasProperty(inst->script, const_cast<char*>("Anything")));
  EXPECT_FALSE(cls->invokeDefault(inst->script, nullptr, 0, nullptr));
  EXPECT_FALSE(cls->removeProperty(inst->script, const_cast<char*>("Cookie")));
  Done(*inst);
}

// Whatever type is written, the engine receives text: doubles with five decimals, bools as 1 or 0,
// integers as they are, and UTF-8 recoded to code page 949. Void, null and object values fail and
// send nothing.
TEST_F(PluginTest, PropertyWritesSendText) {
  static NPObject some_object{};
  auto inst = host_->Create({{"name", "v"}});
  struct Case {
    const char* name;
    NPVariant value;
    const char* sent;  // null: the write fails
  };
  const Case cases[] = {
      {"double", Dbl(1.5), "SetProperty|Title|1.50000"},
      {"bool", Bool(true), "SetProperty|Title|1"},
      {"int", Int(-7), "SetProperty|Title|-7"},
      {"korean", Str("\xEA\xB0\x80"), "SetProperty|Title|\xB0\xA1"},
      {"void", Void(), nullptr},
      {"null", Null(), nullptr},
      {"object", Obj(&some_object), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the trace so each write's call is seen on its own.
    Calls();
    EXPECT_EQ(host_->Set(*inst, "Title", c.value), c.sent != nullptr);
    EXPECT_EQ(Calls(), c.sent ? Lines{c.sent} : Lines{});
  }
  Done(*inst);
}

// Adds instances with a document open, and an Invoke that gives the result as Describe text or
// "fail".
class EventTest : public PluginTest {
 protected:
  // An instance with a real two-page document open, events cleared.
  std::unique_ptr<browser_host::Instance> Open(const browser_host::Attributes& attrs) {
    const std::string pdf = dir_ + "/doc.pdf";
    // The two-page PDF is made once per test directory and then reused; nullptr is returned when
    // it cannot be made.
    if (!std::filesystem::exists(pdf) && !pdf_fixture::Make(pdf, {"one", "two"})) return nullptr;
    auto inst = host_->Create(attrs);
    NPVariant r;
    host_->Invoke(*inst, "Open", {Str(testing_support::MachinePath(pdf).c_str())}, &r);
    // Drops the event URLs raised while opening, so each test sees only its own.
    BrowserHost::TakeUrls();
    return inst;
  }

 public:
  // Public because the removal test's lambdas call it through an EventTest reference, which
  // protected access would not allow from the derived test class.
  std::string Invoke(browser_host::Instance& i, const char* m, std::vector<NPVariant> args) {
    NPVariant r;
    return host_->Invoke(i, m, args, &r) ? Describe(r) : "fail";
  }
};

// Each SetFieldData raises a hand-over event whose URL makes the page call GetLastEventParam. The
// plug-in keeps only the latest text, as name=value, and a second fetch gets an empty string.
TEST_F(EventTest, HandOverKeepsOnlyTheLatestTextAndGivesItOnce) {
  auto inst = Open({{"name", "viewer1"}});
  ASSERT_NE(inst, nullptr);
  Invoke(*inst, "SetFieldData", {Str("n"), Str("first")});
  Invoke(*inst, "SetFieldData", {Str("n"), Str("second \xEA\xB0\x80")});
  EXPECT_EQ(BrowserHost::TakeUrls(),
            Lines(2, "javascript:viewer1_FieldChanged(document.viewer1.GetLastEventParam());void(0);"));
  EXPECT_EQ(Invoke(*inst, "GetLastEventParam", {}), "s:n=second \xEA\xB0\x80");
  EXPECT_EQ(Invoke(*inst, "GetLastEventParam", {}), "s:");
  Done(*inst);
}

// With fullname set, the event URL calls GetLastEventParam on that path instead of on
// document.<name>.
TEST_F(EventTest, HandOverNamesTheFullnameWhenGiven) {
  auto inst = Open({{"name", "viewer1"}, {"fullname", "parent.viewer"}});
  Invoke(*inst, "SetFieldData", {Str("n"), Str("v")});
  EXPECT_EQ(BrowserHost::TakeUrls(),
            Lines{"javascript:viewer1_FieldChanged(parent.viewer.GetLastEventParam());void(0);"});
  Done(*inst);
}

// Only regular files of a bounded size are read, without waiting: a folder,
// an endless device, a FIFO nobody writes or a file past the size limit
// named to any method that reads a file gives that method's failure value
// at once and leaves the open document and its form data as they were.
TEST_F(EventTest, MethodsThatReadFilesTakeOnlyRegularFilesOfBoundedSize) {
  auto inst = Open({{"name", "viewer1"}});
  ASSERT_NE(inst, nullptr);
  // Form data is set first, so each refusal can be checked to have left it in place.
  ASSERT_EQ(Invoke(*inst, "FormDataImportString", {Str("a=1")}), "i:0");
  const std::string folder = dir_ + "/folder";
  std::filesystem::create_directory(folder);
  testing_support::BlockingFifo fifo(dir_ + "/pipe");
  ASSERT_TRUE(fifo.made());
  const std::string huge = dir_ + "/huge.pdf";  // sparse: nothing is written
  { std::ofstream(huge, std::ios::binary); }
  // One byte past the read limit, so that a size check alone must refuse it.
  std::filesystem::resize_file(huge, hostfile::kDefaultReadLimit + 1);
  const auto url = [](std::string machine) {
    std::replace(machine.begin(), machine.end(), '\\', '/');
    return "file:///" + machine;
  };
  // LoadPDFEnc takes the path percent-encoded: each byte that is not a letter or digit becomes '%'
  // and two upper-case hex digits, high half first.
  const auto encoded = [](const std::string& machine) {
    std::string out;
    for (unsigned char c : machine) {
      if (std::isalnum(c)) {
        out.push_back(static_cast<char>(c));
      } else {
        out += '%';
        out += hexdigits::Upper(c >> 4);
        out += hexdigits::Upper(c);
      }
    }
    return out;
  };
  struct Method {
    const char* name;
    std::function<std::string(const std::string&)> argument;  // from the machine's path
    const char* failure;
  };
  const Method methods[] = {
      {"Open", [](const std::string& p) { return p; }, "i:-1"},
      {"LoadPDF", [](const std::string& p) { return p; }, "i:-1"},
      {"LoadPDFEnc", encoded, "i:-1"},
      {"OpenURL", url, "i:-1"},
      {"FormDataImport", [](const std::string& p) { return p; }, "i:0"},
  };
  const std::pair<const char*, std::string> files[] = {
      {"folder", folder}, {"endless device", "/dev/zero"}, {"FIFO", dir_ + "/pipe"}, {"too large", huge}};
  for (const Method& m : methods) {
    for (const auto& [kind, host_path] : files) {
      SCOPED_TRACE(std::string(m.name) + ", " + kind);
      const std::string argument = m.argument(testing_support::MachinePath(host_path));
      EXPECT_EQ(Invoke(*inst, m.name, {Str(argument.c_str())}), m.failure);
      // After each refusal the document still has its two pages and the form data is unchanged.
      EXPECT_EQ(Invoke(*inst, "GetNumPages", {}), "i:2");
      EXPECT_EQ(Invoke(*inst, "FormDataExportString", {}), "s:a=1");
    }
  }
  // reader_waited must stay false, meaning no method waited on the pipe.
  EXPECT_FALSE(fifo.reader_waited());
  Done(*inst);
}

// Engine texts reach the page function as its one string argument, whatever
// they hold: each URL the plug-in sends is opened in a page on the page
// host's script engine, which also answers the hand-over call back into the
// plug-in.
TEST_F(EventTest, EventTextsReachThePageFunctionUnchanged) {
  std::string many_korean_utf8;
  // 400 three-byte characters make a 1200-byte text, so a long URL must come through whole.
  for (int i = 0; i < 400; ++i) many_korean_utf8 += "\xED\x95\x9C";  // 한
  // Texts with quotes, backslashes, '%41', '#', line breaks and closing script tags. page.Open
  // percent-decodes and cuts at the first '#', so a case passes only if the plug-in encodes such
  // characters and they come out exactly as they went in.
  const std::string cases[] = {
      "t",
      "a\"b\\c'%41</x>\n\r\tz",
      "\");alert(1);//",
      "';alert(1);//",
      "#\");alert(1);//",
      "a#b",
      "%22);alert(1);//",
      "\\x22);alert(1);//",
      "</script><script>alert(1)</script>",
      "\xE9\x9F\x93\xE5\x9C\x8B \xEA\xB0\x80",  // Hanja and Hangul
      many_korean_utf8,
  };
  auto inst = Open({{"name", "viewer1"}});
  page_script::PageScript page;
  page.Define("viewer1_TitleChanged");
  page.Define("viewer1_FieldChanged");
  page.Define("alert");
  // The hand-over calls back into the plug-in from inside the page's script, and substr(2) strips
  // Describe's two-character type prefix to leave the text.
  page.DefineHolder("document.viewer1", [&] {
    NPVariant r;
    return host_->Invoke(*inst, "GetLastEventParam", {}, &r) ? Describe(r).substr(2) : std::string("(failed)");
  });
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    Invoke(*inst, "SetTitle", {Str(text.c_str())});
    Invoke(*inst, "SetFieldData", {Str("n"), Str(text.c_str())});
    // Each URL is opened in the order it was sent, so the title call is recorded before the field
    // call.
    for (const std::string& url : BrowserHost::TakeUrls()) {
      std::string error;
      EXPECT_TRUE(page.Open(url, &error)) << error;
    }
    EXPECT_EQ(page.TakeCalls(), (std::vector<page_script::Call>{{"viewer1_TitleChanged", {"string:" + text}},
                                                                {"viewer1_FieldChanged", {"string:n=" + text}}}));
  }
  Done(*inst);
}

// Events reach the page for every instance name that is a script
// identifier, in any script, and for no other name.
TEST_F(EventTest, InstanceNamesMustBeScriptIdentifiers) {
  struct Case {
    const char* name;
    std::string instance_name;
    std::string fullname;
    size_t urls;  // title event, printed event, hand-over event
  };
  // Names that are identifiers get all three events and names that are not get none, while a
  // fullname that is not a dotted path loses only the hand-over event.
  const Case cases[] = {
      {"korean name", "\xEB\xB7\xB0\xEC\x96\xB4", "", 3},
      {"dollar and digits", "$v_2", "", 3},
      {"accented Latin", "caf\xC3\xA9", "", 3},
      {"Hanja", "\xE9\x9F\x93\xE5\x9C\x8B", "", 3},
      {"Greek", "\xCE\xB8\xCE\xAD\xCE\xB1", "", 3},
      {"Cyrillic", "\xD0\xB2\xD0\xB8\xD0\xB4", "", 3},
      {"Devanagari with vowel signs", "\xE0\xA4\xA6\xE0\xA5\x83\xE0\xA4\xB6\xE0\xA5\x8D\xE0\xA4\xAF", "", 3},
      {"title-case letter", "\xC7\x85x", "", 3},
      {"letter beyond the basic plane", "\xF0\x9D\x92\x9C" "x", "", 3},
      {"joiner inside", "a\xE2\x80\x8C" "b", "", 3},
      {"fullname in Hangul", "v", "\xEC\xB0\xBD.\xEB\xB7\xB0\xEC\x96\xB4", 3},
      {"breakout", "x);alert(1);//", "", 0},
      {"leading digit", "1v", "", 0},
      {"blank inside", "a b", "", 0},
      {"hash", "a#b", "", 0},
      {"not UTF-8", "a\xC0\xAF", "", 0},
      {"empty", "", "", 0},
      {"fullname not a path: no hand-over event", "v", "a;b", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto inst = Open({{"name", c.instance_name}, {"fullname", c.fullname}});
    Invoke(*inst, "SetTitle", {Str("t")});
    PostMessageA(inst->window, WM_USER + 100, 41, 0);
    PumpMessages();
    Invoke(*inst, "SetFieldData", {Str("n"), Str("v")});
    const auto urls = BrowserHost::TakeUrls();
    // ASSERT ends the whole test at the first case with the wrong number of events.
    ASSERT_EQ(urls.size(), c.urls);
    page_script::PageScript page;
    page.Define(c.instance_name + "_TitleChanged");
    page.Define(c.instance_name + "_DocPrinted");
    page.Define(c.instance_name + "_FieldChanged");
    // An empty fullname makes the holder document.<name>, the path the event URL names in that
    // case.
    page.DefineHolder(c.fullname.empty() ? "document." + c.instance_name : c.fullname, [] { return "n=v"; });
    for (const std::string& url : urls) {
      std::string error;
      EXPECT_TRUE(page.Open(url, &error)) << url << ": " << error;
    }
    std::vector<page_script::Call> expected = {{c.instance_name + "_TitleChanged", {"string:t"}},
                                               {c.instance_name + "_DocPrinted", {}},
                                               {c.instance_name + "_FieldChanged", {"string:n=v"}}};
    // resize cuts the expected calls to the events actually raised: 2 drops FieldChanged and 0
    // leaves none.
    expected.resize(c.urls);
    EXPECT_EQ(page.TakeCalls(), expected);
    Done(*inst);
  }
}

// The browser runs an event URL before NPN_GetURL returns; its handler may
// remove the plug-in there and then. The instance and its engine must last
// until the call that sent the event has returned.
TEST_F(EventTest, APageHandlerMayRemoveThePluginWhileAnEventIsDelivered) {
  struct Case {
    const char* name;
    std::function<std::string(EventTest&, browser_host::Instance&)> raise;
    const char* result;
  };
  const Case cases[] = {
      {"engine event during a script method",
       [](EventTest& t, browser_host::Instance& i) { return t.Invoke(i, "SetTitle", {Str("t")}); }, "i:0"},
      {"hand-over event during a script method",
       [](EventTest& t, browser_host::Instance& i) { return t.Invoke(i, "SetFieldData", {Str("n"), Str("v")}); },
       "i:0"},
      {"document event through the window",
       [](EventTest&, browser_host::Instance& i) {
         PostMessageA(i.window, WM_USER + 100, 41, 0);
         PumpMessages();
         return std::string();
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto inst = Open({{"name", "viewer1"}, {"delayed", "0"}});
    std::vector<std::string> inside;
    // Runs inside the plug-in's URL request, before that request returns. Only the first event
    // acts, because later ones find pdata cleared, and the trace taken here shows what the engine
    // had done by that point.
    BrowserHost::OnUrl([&](NPP, const std::string&) {
      if (!inst->npp.pdata) return;
      host_->Destroy(*inst);  // the page removes the plug-in, and its window goes with it
      DestroyWindow(inst->window);
      inst->window = nullptr;
      inside = Calls();
    });
    Calls();
    // The call that raised the event still returns its normal result after the instance was
    // removed under it.
    EXPECT_EQ(c.raise(*this, *inst), c.result);
    BrowserHost::OnUrl(nullptr);
    // A null pdata shows that the handler ran and destroyed the instance.
    ASSERT_EQ(inst->npp.pdata, nullptr) << "the handler ran";
    // No Free in the trace taken inside the handler means the engine was released only after the
    // raising call had returned.
    EXPECT_EQ(std::count_if(inside.begin(), inside.end(), [](const std::string& l) { return l.rfind("Free|", 0) == 0; }),
              0)
        << "the engine was freed under the call that raised the event";
    std::vector<std::string> all = inside;
    for (const std::string& l : Calls()) all.push_back(l);
    // Over the whole run the document is closed exactly once and the engine freed exactly once,
    // despite the removal inside the event.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Close"), 1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("Free|", 0) == 0; }), 1);
    // The page may still hold the scripting object; it answers as without engine.
    EXPECT_EQ(Invoke(*inst, "GetZoom", {}), "i:0");
    EXPECT_EQ(Invoke(*inst, "GetLastEventParam", {}), "s:");
    // The handler cleared window, so Done does not destroy it a second time.
    Done(*inst);
  }
}

}  // namespace
