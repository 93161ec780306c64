// The global interface table, the call frames of local servers and the
// elevation moniker's name as CoGetObject reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComRegistry.h"
#include "GlobalInterfaceTable.h"
#include "LocalServer.h"
#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using local_call::Kind;
using local_call::Value;

// An object that counts its references.
class Counted final : public IDispatch {
 public:
  // Clears *object before the IID check, so a refused IID leaves null. IUnknown and IDispatch are
  // both answered with the same pointer, and each success adds one reference; the counts checked
  // below rely on that.
  HRESULT QueryInterface(const IID& riid, void** object) override {
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // AddRef and Release only move the counter and never delete, because the object lives on the
  // test's stack; the test reads refs to see what the table holds.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // No test here calls the dispatch methods; they answer E_NOTIMPL.
  HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, const IID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override {
    return E_NOTIMPL;
  }
  // Starts at 1 for the creator's own reference.
  ULONG refs = 1;
};

// Registering adds the table's reference (1 to 2), each successful get adds one for the caller (2
// to 3, back to 2 after Release), and revoking drops the table's reference, so the count returns
// to the creator's 1.
TEST(GlobalInterfaceTable, KeepsAReferenceUntilRevoked) {
  ComPtr<IGlobalInterfaceTable> table;
  ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                             table.out()),
            S_OK);
  Counted object;
  DWORD cookie = 0;
  ASSERT_EQ(table->RegisterInterfaceInGlobal(&object, IID_IDispatch, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(object.refs, 2u);
  IDispatch* got = nullptr;
  ASSERT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IDispatch, reinterpret_cast<void**>(&got)), S_OK);
  EXPECT_EQ(got, static_cast<IDispatch*>(&object));
  EXPECT_EQ(object.refs, 3u);
  got->Release();
  void* none = nullptr;
  // An IID the object refuses fails through QueryInterface and adds no reference, so the count is
  // still 2 before the revoke.
  EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
  EXPECT_EQ(object.refs, 1u);
  // Once revoked, the cookie is unknown: a second revoke and a later get both give E_INVALIDARG,
  // and the get leaves its out pointer null.
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
  EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IDispatch, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  // The same table for everyone in the process; never out of process.
  ComPtr<IGlobalInterfaceTable> again;
  ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                             again.out()),
            S_OK);
  // Both creations yield the same pointer. Asking for a local server finds no registered class.
  EXPECT_EQ(again.get(), table.get());
  void* local = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_LOCAL_SERVER, IID_IGlobalInterfaceTable,
                             &local),
            REGDB_E_CLASSNOTREG);
}

// An encoded frame is a 4-byte length prefix followed by the body. FrameBodySize reads the prefix,
// and the Decode functions take only the body, so every decode here starts at data() + 4.
TEST(LocalCall, RequestsAndRepliesRoundTrip) {
  local_call::Request request;
  request.op = local_call::Op::kCall;
  request.iid = IID_IDispatch;
  request.slot = 9;
  Value text;
  text.kind = Kind::kText;
  // Holds a UTF-16 unit above 0xFF, so the text must come back unit for unit, not narrowed to
  // bytes.
  text.text = u"http://lists.example/\uD55C";
  Value out;
  // An out argument keeps its starting number (-7) across the round trip.
  out.kind = Kind::kLongOut;
  out.number = -7;
  request.args = {text, out};
  const std::vector<uint8_t> frame = local_call::EncodeRequest(request);
  ASSERT_GE(frame.size(), 4u);
  const auto size = local_call::FrameBodySize(frame.data());
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, frame.size() - 4);
  const auto back = local_call::DecodeRequest(frame.data() + 4, *size);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->iid, IID_IDispatch);
  EXPECT_EQ(back->slot, 9u);
  ASSERT_EQ(back->args.size(), 2u);
  EXPECT_EQ(back->args[0].text, text.text);
  EXPECT_EQ(back->args[1].kind, Kind::kLongOut);
  EXPECT_EQ(back->args[1].number, -7);

  local_call::Reply reply;
  reply.hr = E_NOTIMPL;
  reply.outs = {1200};
  const std::vector<uint8_t> rframe = local_call::EncodeReply(reply);
  const auto rback = local_call::DecodeReply(rframe.data() + 4, rframe.size() - 4);
  ASSERT_TRUE(rback);
  EXPECT_EQ(rback->hr, E_NOTIMPL);
  EXPECT_EQ(rback->outs, std::vector<int32_t>{1200});

  // Every cut of a good frame is refused, and so are bytes after it.
  for (size_t n = 0; n < *size; ++n) EXPECT_FALSE(local_call::DecodeRequest(frame.data() + 4, n)) << n;
  // A complete body plus one extra zero byte must also fail, so DecodeRequest needs the exact
  // length, not just enough bytes.
  std::vector<uint8_t> longer(frame.begin() + 4, frame.end());
  longer.push_back(0);
  EXPECT_FALSE(local_call::DecodeRequest(longer.data(), longer.size()));
}

// EncodeRequest signals a limit it cannot meet by returning an empty vector: kMaxArgs + 1
// arguments, or a text one unit longer than kMaxTextUnits.
TEST(LocalCall, BoundsAreKept) {
  local_call::Request request;
  request.args.resize(local_call::kMaxArgs + 1);
  EXPECT_TRUE(local_call::EncodeRequest(request).empty());
  request.args.resize(1);
  request.args[0].kind = Kind::kText;
  request.args[0].text.assign(local_call::kMaxTextUnits + 1, u'x');
  EXPECT_TRUE(local_call::EncodeRequest(request).empty());
  // The prefix is read least significant byte first: 01 00 01 00 is 0x00010001 = 65,537 and is
  // refused, while 0x00010000 = 65,536 is the largest body accepted.
  const uint8_t too_big[4] = {0x01, 0x00, 0x01, 0x00};   // 65,537
  EXPECT_FALSE(local_call::FrameBodySize(too_big));
  const uint8_t largest[4] = {0x00, 0x00, 0x01, 0x00};   // 65,536
  EXPECT_TRUE(local_call::FrameBodySize(largest));
  // A text announcing an odd number of bytes, and an unknown kind.
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;   // after version, op, IID and slot
  };
  // Each tail begins with the argument count. In the first case, count 1 and kind 1 are followed
  // by a 4-byte length of 3, and 3 bytes cannot hold whole 16-bit units.
  const Case cases[] = {
      {"odd text length", {1, 1, 3, 0, 0, 0, 'a', 0, 'b'}},
      {"unknown kind", {1, 4, 0, 0, 0, 0}},
      {"more arguments than allowed", {9}},
      {"fewer arguments than announced", {2, 2, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Version 1 and op 2, then 16 zero bytes of IID and 4 of slot (22 bytes), so each tail starts
    // exactly where the arguments begin.
    std::vector<uint8_t> body = {1, 2};
    body.resize(2 + 16 + 4, 0);
    body.insert(body.end(), c.tail.begin(), c.tail.end());
    EXPECT_FALSE(local_call::DecodeRequest(body.data(), body.size()));
  }
}

TEST(ElevationMoniker, NamesAndRegistrationAreChecked) {
  winpath::Machine m;
  m.root = testing_support::ScratchDir("moniker");
  winpath::ScopedMachine machine(m);
  namespace reg = winpath::registry;
  const CLSID served = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
  // Differs from served only in its last byte. It alone gets Elevation\Enabled = 0 below, which is
  // what drives the CO_E_ELEVATION_DISABLED case.
  const CLSID not_enabled = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};
  ASSERT_TRUE(RegisterLocalServer(served, "Test", "/nonexistent/server"));
  ASSERT_TRUE(RegisterLocalServer(not_enabled, "Test", "/nonexistent/server"));
  ASSERT_TRUE(reg::SetDword(winpath::Hive::kClassesRoot, "CLSID\\" + GuidToString(not_enabled) + "\\Elevation",
                            "Enabled", 0));
  OLECHAR text[40];
  // 39 is the 38 characters of a braced GUID plus the terminator. A 38-unit buffer has no room for
  // the terminator, so the call returns 0.
  ASSERT_EQ(StringFromGUID2(served, text, 40), 39);
  EXPECT_EQ(std::u16string(text), u"{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(StringFromGUID2(served, text, 38), 0);

  // Widens each byte to one char16_t, which is correct here only because the GUID text is ASCII.
  auto name_of = [](const char* prefix, const CLSID& clsid) {
    std::string s = prefix + GuidToString(clsid);
    return std::u16string(s.begin(), s.end());
  };
  struct Case {
    const char* name;
    std::u16string moniker;
    DWORD context;
    HRESULT hr;
  };
  // The last case writes the prefix in upper case and passes the syntax, registration and
  // elevation checks, failing only on the interface.
  const Case cases[] = {
      {"not an elevation moniker", name_of("new:", served), CLSCTX_LOCAL_SERVER, MK_E_SYNTAX},
      {"another level", name_of("Elevation:Highest!new:", served), CLSCTX_LOCAL_SERVER, MK_E_SYNTAX},
      {"no class id", u"Elevation:Administrator!new:", CLSCTX_LOCAL_SERVER, MK_E_SYNTAX},
      {"class id without braces", u"Elevation:Administrator!new:11111111-2222-3333-4444-555555555555",
       CLSCTX_LOCAL_SERVER, MK_E_SYNTAX},
      {"text after the class id", name_of("Elevation:Administrator!new:", served) + u"x", CLSCTX_LOCAL_SERVER,
       MK_E_SYNTAX},
      {"in process", name_of("Elevation:Administrator!new:", served), CLSCTX_INPROC_SERVER, E_INVALIDARG},
      {"class not registered", name_of("Elevation:Administrator!new:", IID_IDispatch), CLSCTX_LOCAL_SERVER,
       REGDB_E_CLASSNOTREG},
      {"elevation not enabled", name_of("Elevation:Administrator!new:", not_enabled), CLSCTX_LOCAL_SERVER,
       CO_E_ELEVATION_DISABLED},
      {"no proxy for the interface", name_of("ELEVATION:ADMINISTRATOR!NEW:", served), CLSCTX_LOCAL_SERVER,
       E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BIND_OPTS3 options{};
    options.cbStruct = sizeof options;
    options.dwClassContext = c.context;
    // Preset to a non-null value so the check below shows that CoGetObject clears the out pointer
    // on every failure.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoGetObject(c.moniker.c_str(), &options, IID_IDispatch, &object), c.hr);
    EXPECT_EQ(object, nullptr);
  }
  BIND_OPTS3 small{};
  // A cbStruct of 8 is smaller than BIND_OPTS3 and is refused with E_INVALIDARG, even with a valid
  // moniker for a class that is enabled.
  small.cbStruct = 8;
  void* object = nullptr;
  EXPECT_EQ(CoGetObject(name_of("Elevation:Administrator!new:", served).c_str(), &small, IID_IDispatch, &object),
            E_INVALIDARG);
}

}  // namespace
