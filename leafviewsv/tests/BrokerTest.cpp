// The broker program serving its pipe, driven by the test client.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BrokerClient.h"
#include "BrokerHarness.h"
#include "PipeCipher.h"
#include "Registry.h"
#include "Spooler.h"
#include "TestSupport.h"

namespace {

using leafviewsv_test::BrokerClient;
using leafviewsv_test::BrokerEnv;
using leafviewsv_test::BrokerProcess;
using leafviewsv_test::Bytes;

constexpr char kPrinters[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

Bytes FixturePdf(const std::string& name) { return testing_support::ReadFile(BrokerEnv::Fixtures() + "/pdf/" + name); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Sends `body` ciphered for the pipe in five pieces, 0.4 s apart, from a
// thread of its own: an honest client whose body takes about 2 s.
std::thread TrickleBody(ipc::PipeConnection& connection, const std::string& pipe_name, const Bytes& body) {
  return std::thread([&connection, pipe_name, body] {
    Bytes ciphered = body;
    leafviewsv::DecipherPipeData(pipe_name, ciphered.data(), ciphered.size());
    const size_t piece = (ciphered.size() + 4) / 5;
    for (size_t at = 0; at < ciphered.size(); at += piece) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      connection.Write(ciphered.data() + at, std::min(piece, ciphered.size() - at));
    }
  });
}

// The trace tells stalling clients apart: the silent ones were dropped, the
// bodies that stopped coming were cut, and the real request came once.
void ExpectStallsTraced(const std::string& out, size_t silent, size_t stopped_bodies) {
  EXPECT_EQ(Count(out, "InstanceThread: client sent nothing in time, dropped.\n"), silent) << out;
  EXPECT_EQ(Count(out, "InstanceThread: client's body stopped coming, cut.\n"), stopped_bodies) << out;
  EXPECT_EQ(Count(out, "<PRNSET Nobody 1\n"), 1u) << out;
}

struct PrinterState {
  std::string datatype;
  DWORD attributes = 0;
  int16_t orientation = 0;
};

PrinterState StateOf(const char* name) {
  PrinterState s;
  HANDLE h = nullptr;
  if (!OpenPrinterA(name, &h, nullptr)) return s;
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<uint64_t> block((need + 7) / 8);
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(block.data());
  if (GetPrinterA(h, 2, reinterpret_cast<BYTE*>(block.data()), need, &need)) {
    s.datatype = info->pDatatype ? info->pDatatype : "";
    s.attributes = info->Attributes;
    s.orientation = info->pDevMode ? info->pDevMode->dmOrientation : 0;
  }
  ClosePrinter(h);
  return s;
}

class Broker : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    env_ = std::make_unique<BrokerEnv>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    broker_ = std::make_unique<BrokerProcess>(std::move(args));
    ASSERT_TRUE(broker_->WaitForPipe(*env_));
  }
  // Ends the broker with QUIT.
  leafviewsv_test::Finished Quit() {
    EXPECT_EQ(client_.Exchange("QUIT"), Bytes{});   // no reply
    return broker_->Wait();
  }

  std::unique_ptr<BrokerEnv> env_;
  std::unique_ptr<BrokerProcess> broker_;
  BrokerClient client_;
};

TEST_F(Broker, SetsPrinterQueuesAndOrientation) {
  Start();
  constexpr DWORD kBusy = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_ENABLE_DEVQ |
                          PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS | PRINTER_ATTRIBUTE_WORK_OFFLINE |
                          PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST | 0x8000;
  struct Case {
    const char* name;
    const char* printer;
    const char* datatype;
    DWORD attributes;
    const char* request;
    const char* reply;
    PrinterState after;
  };
  const Case cases[] = {
      {"raw in lower case stays", "P1", "raw", kBusy, "PRNSET P1 1 2", "1",
       {"raw", PRINTER_ATTRIBUTE_DIRECT | 0x8000, DMORIENT_LANDSCAPE}},
      {"another data type becomes RAW", "P2", "NT EMF 1.008", kBusy, "PRNSET P2 1", "1",
       {"RAW", PRINTER_ATTRIBUTE_DIRECT | 0x8000, DMORIENT_PORTRAIT}},
      {"orientation 3 is left alone", "P3", "RAW", kBusy, "PRNSET P3 1 3", "1",
       {"RAW", PRINTER_ATTRIBUTE_DIRECT | 0x8000, DMORIENT_PORTRAIT}},
      {"flag 0 only clears direct", "P4", "NT EMF 1.008", kBusy | PRINTER_ATTRIBUTE_DIRECT, "PRNSET P4 0 3", "1",
       {"NT EMF 1.008", kBusy, DMORIENT_PORTRAIT}},
      {"flag 0 with an orientation", "P5", "RAW", PRINTER_ATTRIBUTE_DIRECT, "PRNSET P5 0 2", "1",
       {"RAW", 0, DMORIENT_LANDSCAPE}},
      {"escaped name", "My Printer%20", "RAW", kBusy, "PRNSET My%20Printer%2520 1 2", "1",
       {"RAW", PRINTER_ATTRIBUTE_DIRECT | 0x8000, DMORIENT_LANDSCAPE}},
      {"no such printer", nullptr, nullptr, 0, "PRNSET Nobody 1 2", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.printer) {
      spooler::PrinterSetup setup;
      setup.name = c.printer;
      setup.datatype = c.datatype;
      setup.attributes = c.attributes;
      ASSERT_TRUE(spooler::InstallPrinter(setup));
    }
    EXPECT_EQ(client_.Ask(c.request), c.reply);
    if (!c.printer) continue;
    const PrinterState s = StateOf(c.printer);
    EXPECT_EQ(s.datatype, c.after.datatype);
    EXPECT_EQ(s.attributes, c.after.attributes);
    EXPECT_EQ(s.orientation, c.after.orientation);
  }
  EXPECT_EQ(Quit().exit_code, 0);
}

TEST_F(Broker, AnswersGetdevWithTheDeviceModeAndOneZeroByte) {
  Start();
  spooler::PrinterSetup setup;
  setup.name = "Office Laser";
  setup.print_quality = 1200;
  setup.driver_extra = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(spooler::InstallPrinter(setup));
  const auto stored = winpath::registry::GetValue(winpath::Hive::kLocalMachine,
                                                  std::string(kPrinters) + "\\Office Laser", "Default DevMode");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->data.size(), 156u + 7u);
  Bytes expected = {164, 0, 0, 0};   // 156 + 7 + 1, little-endian
  expected.insert(expected.end(), stored->data.begin(), stored->data.end());
  expected.push_back(0);

  struct Case {
    const char* request;
    Bytes reply;
  };
  const Case cases[] = {
      {"GETDEV Office%20Laser", expected},
      {"GETDEVOffice%20Laser", expected},   // no blank needed
      {"GETDEV office%20laser extra", expected},
      {"GETDEV Nobody", {0, 0, 0, 0}},
      {"getdev Office%20Laser", {0}},   // not the command: the empty text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(client_.Exchange(c.request), c.reply);
  }
  EXPECT_EQ(Quit().exit_code, 0);
}

TEST_F(Broker, InstallsTheRootCertificateOnceAndVerifiesDocuments) {
  Start();
  const Bytes stamped = FixturePdf("stamped.pdf");
  const std::string verify = "VERIFY 7 " + std::to_string(stamped.size());
  // Before the root is in the store the time-stamp is not trusted.
  EXPECT_EQ(client_.Ask(verify, &stamped), "3005");
  EXPECT_EQ(client_.Ask("ADDCERT 1"), "1");
  EXPECT_EQ(Count(env_->TraceText(), "QTSAUIsRootCertificateInStore|1|"), 2u);
  EXPECT_EQ(Count(env_->TraceText(), "QTSAUAddRootCertificateToStore|1|->1"), 1u);
  // Already there: one look, no second add.
  EXPECT_EQ(client_.Ask("ADDCERT 1"), "1");
  EXPECT_EQ(Count(env_->TraceText(), "QTSAUIsRootCertificateInStore|1|"), 3u);
  EXPECT_EQ(Count(env_->TraceText(), "QTSAUAddRootCertificateToStore"), 1u);
  EXPECT_EQ(client_.Ask("ADDCERT 9"), "-1");

  struct Case {
    const char* pdf;
    const char* reply;
  };
  for (const Case& c : {Case{"stamped.pdf", "1"}, Case{"tampered.pdf", "3003"}, Case{"plain.pdf", "3001"},
                        Case{"appended.pdf", "3006"}}) {
    SCOPED_TRACE(c.pdf);
    const Bytes pdf = FixturePdf(c.pdf);
    EXPECT_EQ(client_.Ask("VERIFY 2 " + std::to_string(pdf.size()), &pdf), c.reply);
  }
  // Length 0: no body, an empty document.
  EXPECT_EQ(client_.Ask("VERIFY 2 0"), "3007");
  EXPECT_EQ(Quit().exit_code, 0);
}

TEST_F(Broker, ShowsTheInformationWindowOverTheDesktop) {
  Start();
  const Bytes pdf = FixturePdf("stamped.pdf");
  EXPECT_EQ(client_.Ask("SHOWINFO 0 5 " + std::to_string(pdf.size()), &pdf), "1");
  // A handle from another process is only a number here.
  EXPECT_EQ(client_.Ask("SHOWINFO 4660 6 " + std::to_string(pdf.size()), &pdf), "1");
  EXPECT_EQ(client_.Ask("SHOWINFO 0 5 0"), "1");
  const std::string trace = env_->TraceText();
  EXPECT_NE(trace.find("|window|5|stamps=1|->1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("|no window|6|stamps=1|->1\n"), std::string::npos) << trace;
  EXPECT_EQ(Count(trace, "QTSAPDFDocOpenMemory"), 2u);   // nothing opened for the empty body
  EXPECT_EQ(Quit().exit_code, 0);
}

TEST_F(Broker, UnknownRequestsGetOneZeroByteAndQuitMustBeExact) {
  Start();
  for (const char* request : {"HELLO", "QUIT ", "quit", "", "QUITQUIT"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(client_.Exchange(request), Bytes{0});
  }
  EXPECT_EQ(Quit().exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(env_->PipePath()));
}

// Bodies that are announced wrongly or do not all arrive never reach an
// action, and the broker goes on serving.
TEST_F(Broker, RefusesBodiesThatAreNegativeTooLongOrShort) {
  setenv("LEAFVIEWSV_CLIENT_TIMEOUT_MS", "400", 1);
  Start();
  unsetenv("LEAFVIEWSV_CLIENT_TIMEOUT_MS");
  const Bytes stamped = FixturePdf("stamped.pdf");
  EXPECT_EQ(client_.Ask("VERIFY 2 -5", &stamped), "-1");
  EXPECT_EQ(client_.Ask("SHOWINFO 0 1 -1"), "-1");
  EXPECT_EQ(client_.Ask("VERIFY 2 999999999"), "-1");
  EXPECT_EQ(client_.Ask("VERIFY 2 2147483647"), "-1");
  // Ten bytes of a hundred, then the client says it is done.
  {
    auto c = client_.Connect();
    ASSERT_TRUE(c);
    const char request[] = "VERIFY 2 100";
    ASSERT_TRUE(c->Write(request, sizeof request));
    ASSERT_TRUE(c->Write(stamped.data(), 10));
    c->ShutdownWrite();
    EXPECT_EQ(BrokerClient::ReadToEnd(*c), Bytes({'-', '1', 0}));
  }
  // Ten bytes of a hundred, then nothing: dropped after the time-out.
  {
    auto c = client_.Connect();
    ASSERT_TRUE(c);
    const char request[] = "SHOWINFO 0 5 100";
    ASSERT_TRUE(c->Write(request, sizeof request));
    ASSERT_TRUE(c->Write(stamped.data(), 10));
    EXPECT_EQ(BrokerClient::ReadToEnd(*c), Bytes({'-', '1', 0}));
  }
  // Binary junk and an overlong request are unknown requests.
  Bytes junk(128);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(0x80 + i);
  {
    auto c = client_.Connect();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->Write(junk.data(), junk.size()));
    EXPECT_EQ(BrokerClient::ReadToEnd(*c), Bytes{0});
  }
  EXPECT_EQ(client_.Ask("ADDCERT 1" + std::string(300, ' ') + "2"), "1");
  EXPECT_EQ(Count(env_->TraceText(), "QTSAPDFDocOpenMemory"), 0u);
  EXPECT_EQ(Quit().exit_code, 0);
}

// Clients that say nothing do not hold up one that speaks: it is answered
// while they still wait, and they are dropped after their first-bytes wait
// of 1 second.
TEST_F(Broker, SilentClientsDoNotHoldUpOneThatSpeaks) {
  struct Case {
    const char* name;
    const char* client_time_ms;  // null: the built-in 10 seconds
    size_t silent;
  };
  const Case cases[] = {
      {"one silent client, shorter client time", "3000", 1},
      {"five silent clients, built-in times", nullptr, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    broker_.reset();
    env_.reset();
    if (c.client_time_ms) setenv("LEAFVIEWSV_CLIENT_TIMEOUT_MS", c.client_time_ms, 1);
    Start({"-VERBOSE"});
    unsetenv("LEAFVIEWSV_CLIENT_TIMEOUT_MS");
    std::vector<std::unique_ptr<ipc::PipeConnection>> silent;
    for (size_t i = 0; i < c.silent; ++i) {
      silent.push_back(client_.Connect());
      ASSERT_TRUE(silent.back());
    }
    EXPECT_EQ(client_.Ask("PRNSET Nobody 1"), "0");
    for (auto& s : silent) EXPECT_TRUE(BrokerClient::ReadToEnd(*s, std::chrono::seconds(5)).empty());
    const leafviewsv_test::Finished end = Quit();
    EXPECT_EQ(end.exit_code, 0);
    const std::string dropped = "InstanceThread: client sent nothing in time, dropped.\n";
    EXPECT_EQ(Count(end.out, dropped), c.silent) << end.out;
    // Answered before any of them was given up on.
    EXPECT_LT(end.out.find("<PRNSET Nobody 1\n"), end.out.find(dropped)) << end.out;
  }
}

// A client that has sent its request is answered however long the broker
// spent on others meanwhile, and clients that stall cost it about a second
// each: silent ones are dropped after their first-bytes wait, and a body
// that stops coming is cut after a short pause. Rows are timed from the first
// arrival, with a limit well above the expected wait.
TEST_F(Broker, AClientThatSpokeIsAnsweredBehindStallingOnes) {
  enum class Scene {
    kBodiesInARow,      // each staller announces a body on arrival and sends none; the real client comes last
    kBodiesBeside,      // the stallers and the real client connect first, then speak: they wait side by side
    kSilentThenBody,    // silent clients, one that announces a body and sends none, then the real client
    kSilentBesideSlow,  // an honest request whose body takes about 2 s, silent clients, then the real client
  };
  struct Case {
    const char* name;
    Scene scene;
    size_t stallers;
    int most_seconds;   // expected: about one second per staller that announced a body
  };
  const Case cases[] = {
      {"one announcing a body, side by side", Scene::kBodiesBeside, 1, 8},
      {"three announcing a body, side by side", Scene::kBodiesBeside, 3, 12},
      {"ten announcing a body, in a row", Scene::kBodiesInARow, 10, 30},
      {"one silent and one announcing a body", Scene::kSilentThenBody, 1, 8},
      {"three silent and one announcing a body", Scene::kSilentThenBody, 3, 8},
      {"ten silent and one announcing a body", Scene::kSilentThenBody, 10, 10},
      {"three silent beside an honest slow request", Scene::kSilentBesideSlow, 3, 10},
  };
  const char kStall[] = "VERIFY 2 100";
  const char kReal[] = "PRNSET Nobody 1";
  const Bytes kAnswered = {'0', 0};
  const Bytes kRefused = {'-', '1', 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    broker_.reset();
    env_.reset();
    Start({"-VERBOSE"});
    const Bytes pdf = FixturePdf("plain.pdf");
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<ipc::PipeConnection> slow;
    if (c.scene == Scene::kSilentBesideSlow) {
      slow = client_.Connect();
      ASSERT_TRUE(slow);
    }
    std::vector<std::unique_ptr<ipc::PipeConnection>> stallers;
    std::vector<std::unique_ptr<ipc::PipeConnection>> bodies;   // those that announce a body
    for (size_t i = 0; i < c.stallers; ++i) {
      auto s = client_.Connect();
      ASSERT_TRUE(s);
      if (c.scene == Scene::kBodiesInARow) {
        ASSERT_TRUE(s->Write(kStall, sizeof kStall));
      }
      (c.scene == Scene::kBodiesInARow || c.scene == Scene::kBodiesBeside ? bodies : stallers).push_back(std::move(s));
    }
    if (c.scene == Scene::kSilentThenBody) {
      ASSERT_TRUE(bodies.emplace_back(client_.Connect()));
    }
    auto real = client_.Connect();
    ASSERT_TRUE(real);
    if (c.scene != Scene::kBodiesInARow) {
      // When the silent ones fill every waiting place, the others get in
      // only once the first have been dropped.
      const size_t arrived = (slow ? 1 : 0) + stallers.size() + bodies.size() + 1;
      if (!stallers.empty() && arrived > ipc::PipeServer::kMostWaiting) {
        EXPECT_TRUE(BrokerClient::ReadToEnd(*stallers.front(), std::chrono::seconds(30)).empty());
      }
      // Time for the broker to take them all in before anyone speaks.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (c.scene == Scene::kBodiesBeside || c.scene == Scene::kSilentThenBody) {
        for (auto& b : bodies) ASSERT_TRUE(b->Write(kStall, sizeof kStall));
      }
    }
    std::thread trickle;
    if (slow) {
      const std::string request = "VERIFY 2 " + std::to_string(pdf.size());
      ASSERT_TRUE(slow->Write(request.c_str(), request.size() + 1));
      trickle = TrickleBody(*slow, client_.pipe_name(), pdf);
    }
    ASSERT_TRUE(real->Write(kReal, sizeof kReal));
    const Bytes reply = BrokerClient::ReadToEnd(*real, std::chrono::seconds(c.most_seconds));
    const auto waited_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (trickle.joinable()) trickle.join();
    EXPECT_EQ(reply, kAnswered);   // empty: reset without an answer, or not answered in time
    EXPECT_LT(waited_ms, c.most_seconds * 1000);
    // Those that stalled over their body are answered too, as refused.
    for (auto& b : bodies) EXPECT_EQ(BrokerClient::ReadToEnd(*b, std::chrono::seconds(30)), kRefused);
    if (slow) {
      EXPECT_EQ(BrokerClient::ReadToEnd(*slow, std::chrono::seconds(30)), Bytes({'3', '0', '0', '1', 0}));
    }
    for (auto& s : stallers) EXPECT_TRUE(BrokerClient::ReadToEnd(*s, std::chrono::seconds(30)).empty());
    const leafviewsv_test::Finished end = Quit();
    EXPECT_EQ(end.exit_code, 0);
    ExpectStallsTraced(end.out, stallers.size(), bodies.size());
  }
}

// A body that stops coming is cut after a short pause, one that keeps
// trickling when the client's whole time is over; the trace says which.
TEST_F(Broker, TheTraceTellsWhyABodyWasCut) {
  setenv("LEAFVIEWSV_CLIENT_TIMEOUT_MS", "3000", 1);
  Start({"-VERBOSE"});
  unsetenv("LEAFVIEWSV_CLIENT_TIMEOUT_MS");
  struct Case {
    const char* name;
    size_t pieces;   // single bytes sent after the request, 200 ms apart
    const char* trace;
  };
  const Case cases[] = {
      {"stops after three bytes", 3, "InstanceThread: client's body stopped coming, cut.\n"},
      {"trickles past the client's time", 100, "InstanceThread: client took too long over its request, cut.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = client_.Connect();
    ASSERT_TRUE(client);
    const char request[] = "VERIFY 2 100";
    ASSERT_TRUE(client->Write(request, sizeof request));
    bool cut = false;
    for (size_t i = 0; i < c.pieces && !cut; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      cut = !client->Write("x", 1);
    }
    EXPECT_EQ(BrokerClient::ReadToEnd(*client, std::chrono::seconds(30)), Bytes({'-', '1', 0}));
  }
  const leafviewsv_test::Finished end = Quit();
  EXPECT_EQ(end.exit_code, 0);
  for (const Case& c : cases) EXPECT_EQ(Count(end.out, c.trace), 1u) << c.name << "\n" << end.out;
  EXPECT_EQ(Count(end.out, "InstanceThread: client sent nothing in time, dropped.\n"), 0u) << end.out;
}

TEST_F(Broker, AClientThatLeavesWithoutAWordEndsTheServer) {
  Start({"-VERBOSE"});
  client_.Connect().reset();
  const leafviewsv_test::Finished end = broker_->Wait();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.out.find("InstanceThread: client disconnected.\n"), std::string::npos) << end.out;
}

TEST_F(Broker, RefusesProcessesOfAnotherUser) {
  ASSERT_EQ(geteuid(), 0u) << "switching to another user needs root";
  Start({"-VERBOSE"});
  const std::string pipe = env_->PipePath();
  // As made, the folder keeps others out; opened up, the broker still
  // refuses them.
  struct Case {
    const char* name;
    bool open_up;
    int child_exit;   // 0: refused by the folder; 1: connected and closed without a word
  };
  for (const Case& c : {Case{"private folder", false, 0}, Case{"folder opened to all", true, 1}}) {
    SCOPED_TRACE(c.name);
    if (c.open_up) {
      chmod(env_->dir.c_str(), 0755);
      chmod(env_->runtime.c_str(), 0755);
      chmod((env_->runtime + "/leafviewsv").c_str(), 0777);
      chmod(pipe.c_str(), 0666);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      // Through the folder's descriptor the address stays short enough.
      const int folder = open((env_->runtime + "/leafviewsv").c_str(), O_PATH);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      const std::string at = "/proc/self/fd/" + std::to_string(folder) + pipe.substr(pipe.rfind('/'));
      std::strncpy(a.sun_path, at.c_str(), sizeof a.sun_path - 1);
      if (folder < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(0);
      const char request[] = "PRNSET P 1 2";
      send(fd, request, sizeof request, MSG_NOSIGNAL);
      char reply[8];
      _exit(recv(fd, reply, sizeof reply, 0) <= 0 ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.child_exit);
  }
  chmod((env_->runtime + "/leafviewsv").c_str(), 0700);
  EXPECT_EQ(client_.Ask("HELLO"), "");
  const leafviewsv_test::Finished end = Quit();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(Count(end.out, "InstanceThread: client of user 65534 refused.\n"), 1u) << end.out;
  EXPECT_EQ(end.out.find("PRNSET"), std::string::npos);
}

}  // namespace
