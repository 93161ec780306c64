/*
 * Tests one instance's life from NPP_New to NPP_Destroy through the PluginTest fixture, whose
 * Calls reads the engine calls recorded since the last read and whose Done tears an instance down.
 * It covers attributes reaching the engine, when the engine window is made, attaching to and
 * restoring the host window's procedure, and document events becoming javascript: URLs named after
 * the instance. It also covers a window handle reused after destruction, exceptions from failed
 * allocations, window messages and painting, and script objects left without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AllocationProbe.h"
#include "LeafviewEngine.h"
#include "PdfFixture.h"
#include "PluginFixture.h"
#include "Window.h"

namespace {

using browser_host::BrowserHost;
using browser_host::Describe;
using browser_host::Str;

TEST_F(PluginTest, EveryAttributeReachesTheEngineBeforeItsNameIsRead) {
  auto inst = host_->Create({{"TYPE", "application/pdf"}, {"NaMe", "viewer1"}, {"FullName", "top.viewer1"},
                             {"Zoom", "150"}, {"delayed", "0"}},
                            false);
  ASSERT_NE(inst, nullptr);
  // Every attribute reaches the engine in the order given, with the name's case kept as written.
  EXPECT_EQ(Calls("SetProperty"),
            (std::vector<std::string>{"SetProperty|TYPE|application/pdf", "SetProperty|NaMe|viewer1",
                                      "SetProperty|FullName|top.viewer1", "SetProperty|Zoom|150",
                                      "SetProperty|delayed|0"}));
  Done(*inst);
}

TEST_F(PluginTest, DelayedDecidesWhenTheEngineWindowIsMade) {
  struct Case {
    const char* name;
    const char* delayed;  // null: attribute absent
    bool created_at_attach;
  };
  // Absent, "1" or "7" defers the engine window; "0" or a non-number like "abc" makes it at
  // attach. "DELAYED" acts like "delayed", so the name is matched regardless of case.
  const Case cases[] = {
      {"absent", nullptr, false}, {"1", "1", false},   {"7", "7", false},
      {"0", "0", true},           {"word", "abc", true}, {"upper-case name", "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_host::Attributes attrs = {{"name", "v"}};
    if (c.delayed) attrs.push_back({std::string(c.name) == "upper-case name" ? "DELAYED" : "delayed", c.delayed});
    // Reading Calls here discards the previous case's record.
    Calls();
    auto inst = host_->Create(attrs);
    EXPECT_EQ(Calls("Create").size(), c.created_at_attach ? 1u : 0u);
    NPVariant r;
    ASSERT_TRUE(host_->Invoke(*inst, "InitParam", {}, &r));
    EXPECT_EQ(Describe(r), "i:0");
    // When the window already exists from attach, InitParam does not make a second one.
    EXPECT_EQ(Calls("Create").size(), 1u) << "InitParam always makes the window";
    Done(*inst);
  }
}

TEST_F(PluginTest, AttachesOnceAndOnlyToARealWindow) {
  auto inst = host_->Create({{"name", "v"}}, false);
  NPWindow none{};
  // A null window field is accepted but ignored.
  EXPECT_EQ(host_->plugin().setwindow(&inst->npp, &none), NPERR_NO_ERROR);
  EXPECT_TRUE(Calls("SetEventHandler").empty()) << "a structure without a window does not attach";
  inst->window = CreateWindowSimple(nullptr, 300, 200);
  NPWindow w{};
  w.window = inst->window;
  EXPECT_EQ(host_->plugin().setwindow(&inst->npp, &w), NPERR_NO_ERROR);
  EXPECT_EQ(Calls("SetEventHandler").size(), 1u);
  EXPECT_EQ(host_->plugin().setwindow(&inst->npp, &w), NPERR_NO_ERROR);
  // The filtered read at 669 consumed the first SetEventHandler, so an empty read shows no second
  // attach.
  EXPECT_TRUE(Calls("SetEventHandler").empty()) << "a second window call does not attach again";
  Done(*inst);
}

// Distinct return values reveal which procedure a window currently has.
LRESULT OriginalA(HWND, UINT, WPARAM, LPARAM) { return 'A'; }
LRESULT OriginalB(HWND, UINT, WPARAM, LPARAM) { return 'B'; }

TEST_F(PluginTest, EachInstanceRestoresItsOwnWindowProcedure) {
  auto a = host_->Create({{"name", "a"}}, false);
  auto b = host_->Create({{"name", "b"}}, false);
  a->window = CreateWindowSimple(nullptr, 10, 10);
  b->window = CreateWindowSimple(nullptr, 10, 10);
  SetWindowLongPtrA(a->window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(OriginalA));
  SetWindowLongPtrA(b->window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(OriginalB));
  NPWindow wa{}, wb{};
  wa.window = a->window;
  wb.window = b->window;
  host_->plugin().setwindow(&a->npp, &wa);
  host_->plugin().setwindow(&b->npp, &wb);
  // Attaching replaced a's procedure with the plug-in's.
  EXPECT_NE(GetWindowLongPtrA(a->window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(OriginalA));
  host_->Release(a->script);
  host_->Release(b->script);
  host_->Destroy(*a);  // the first one goes first: it must not take b's procedure
  host_->Destroy(*b);
  // Each window answers with its own original, so each instance restored what it found.
  EXPECT_EQ(SendMessageA(a->window, WM_USER, 0, 0), 'A');
  EXPECT_EQ(SendMessageA(b->window, WM_USER, 0, 0), 'B');
  EXPECT_EQ(a->npp.pdata, nullptr);
  EXPECT_EQ(b->npp.pdata, nullptr);
  DestroyWindow(a->window);
  DestroyWindow(b->window);
}

TEST_F(PluginTest, DocumentEventsCallThePageFunctionsNamedAfterTheInstance) {
  auto inst = host_->Create({{"name", "viewer1"}});
  // Drops the URLs from creation so each case sees only its own.
  BrowserHost::TakeUrls();
  struct Case {
    WPARAM kind;
    const char* url;  // null: nothing is sent
  };
  // The message kinds 41, 2560 and 2561 map to the printed, saved and signed page functions; kind
  // 42 sends nothing.
  const Case cases[] = {
      {41, "javascript:viewer1_DocPrinted();void(0);"},
      {2560, "javascript:viewer1_DocSaved();void(0);"},
      {2561, "javascript:viewer1_DocSigned();void(0);"},
      {42, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PostMessageA(inst->window, WM_USER + 100, c.kind, 0);
    PumpMessages();
    const auto urls = BrowserHost::TakeUrls();
    if (c.url) EXPECT_EQ(urls, std::vector<std::string>{c.url});
    else EXPECT_TRUE(urls.empty());
  }
  Done(*inst);
}

TEST_F(PluginTest, EngineEventsOfARealDocumentReachThePage) {
  const std::string pdf = dir_ + "/doc.pdf";
  ASSERT_TRUE(pdf_fixture::Make(pdf, {"one", "two"}));
  auto inst = host_->Create({{"name", "viewer1"}, {"delayed", "0"}});
  BrowserHost::TakeUrls();
  NPVariant r;
  // Open answers 0 for the fixture document.
  ASSERT_TRUE(host_->Invoke(*inst, "Open", {Str(testing_support::MachinePath(pdf).c_str())}, &r));
  EXPECT_EQ(Describe(r), "i:0");
  ASSERT_TRUE(host_->Invoke(*inst, "GetNumPages", {}, &r));
  EXPECT_EQ(Describe(r), "i:" + std::to_string(pdf_fixture::PdfinfoPages(pdf)));
  ASSERT_TRUE(host_->Invoke(*inst, "Save", {Str(testing_support::MachinePath(dir_ + "/copy.pdf").c_str())}, &r));
  ASSERT_TRUE(host_->Invoke(*inst, "PostMenuCommand", {browser_host::Int(LEAFVIEW_CMD_PRINT)}, &r));
  ASSERT_TRUE(host_->Invoke(*inst, "PostMenuCommand", {browser_host::Int(LEAFVIEW_CMD_SIGN)}, &r));
  PumpMessages();
  // Events arrive in the order the actions ran; the opened event passes the page count as a quoted
  // string.
  EXPECT_EQ(BrowserHost::TakeUrls(),
            (std::vector<std::string>{"javascript:viewer1_DocumentOpened(\"2\");void(0);",
                                      "javascript:viewer1_DocSaved();void(0);",
                                      "javascript:viewer1_DocPrinted();void(0);",
                                      "javascript:viewer1_DocSigned();void(0);"}));
  Done(*inst);
}

// The browser may destroy the plug-in's window before NPP_Destroy; the next
// window it makes can then get the same handle. Neither the first instance
// nor its engine may reach that window afterwards.
TEST_F(PluginTest, AWindowDestroyedBeforeTheInstanceIsForgotten) {
  const std::string pdf = dir_ + "/doc.pdf";
  ASSERT_TRUE(pdf_fixture::Make(pdf, {"one"}));
  auto first = host_->Create({{"name", "first"}, {"delayed", "0"}});
  NPVariant r;
  ASSERT_TRUE(host_->Invoke(*first, "Open", {Str(testing_support::MachinePath(pdf).c_str())}, &r));
  ASSERT_EQ(Describe(r), "i:0");
  // The window dies while the instance still lives.
  HWND gone = first->window;
  DestroyWindow(gone);
  first->window = nullptr;

  auto second = host_->Create({{"name", "second"}});
  // The test depends on the handle being reused; the assertion stops it early if it is not.
  ASSERT_EQ(second->window, gone) << "the window layer hands the dead handle out again";
  const LONG_PTR second_proc = GetWindowLongPtrA(second->window, GWL_WNDPROC);
  BrowserHost::TakeUrls();

  // The first instance's engine still raises events, but it has no window to deliver them to.
  ASSERT_TRUE(host_->Invoke(*first, "PostMenuCommand", {browser_host::Int(LEAFVIEW_CMD_PRINT)}, &r));
  PumpMessages();
  EXPECT_TRUE(BrowserHost::TakeUrls().empty()) << "the first engine's event must not reach the second instance";

  Done(*first);
  // Done on the first instance must not restore a procedure onto the reused handle.
  EXPECT_EQ(GetWindowLongPtrA(second->window, GWL_WNDPROC), second_proc)
      << "destroying the first instance must leave the second one's window alone";
  // Kind 41 produces the second instance's own printed event.
  PostMessageA(second->window, WM_USER + 100, 41, 0);
  PumpMessages();
  EXPECT_EQ(BrowserHost::TakeUrls(), std::vector<std::string>{"javascript:second_DocPrinted();void(0);"});
  Done(*second);
}

// Whatever throws inside the plug-in (here: memory running out) is answered
// with the failure value of the function the browser, the engine or the
// window system called; nothing unwinds into them.
TEST_F(PluginTest, NothingThrownInsideReachesItsCaller) {
  // big is twice kFailFrom, so any copy of it fails while a probe is active.
  const std::string big(1 << 20, 'v');   // allocations this large fail below
  constexpr size_t kFailFrom = 1 << 19;
  const std::string pdf = dir_ + "/doc.pdf";
  ASSERT_TRUE(pdf_fixture::Make(pdf, {"one"}));
  const std::string machine_pdf = testing_support::MachinePath(pdf);
  NPVariant r;

  {  // NPP_New: the half-made instance's engine is freed too.
    Calls();
    browser_host::Attributes attrs = {{"name", "v"}, {"Title", big}};
    std::unique_ptr<browser_host::Instance> inst;
    {
      // The probe is scoped so the checks below allocate normally.
      allocation_probe::FailFrom fail(kFailFrom);
      EXPECT_NO_THROW(inst = host_->Create(attrs, false));
    }
    EXPECT_EQ(inst, nullptr);
    const auto calls = Calls();
    // Equal Alloc and Free counts show the engine made during the failed NPP_New was released.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Alloc|", 0) == 0; }),
              std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Free|", 0) == 0; }));
  }
  {  // The scripting object's hooks.
    auto inst = host_->Create({{"name", "v"}});
    // Stored before the probe, so reading it back later needs a large copy that fails.
    ASSERT_TRUE(host_->Set(*inst, "Cookie", Str(big.c_str())));
    // The class hooks are called directly with big names, since identifiers are C strings in this
    // host.
    NPClass* cls = inst->script->_class;
    allocation_probe::FailFrom fail(kFailFrom);
    bool answer = true;
    EXPECT_NO_THROW(answer = host_->Invoke(*inst, "EncodeParam", {Str(big.c_str())}, &r));
    EXPECT_FALSE(answer) << "invoke";
    EXPECT_NO_THROW(answer = host_->Set(*inst, "Title", Str(big.c_str())));
    EXPECT_FALSE(answer) << "setProperty";
    EXPECT_NO_THROW(answer = host_->Get(*inst, "Cookie", &r));
    EXPECT_FALSE(answer) << "getProperty";
    EXPECT_NO_THROW(answer = cls->hasMethod(inst->script, const_cast<char*>(big.c_str())));
    EXPECT_FALSE(answer) << "hasMethod";
    EXPECT_NO_THROW(answer = cls->hasProperty(inst->script, const_cast<char*>(big.c_str())));
    EXPECT_FALSE(answer) << "hasProperty";
    Done(*inst);
  }
  {  // The engine's event callback and the window procedure, for an instance
     // whose long name makes every event URL too large.
    auto inst = host_->Create({{"name", big}, {"delayed", "0"}});
    BrowserHost::TakeUrls();
    {
      allocation_probe::FailFrom fail(kFailFrom);
      bool answer = false;
      EXPECT_NO_THROW(answer = host_->Invoke(*inst, "Open", {Str(machine_pdf.c_str())}, &r));
      // A failed invoke yields "fail", so only a successful Open answering 0 passes.
      EXPECT_EQ(answer ? Describe(r) : "fail", "i:0") << "the engine went on after its callback";
      PostMessageA(inst->window, WM_USER + 100, 41, 0);
      EXPECT_NO_THROW(PumpMessages());
    }
    // The failed URLs were dropped, not sent.
    EXPECT_TRUE(BrowserHost::TakeUrls().empty());
    Done(*inst);
  }
}

TEST_F(PluginTest, WindowMessagesFollowTheInstanceAndTheEngine) {
  auto inst = host_->Create({{"name", "v"}, {"delayed", "0"}});
  ClearWindowLog(inst->window);
  Calls();
  ResizeWindow(inst->window, 800, 600);
  // The resize reaches the engine as 800 by 600 with a trailing 1.
  EXPECT_EQ(Calls("SetExtent"), std::vector<std::string>{"SetExtent|800|600|1"});
  SendMessageA(inst->window, WM_KEYDOWN, 0x41, 0);  // not a key the engine takes
  EXPECT_EQ(SendMessageA(inst->window, WM_ERASEBKGND, 0, 0), 1);
  SendMessageA(inst->window, WM_SETFOCUS, 0, 0);
  EXPECT_NE(GetFocus(), inst->window);
  EXPECT_NE(GetFocus(), nullptr) << "focus goes to the engine's window";
  const auto log = WindowLog(inst->window);
  // The default-procedure log shows the resize and key messages still reach it after the plug-in
  // handled them.
  EXPECT_NE(std::find(log.begin(), log.end(), "DefWindowProc 5"), log.end()) << "handled messages still reach it";
  EXPECT_NE(std::find(log.begin(), log.end(), "DefWindowProc 256"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "DefWindowProc 20"), log.end()) << "erase returns at once";
  Done(*inst);
}

TEST_F(PluginTest, PaintShowsWhatIsMissing) {
  HWND orphan = CreateWindowSimple(nullptr, 100, 100);
  // Sent before the plug-in's procedure is installed, so it only sets up the window log.
  SendMessageA(orphan, WM_PAINT, 0, 0);  // default procedure: nothing drawn
  // A window whose procedure is the plug-in's but whose user data holds nothing.
  auto inst = host_->Create({{"name", "v"}});
  const LONG_PTR proc = GetWindowLongPtrA(inst->window, GWL_WNDPROC);
  SetWindowLongPtrA(orphan, GWL_WNDPROC, proc);
  ClearWindowLog(orphan);
  SendMessageA(orphan, WM_PAINT, 0, 0);
  // Only the plug-in's procedure is installed on orphan, not an instance, so painting reports the
  // error text as written in the plug-in.
  EXPECT_EQ(WindowLog(orphan)[0], "DrawText 37 Error occured");
  ClearWindowLog(inst->window);
  SendMessageA(inst->window, WM_PAINT, 0, 0);
  EXPECT_EQ(WindowLog(inst->window), std::vector<std::string>{"DefWindowProc 15"}) << "with an engine nothing is drawn";
  Done(*inst);

  // LEAFVIEW_REFUSE_ALLOC makes the next instance come up without an engine; its paint draws a
  // black frame.
  setenv("LEAFVIEW_REFUSE_ALLOC", "1", 1);
  auto bare = host_->Create({{"name", "v"}});
  ClearWindowLog(bare->window);
  SendMessageA(bare->window, WM_PAINT, 0, 0);
  EXPECT_EQ(WindowLog(bare->window)[0], "FrameRect black");
  Done(*bare);
  DestroyWindow(orphan);
}

TEST_F(PluginTest, AnInstanceWithoutEngineClosesNothingAndStillRestoresTheWindow) {
  setenv("LEAFVIEW_REFUSE_ALLOC", "1", 1);
  auto inst = host_->Create({{"name", "v"}, {"Zoom", "3"}}, false);
  inst->window = CreateWindowSimple(nullptr, 10, 10);
  NPWindow w{};
  w.window = inst->window;
  ASSERT_EQ(host_->plugin().setwindow(&inst->npp, &w), NPERR_NO_ERROR);
  // The object from Create is released, and a fresh one is fetched after attaching.
  host_->Release(inst->script);
  NPObject* o = nullptr;
  ASSERT_EQ(host_->plugin().getvalue(&inst->npp, NPPVpluginScriptableNPObject, &o), NPERR_NO_ERROR);
  inst->script = o;
  NPVariant r;
  EXPECT_FALSE(host_->Get(*inst, "Title", &r)) << "properties need an engine";
  EXPECT_FALSE(host_->Set(*inst, "Title", Str("x")));
  // Methods still succeed and answer zero or empty strings.
  ASSERT_TRUE(host_->Invoke(*inst, "GetNumPages", {}, &r)) << "methods answer as having no engine";
  EXPECT_EQ(Describe(r), "i:0");
  ASSERT_TRUE(host_->Invoke(*inst, "GetVersion", {}, &r));
  EXPECT_EQ(Describe(r), "s:");
  host_->Release(inst->script);
  inst->script = nullptr;
  Calls();
  host_->Destroy(*inst);
  // With no engine, Destroy makes no engine calls at all.
  EXPECT_TRUE(Calls().empty()) << "no Close or Free for an engine that never was";
  // The window gets back the default procedure it had before attaching.
  EXPECT_EQ(GetWindowLongPtrA(inst->window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcA));
  DestroyWindow(inst->window);
}

TEST_F(PluginTest, DestroyClosesAndFreesTheEngineOnce) {
  auto inst = host_->Create({{"name", "v"}});
  Calls();
  host_->Release(inst->script);
  inst->script = nullptr;
  host_->Destroy(*inst);
  const auto calls = Calls();
  // Exactly one Close and one Free, and pdata is cleared afterwards.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Close"), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Free|", 0) == 0; }),
            1);
  EXPECT_EQ(inst->npp.pdata, nullptr);
  DestroyWindow(inst->window);
}

TEST_F(PluginTest, AScriptObjectOutlivingItsInstanceAnswersAsWithoutEngine) {
  auto inst = host_->Create({{"name", "v"}});
  // The script object is taken out of the instance so the host keeps a reference past Destroy.
  NPObject* kept = inst->script;
  inst->script = nullptr;
  host_->Destroy(*inst);
  browser_host::Instance view;
  view.script = kept;
  NPVariant r;
  ASSERT_TRUE(host_->Invoke(view, "GetZoom", {}, &r));
  EXPECT_EQ(Describe(r), "i:0");
  ASSERT_TRUE(host_->Invoke(view, "FormDataExportString", {}, &r));
  EXPECT_EQ(Describe(r), "s:");
  // Unknown methods still fail, and properties fail without an engine.
  EXPECT_FALSE(host_->Invoke(view, "NoSuchMethod", {}, &r));
  EXPECT_FALSE(host_->Get(view, "Title", &r));
  // Dropping the last reference frees the object only after its instance is gone.
  host_->Release(kept);
  DestroyWindow(inst->window);
}

}  // namespace
