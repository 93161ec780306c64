// The elevated server: its slots with their argument checks in process, and
// the program itself reached as the control reaches it, with a raw client
// that sends what no proxy would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "ElevatedServer.h"
#include "ElevatedServerObject.h"
#include "LocalServer.h"
#include "NamedPipe.h"
#include "Spooler.h"
#include "StoredQuality.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using namespace std::string_literals;
namespace ts = testing_support;
using local_call::Kind;
using local_call::Value;

// These build local_call values directly, so cases can give kinds and sizes that a proxy would
// never send.
Value Text(std::u16string t) {
  Value v;
  v.kind = Kind::kText;
  v.text = std::move(t);
  return v;
}
Value Num(Kind kind, int32_t n) {
  Value v;
  v.kind = kind;
  v.number = n;
  return v;
}

class ElevatedServerTest : public ::testing::Test {
 protected:
  // Each test gets its own scratch machine root and a printer "Office" offering 300, 600 and 1200
  // dpi, stored at 300.
  void SetUp() override {
    winpath::Machine m;
    m.root = ts::ScratchDir("elevated");
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    spooler::PrinterSetup setup;
    setup.name = "Office";
    setup.resolutions = {{300, 300}, {600, 600}, {1200, 1200}};
    setup.print_quality = 300;
    setup.y_resolution = 300;
    ASSERT_TRUE(spooler::InstallPrinter(setup));
  }

  // This reads the quality the spooler has stored for the printer, which tells whether a slot
  // really changed it.
  static int16_t Quality(const char* name) { return spooler_test::ReadStored(name).quality; }

  std::unique_ptr<winpath::ScopedMachine> machine_;
};

// Only the four slots, each with its arguments of the right kinds and sizes.
TEST_F(ElevatedServerTest, SlotsCheckTheirArguments) {
  ElevatedServerObject object("C:\\Program Files\\NVL\\WebAgent");
  const std::u16string office = u"Office";
  const std::u16string driver = u"Canon iR";
  struct Case {
    const char* name;
    uint32_t slot;
    std::vector<Value> args;
    HRESULT hr;
  };
  // Every refused case expects its HRESULT and no outputs, including slots past the four and
  // arguments one unit over a limit.
  const Case cases[] = {
      {"slot 6 (an IDispatch method)", 6, {}, E_NOTIMPL},
      {"slot 11", 11, {Num(Kind::kLong, 1)}, E_NOTIMPL},
      {"slot 0x7fffffff", 0x7fffffff, {}, E_NOTIMPL},
      {"change without its result", 7, {Text(office), Text(driver)}, E_INVALIDARG},
      {"change with a long for the name", 7, {Num(Kind::kLong, 1), Text(driver), Num(Kind::kLongOut, 0)},
       E_INVALIDARG},
      {"change with a long, not an out-argument", 7, {Text(office), Text(driver), Num(Kind::kLong, 0)},
       E_INVALIDARG},
      {"printer name of 221 characters", 7,
       {Text(std::u16string(221, u'p')), Text(driver), Num(Kind::kLongOut, 0)}, E_INVALIDARG},
      {"empty printer name", 8, {Text(u""), Text(driver), Num(Kind::kLongOut, 0)}, E_INVALIDARG},
      {"NUL inside the printer name", 7, {Text(u"Office\0Other"s), Text(driver), Num(Kind::kLongOut, 0)},
       E_INVALIDARG},
      {"a character code page 949 lacks", 7,
       {Text(std::u16string(1, char16_t(0xD800))), Text(driver), Num(Kind::kLongOut, 0)}, E_INVALIDARG},
      {"driver name of 261 characters", 8,
       {Text(office), Text(std::u16string(261, u'd')), Num(Kind::kLongOut, 0)}, E_INVALIDARG},
      {"address of 2049 characters", 9,
       {Text(u"http://" + std::u16string(2042, u'a')), Text(u"1"), Num(Kind::kLongOut, 0)}, E_INVALIDARG},
      {"lookup result as text", 10, {Text(u"1")}, E_INVALIDARG},
      {"lookup result twice", 10, {Num(Kind::kLong, 1), Num(Kind::kLong, 1)}, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const local_call::Reply r = object.Call(c.slot, c.args);
    EXPECT_EQ(r.hr, c.hr);
    EXPECT_TRUE(r.outs.empty());
  }
  // None of the refused calls touched the printer, so the stored quality is still 300.
  EXPECT_EQ(Quality("Office"), 300);

  // The same object with good arguments: the lookup result of slot 10
  // decides the change of slot 7, and slot 8 puts back what it found.
  ASSERT_EQ(object.Call(10, {Num(Kind::kLong, 1)}).hr, S_OK);
  // With lookup result 1, slot 7 answers 1200 and stores it. The 1 inside the out-argument is
  // ignored.
  local_call::Reply r = object.Call(7, {Text(office), Text(driver), Num(Kind::kLongOut, 1)});
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.outs, std::vector<int32_t>{1200});
  EXPECT_EQ(Quality("Office"), 1200);
  // The first restore puts back 300 and answers 0. A second restore, with nothing left to put
  // back, answers 1.
  r = object.Call(8, {Text(office), Text(driver), Num(Kind::kLongOut, 1)});
  EXPECT_EQ(r.outs, std::vector<int32_t>{0});
  EXPECT_EQ(Quality("Office"), 300);
  r = object.Call(8, {Text(office), Text(driver), Num(Kind::kLongOut, 0)});
  EXPECT_EQ(r.outs, std::vector<int32_t>{1});
}

// A client that sends what the proxy never would: the program answers what
// it can, drops a connection whose frames do not decode, and keeps serving
// the others.
TEST_F(ElevatedServerTest, ProgramSurvivesBadClients) {
  // The program registers itself under the same machine root, passed through BUNDLE_WINROOT, so
  // the proxy and the client find its class.
  ts::Shell("BUNDLE_WINROOT=" + ts::ShellQuote(winpath::Root()) + " " +
            ts::ShellQuote(ts::BinDir() + "/ElevatedServer") + " -RegServer");
  RegisterElevatedServerProxy();
  OLECHAR guid[40];
  ASSERT_GT(StringFromGUID2(CLSID_ElevatedServer, guid, 40), 0);
  // The elevation moniker ends with the class's braced GUID text written by StringFromGUID2.
  std::u16string name = u"Elevation:Administrator!new:";
  name += guid;
  BIND_OPTS3 options{};
  options.cbStruct = sizeof options;
  options.dwClassContext = CLSCTX_LOCAL_SERVER;
  ComPtr<IElevatedServer> server;
  ASSERT_EQ(CoGetObject(name.c_str(), &options, IID_IElevatedServer, server.out()), S_OK);

  using Clock = std::chrono::steady_clock;
  // Each exchange opens its own pipe connection. It stops when a read fails or times out after
  // five seconds, or once the four-byte size plus that many body bytes have arrived.
  auto exchange = [](const std::vector<uint8_t>& bytes) {
    std::string error;
    auto c = ipc::ConnectPipe("com", LocalServerPipe(CLSID_ElevatedServer), error);
    EXPECT_NE(c, nullptr) << error;
    if (!c) return std::string("no connection");
    c->Write(bytes.data(), bytes.size());
    std::string got;
    uint8_t buf[256];
    size_t n = 0;
    // Until the server closes, or one whole reply has come.
    while (c->Read(buf, sizeof buf, n, Clock::now() + std::chrono::seconds(5)) == ipc::IoStatus::kOk) {
      got.append(reinterpret_cast<char*>(buf), n);
      if (got.size() >= 4) {
        const auto size = local_call::FrameBodySize(reinterpret_cast<const uint8_t*>(got.data()));
        if (size && got.size() >= 4 + *size) break;
      }
    }
    return got;
  };
  auto frame = [](std::vector<uint8_t> body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    // The frame's length prefix is written little-endian, low byte first.
    std::vector<uint8_t> out = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The first case's prefix 01 00 01 00 reads as 65,537 but only two body bytes follow. An empty
  // result means the server closed the connection without replying.
  const Case dropped[] = {
      {"announces more than a frame may hold", {0x01, 0x00, 0x01, 0x00, 1, 2}},
      {"unknown version", frame({9, 2})},
      {"text length past the frame", frame({1, 2, 0xDC, 0xA6, 0x6D, 0xC4, 0x48, 0x37, 0x49, 0x4C, 0x95, 0xAF, 0x9A,
                                           0x74, 0xB9, 0xFF, 0xBB, 0x37, 7, 0, 0, 0, 1, 1, 0xFF, 0xFF, 0, 0})},
  };
  for (const Case& c : dropped) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exchange(c.bytes), "");
  }
  // A call before any object was made is answered, not served.
  local_call::Request call;
  call.iid = IID_IElevatedServer;
  call.slot = 10;
  call.args = {Num(Kind::kLong, 1)};
  const std::string answer = exchange(local_call::EncodeRequest(call));
  ASSERT_GE(answer.size(), 8u);
  // Four bytes are skipped for the size prefix, and the rest decodes as a reply.
  const auto reply = local_call::DecodeReply(reinterpret_cast<const uint8_t*>(answer.data()) + 4, answer.size() - 4);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->hr, E_UNEXPECTED);

  // The proxy's object still works.
  ASSERT_EQ(server->SetLookupResult(0), S_OK);
  BSTR printer = BstrFromAnsi("Office");
  BSTR driver = BstrFromAnsi("Any");
  int32_t result = 1;
  EXPECT_EQ(server->ChangePrinterSettings(printer, driver, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Quality("Office"), 600);
  result = 1;
  EXPECT_EQ(server->RestorePrinterSettings(printer, driver, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Quality("Office"), 300);
  SysFreeString(printer);
  SysFreeString(driver);
}

}  // namespace
