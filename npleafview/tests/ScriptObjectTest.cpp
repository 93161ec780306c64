#include <gtest/gtest.h>

#include "Cp949.h"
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
  static NPObject some_object{};
  const std::string ka = KS("가");  // code page 949 bytes B0 A1
  struct Case {
    const char* name;
    const char* method;
    std::vector<NPVariant> args;
    Lines calls;
    const char* result;  // "fail" when the call must fail
  };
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
      {"GetNumPages", "GetNumPages", {}, {"GetNumPages"}, "i:0"},
      {"Save", "Save", {Str("/x.pdf")}, {"Save|/x.pdf"}, "i:-1"},
      {"ShowToolbar none", "ShowToolbar", {}, {"ShowToolbar|1"}, "i:0"},
      {"ShowToolbar false", "ShowToolbar", {Bool(false)}, {"ShowToolbar|0"}, "i:0"},
      {"ShowToolbar string 2", "ShowToolbar", {Str("2")}, {"ShowToolbar|2"}, "i:0"},
      {"ShowToolbar 2.9", "ShowToolbar", {Dbl(2.9)}, {"ShowToolbar|2"}, "i:0"},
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
    auto inst = host_->Create({{"name", "v"}, {"delayed", "0"}});
    Calls();
    NPVariant r;
    const bool ok = host_->Invoke(*inst, c.method, c.args, &r);
    EXPECT_EQ(ok ? Describe(r) : "fail", c.result);
    EXPECT_EQ(Calls(), c.calls);
    Done(*inst);
  }
}

TEST_F(PluginTest, PropertiesConvertByTheirDeclaredType) {
  auto inst = host_->Create({{"name", "v"}, {"Cookie", "c=1"}, {"ShowOutline", "12abc"}, {"ShowSearch", "abc"},
                             {"FastOpen", "1"}, {"Custom", "x"}});
  struct Case {
    const char* name;
    const char* result;
  };
  const Case cases[] = {
      {"Cookie", "s:c=1"}, {"ShowOutline", "i:12"}, {"ShowSearch", "i:0"}, {"FastOpen", "b:1"},
      {"Custom", "s:x"},   {"ShowUI", "fail"},      {"InitParam", "fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NPVariant r;
    const bool ok = host_->Get(*inst, c.name, &r);
    EXPECT_EQ(ok ? Describe(r) : "fail", c.result);
  }
  NPClass* cls = inst->script->_class;
  EXPECT_TRUE(cls->hasMethod(inst->script, const_cast<char*>("ShowUI")));
  EXPECT_FALSE(cls->hasProperty(inst->script, const_cast<char*>("ShowUI")));
  EXPECT_TRUE(cls->hasProperty(inst->script, const_cast<char*>("Anything")));
  EXPECT_FALSE(cls->invokeDefault(inst->script, nullptr, 0, nullptr));
  EXPECT_FALSE(cls->removeProperty(inst->script, const_cast<char*>("Cookie")));
  Done(*inst);
}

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
    Calls();
    EXPECT_EQ(host_->Set(*inst, "Title", c.value), c.sent != nullptr);
    EXPECT_EQ(Calls(), c.sent ? Lines{c.sent} : Lines{});
  }
  Done(*inst);
}

class EventTest : public PluginTest {
 protected:
  // An instance with a real two-page document open, events cleared.
  std::unique_ptr<browser_host::Instance> Open(const browser_host::Attributes& attrs) {
    const std::string pdf = dir_ + "/doc.pdf";
    if (!pdf_fixture::Make(pdf, {"one", "two"})) return nullptr;
    auto inst = host_->Create(attrs);
    NPVariant r;
    host_->Invoke(*inst, "Open", {Str(testing_support::MachinePath(pdf).c_str())}, &r);
    BrowserHost::TakeUrls();
    return inst;
  }
  std::string Invoke(browser_host::Instance& i, const char* m, std::vector<NPVariant> args) {
    NPVariant r;
    return host_->Invoke(i, m, args, &r) ? Describe(r) : "fail";
  }
};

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

TEST_F(EventTest, HandOverNamesTheFullnameWhenGiven) {
  auto inst = Open({{"name", "viewer1"}, {"fullname", "parent.viewer"}});
  Invoke(*inst, "SetFieldData", {Str("n"), Str("v")});
  EXPECT_EQ(BrowserHost::TakeUrls(),
            Lines{"javascript:viewer1_FieldChanged(parent.viewer.GetLastEventParam());void(0);"});
  Done(*inst);
}

// Engine texts reach the page only as string literals, whatever they hold.
TEST_F(EventTest, EventTextsBecomeEscapedStringLiterals) {
  std::string many_korean_utf8;
  for (int i = 0; i < 400; ++i) many_korean_utf8 += "\xED\x95\x9C";  // 한
  struct Case {
    const char* name;
    std::string title_utf8;
    std::string literal;
  };
  const Case cases[] = {
      {"plain", "t", "\"t\""},
      {"quotes and escapes", "a\"b\\c'%41</x>\n", "\"a\\x22b\\x5Cc\\x27\\x2541\\x3C/x\\x3E\\x0A\""},
      {"script breakout attempt", "\");alert(1);//", "\"\\x22);alert(1);//\""},
      {"many Korean characters", many_korean_utf8, "\"" + many_korean_utf8 + "\""},
  };
  auto inst = Open({{"name", "viewer1"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Invoke(*inst, "SetTitle", {Str(c.title_utf8.c_str())});
    EXPECT_EQ(BrowserHost::TakeUrls(), Lines{"javascript:viewer1_TitleChanged(" + c.literal + ");void(0);"});
  }
  Done(*inst);
}

TEST_F(EventTest, InstanceNamesMustBeScriptIdentifiers) {
  struct Case {
    const char* name;
    const char* instance_name;
    const char* fullname;
    size_t urls;  // title event, printed event, hand-over event
  };
  const Case cases[] = {
      {"korean name", "\xEB\xB7\xB0\xEC\x96\xB4", "", 3},
      {"dollar and digits", "$v_2", "", 3},
      {"breakout", "x);alert(1);//", "", 0},
      {"leading digit", "1v", "", 0},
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
    ASSERT_EQ(urls.size(), c.urls);
    if (c.urls > 0) {
      EXPECT_EQ(urls[0], "javascript:" + std::string(c.instance_name) + "_TitleChanged(\"t\");void(0);");
    }
    Done(*inst);
  }
}

}  // namespace
