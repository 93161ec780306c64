/*
 * Exercises the plug-in's exported entry points through BrowserHost. It covers filling the plug-in
 * function table, the version check in NP_Initialize, copying only as much of the browser table as
 * its size field covers, when the graphics library starts and stops, the MIME description built
 * from the registration keys, and how each NPP function answers a missing instance or object.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BrowserHost.h"
#include "Gdiplus.h"

namespace {

using browser_host::BrowserHost;

TEST(EntryPoints, GetEntryPointsFillsTheTableAndKeepsTheBrowsersFields) {
  BrowserHost host;
  EXPECT_EQ(host.np_get_entry_points(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  NPPluginFuncs f;
  std::memset(&f, 0, sizeof f);
  // size and javaClass are preset so the checks can show the plug-in leaves them alone while
  // setting version and the function slots.
  f.size = 77;
  f.javaClass = &f;
  ASSERT_EQ(host.np_get_entry_points(&f), NPERR_NO_ERROR);
  EXPECT_EQ(f.version, 22);
  EXPECT_EQ(f.size, 77);
  EXPECT_EQ(f.javaClass, &f);
  for (void* slot : {(void*)f.newp, (void*)f.destroy, (void*)f.setwindow, (void*)f.newstream,
                     (void*)f.destroystream, (void*)f.asfile, (void*)f.writeready, (void*)f.write,
                     (void*)f.print, (void*)f.event, (void*)f.urlnotify, (void*)f.getvalue, (void*)f.setvalue})
    EXPECT_NE(slot, nullptr);
}

TEST(EntryPoints, InitializeChecksTheBrowsersVersion) {
  BrowserHost host;
  struct Case {
    const char* name;
    uint16_t version;
    NPError expected;
  };
  // Versions carry the major in the high byte and the minor in the low byte: minor 14 is the
  // oldest accepted, and any non-zero major is refused.
  const Case cases[] = {
      {"minor 13, before scripting objects", 0x000D, NPERR_INCOMPATIBLE_VERSION_ERROR},
      {"major 1", 0x0100, NPERR_INCOMPATIBLE_VERSION_ERROR},
      {"minor 14", 0x000E, NPERR_NO_ERROR},
      {"minor 27", 0x001B, NPERR_NO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, so the host's own table keeps its real version.
    NPNetscapeFuncs t = host.services();
    t.version = c.version;
    EXPECT_EQ(host.np_initialize(&t), c.expected);
  }
  EXPECT_EQ(host.np_initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  // Leaves the plug-in holding the full table again for the rest of the host's life.
  host.np_initialize(&host.services());
}

// The copy reaches only as far as the browser's size field says: a table
// too short to hold the object-creation slot leaves the plug-in unable to
// hand out a scripting object (and it says so instead of crashing).
TEST(EntryPoints, InitializeCopiesOnlyWhatTheSizeFieldCovers) {
  BrowserHost host;
  auto inst = host.Create({{"name", "v"}});
  ASSERT_NE(inst->script, nullptr);
  host.Release(inst->script);

  NPNetscapeFuncs shorter = host.services();
  // A size that ends exactly where createobject begins, so the copy stops before that slot.
  shorter.size = static_cast<uint16_t>(offsetof(NPNetscapeFuncs, createobject));
  ASSERT_EQ(host.np_initialize(&shorter), NPERR_NO_ERROR);
  NPObject* o = nullptr;
  // Without createobject the request fails and leaves o untouched.
  EXPECT_NE(host.plugin().getvalue(&inst->npp, NPPVpluginScriptableNPObject, &o), NPERR_NO_ERROR);
  EXPECT_EQ(o, nullptr);

  // A table larger than the plug-in knows is taken up to its last known slot.
  struct Larger {
    NPNetscapeFuncs known;
    void* extra[8];
  } larger{};
  larger.known = host.services();
  larger.known.size = sizeof(Larger);
  ASSERT_EQ(host.np_initialize(&larger.known), NPERR_NO_ERROR);
  ASSERT_EQ(host.plugin().getvalue(&inst->npp, NPPVpluginScriptableNPObject, &o), NPERR_NO_ERROR);
  host.Release(o);
  host.Destroy(*inst);
}

TEST(EntryPoints, GraphicsLibraryStartsOnceAndStopsAtShutdown) {
  {
    BrowserHost host;
    // Started once by the constructor's initialisation; a second NP_Initialize does not start it
    // again.
    EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 1);
    host.np_initialize(&host.services());
    EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 1);
  }
  // The host's destructor ran NP_Shutdown, which stops it.
  EXPECT_EQ(Gdiplus::GdiplusActiveCount(), 0);
}

TEST(EntryPoints, RegistersBothDocumentTypes) {
  BrowserHost host;
  ASSERT_NE(host.np_get_mime_description, nullptr);
  // Each registration entry's pipe-separated values pair up as type:extension:name, with the pairs
  // joined by ';'.
  EXPECT_STREQ(host.np_get_mime_description(),
               "application/leafview:leafview:Leafview Reader Files(*.Leafview);"
               "application/pdf:pdf:PDF Files(*.pdf)");
}

TEST(EntryPoints, NppFunctionsAnswerMissingInstancesAndObjects) {
  BrowserHost host;
  NPPluginFuncs& p = host.plugin();
  // A null NPP is an invalid instance; an NPP with no pdata is a generic error.
  EXPECT_EQ(p.newp(nullptr, nullptr, 1, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(p.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(p.setwindow(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  NPP_t empty{};
  NPWindow w{};
  EXPECT_EQ(p.setwindow(&empty, nullptr), NPERR_GENERIC_ERROR);
  EXPECT_EQ(p.setwindow(&empty, &w), NPERR_GENERIC_ERROR);
  EXPECT_EQ(p.getvalue(nullptr, NPPVpluginScriptableNPObject, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(p.getvalue(&empty, NPPVpluginScriptableNPObject, nullptr), NPERR_GENERIC_ERROR);
  EXPECT_EQ(p.newstream(&empty, nullptr, nullptr, 0, nullptr), NPERR_GENERIC_ERROR);
  EXPECT_EQ(p.destroystream(&empty, nullptr, 0), NPERR_GENERIC_ERROR);
  EXPECT_EQ(p.setvalue(&empty, 0, nullptr), NPERR_GENERIC_ERROR);
  // writeready answers 0x0FFFFFFF even without an instance.
  EXPECT_EQ(p.writeready(nullptr, nullptr), 0x0FFFFFFF);
  // write reports the whole length as consumed.
  EXPECT_EQ(p.write(&empty, nullptr, 0, 1234, nullptr), 1234);
  EXPECT_EQ(p.event(&empty, nullptr), 0);
  // These return nothing; they must only return without crashing on missing arguments.
  p.print(nullptr, nullptr);
  p.asfile(&empty, nullptr, nullptr);
  p.urlnotify(nullptr, nullptr, 0, nullptr);

  auto inst = host.Create({{"name", "v"}});
  char buf[16] = {};
  EXPECT_EQ(p.writeready(&inst->npp, nullptr), 0x0FFFFFFF);
  EXPECT_EQ(p.write(&inst->npp, nullptr, 0, 16, buf), 16) << "stream data is taken and dropped";
  host.Release(inst->script);
  host.Destroy(*inst);
}

}  // namespace
