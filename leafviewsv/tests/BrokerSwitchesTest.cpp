// The broker's command line, its single-instance lock and where it finds
// its time-stamp libraries.
#include <filesystem>

#include <gtest/gtest.h>

#include "BrokerClient.h"
#include "BrokerHarness.h"
#include "Spooler.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using leafviewsv_test::BrokerClient;
using leafviewsv_test::BrokerEnv;
using leafviewsv_test::BrokerProcess;
using leafviewsv_test::RunBrokerProgram;

// The broker ends a second copy with exit(-1), and the wait status keeps only the low eight bits,
// so the test sees 255.
constexpr int kAnotherCopy = 255;   // exit(-1)

// Each test names its BrokerEnv after itself, so every test gets a scratch folder of its own.
std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Each one-shot switch runs its action and exits with 0 whatever the action returned. The action's
// result shows only in the trace, which is printed only when -VERBOSE comes before the action
// switch. Switch names match in any letter case.
TEST(BrokerSwitches, OneShotActionsTraceUnderVerboseAndExit) {
  BrokerEnv env(TestName());
  // The verify case must pass the machine-side path returned here; a later case passes the host
  // path of the same fixture, and the broker reports 0 for it.
  const std::string stamped = env.PutOnMachine("stamped.pdf", BrokerEnv::Fixtures() + "/pdf/stamped.pdf");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  // The cases share one env and run in order. The first install finds no root (2701), adds it and
  // finds it (2700), so the second install only looks. Arguments the broker does not know are
  // skipped, and ADDCERT 7 ends with -1.
  const Case cases[] = {
      {"install",
       {"-VERBOSE", "-ADDCERT", "1"},
       "InstallTimeStampCert(1) - {\n\t  IsRootCertificateInStore()->2701\n\t  AddRootCertificateToStore()->1\n"
       "\t  IsRootCertificateInStore()->2700\n} ->1\n"},
      {"install again, switch in lower case",
       {"-verbose", "-addcert", "1"},
       "InstallTimeStampCert(1) - {\n\t  IsRootCertificateInStore()->2700\n} ->1\n"},
      {"verify a file",
       {"-Verbose", "-VERIFY", stamped},
       "VerifySignFile(" + stamped + ") - {\nVerifySign(2) - {\n\t  PDFDocOpenMemory()->1\n"
       "\t  PDFVerifyTimeStampEx()->1\n} ->1\n} ->1\n"},
      {"a file that is not there",
       {"-VERBOSE", "-VERIFY", "C:\\none.pdf"},
       "VerifySignFile(C:\\none.pdf) - {\n} ->0\n"},
      {"a path of this host, not of the machine",
       {"-VERBOSE", "-VERIFY", BrokerEnv::Fixtures() + "/pdf/stamped.pdf"},
       "VerifySignFile(" + BrokerEnv::Fixtures() + "/pdf/stamped.pdf) - {\n} ->0\n"},
      {"verbose only for what follows", {"-ADDCERT", "1", "-VERBOSE"}, ""},
      {"unknown arguments pass", {"-HELP", "x", "-VERBOSE", "-ADDCERT", "7"},
       "InstallTimeStampCert(7) - {\n\t  IsRootCertificateInStore()->2702\n} ->-1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The exit code stays 0 even for the cases whose action ends with 0 or -1, so only out tells
    // them apart.
    const leafviewsv_test::Finished f = RunBrokerProgram(c.args);
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(f.out, c.out);
  }
  // No one-shot run creates the broker's pipe.
  EXPECT_FALSE(fs::exists(env.PipePath()));   // no server was started
}

// The value after PRNSET's flag is taken as the orientation whatever it is. "-VERBOSE" there
// counts as 0, which leaves the portrait orientation and turns no tracing on. Flag 1 leaves the
// direct attribute and flag 0 leaves the queued one.
TEST(BrokerSwitches, PrnsetTakesWhateverFollowsTheFlagAsOrientation) {
  BrokerEnv env(TestName());
  struct Case {
    const char* name;
    std::vector<std::string> args;
    DWORD attributes;
    int16_t orientation;
    std::string out;
  };
  const Case cases[] = {
      {"orientation", {"-PRNSET", "Desk Jet", "1", "2"}, PRINTER_ATTRIBUTE_DIRECT, DMORIENT_LANDSCAPE, ""},
      {"a switch read as orientation 0", {"-PRNSET", "Desk Jet", "1", "-VERBOSE"}, PRINTER_ATTRIBUTE_DIRECT,
       DMORIENT_PORTRAIT, ""},
      {"flag 0", {"-prnset", "Desk Jet", "0"}, PRINTER_ATTRIBUTE_QUEUED, DMORIENT_PORTRAIT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The printer is installed again for every case with both queued and direct set, so each case
    // starts from the same attributes.
    spooler::PrinterSetup setup;
    setup.name = "Desk Jet";
    setup.attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_DIRECT;
    ASSERT_TRUE(spooler::InstallPrinter(setup));
    const leafviewsv_test::Finished f = RunBrokerProgram(c.args);
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(f.out, c.out);   // "-VERBOSE" as an orientation turns no tracing on
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA("Desk Jet", &h, nullptr));
    DWORD need = 0;
    // With no buffer this call only stores the needed size in need.
    GetPrinterA(h, 2, nullptr, 0, &need);
    // The buffer is rounded up to whole uint64_t words so the PRINTER_INFO_2A at its start is
    // 8-byte aligned; for example, need 300 gives 38 words, 304 bytes.
    std::vector<uint64_t> block((need + 7) / 8);
    ASSERT_TRUE(GetPrinterA(h, 2, reinterpret_cast<BYTE*>(block.data()), need, &need));
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(block.data());
    EXPECT_EQ(info->Attributes, c.attributes);
    // pDevMode points into block, so it is read while block is alive.
    EXPECT_EQ(info->pDevMode->dmOrientation, c.orientation);
    ClosePrinter(h);
  }
}

// A switch without its values does nothing, and without an action the
// program serves the pipe.
TEST(BrokerSwitches, SwitchesWithoutValuesStartTheServer) {
  // Each of these switches lacks its value, so the broker runs no action and starts serving the
  // pipe instead.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-ADDCERT"}, std::vector<std::string>{"-PRNSET", "P"},
        std::vector<std::string>{"-VERBOSE", "-VERIFY"}}) {
    SCOPED_TRACE(args.front() + " " + args.back());
    // The env lives inside the loop, so each broker gets a fresh one, and the last one is
    // destroyed before the next is made.
    BrokerEnv env(TestName());
    BrokerProcess broker(args);
    ASSERT_TRUE(broker.WaitForPipe(env));
    // QUIT gets no reply, so Ask returns the empty text.
    EXPECT_EQ(BrokerClient().Ask("QUIT"), "");
    const leafviewsv_test::Finished f = broker.Wait();
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(env.TraceText(), "");   // no action ran
  }
}

// While one broker holds the single-instance lock, any other copy must stop before it does
// anything.
TEST(BrokerSwitches, ASecondCopyEndsAtOnce) {
  BrokerEnv env(TestName());
  BrokerProcess first({"-VERBOSE"});
  ASSERT_TRUE(first.WaitForPipe(env));
  // The second copy is run once bare and once with a traced action; both end with 255 and print
  // nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-VERBOSE", "-ADDCERT", "1"}}) {
    SCOPED_TRACE(args.size());
    const leafviewsv_test::Finished second = RunBrokerProgram(args);
    EXPECT_EQ(second.exit_code, kAnotherCopy);
    EXPECT_EQ(second.out, "");
  }
  EXPECT_EQ(env.TraceText(), "");   // the second copy's switch never ran
  EXPECT_EQ(BrokerClient().Ask("QUIT"), "");
  const leafviewsv_test::Finished f = first.Wait();
  EXPECT_EQ(f.exit_code, 0);
  const std::string pipe = BrokerClient().pipe_name();
  // The first copy ran with -VERBOSE, so its output holds only the opening and closing of its pipe
  // and the QUIT it received.
  EXPECT_EQ(f.out, "CreateNamedPipe(" + pipe + ") - {\nCreateNamedPipe(" + pipe + ") - }\n<QUIT\n");
  // Once it has ended, the next copy runs.
  EXPECT_EQ(RunBrokerProgram({"-ADDCERT", "1"}).exit_code, 0);
}

// The program looks beside itself, then in "qtsa", then in "WebAgent"; all
// three libraries must stand in one folder.
TEST(BrokerSwitches, FindsItsLibrariesBesideItOrInASubfolder) {
  // The env supplies the store and trace that the copied programs use.
  BrokerEnv env(TestName());
  const std::string bin = testing_support::BinDir();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;   // copy from bin, to the program's folder
    std::string out;
  };
  // This is the full trace of a first install into an empty store.
  const std::string install =
      "InstallTimeStampCert(1) - {\n\t  IsRootCertificateInStore()->2701\n\t  AddRootCertificateToStore()->1\n"
      "\t  IsRootCertificateInStore()->2700\n} ->1\n";
  // Each case copies only some libraries. "split over two folders" shows the program never mixes
  // folders: qtsautil.dll in qtsa counts as missing. The last two cases swap in a wrong library or
  // a non-library file under the right name.
  const Case cases[] = {
      {"in WebAgent only",
       {{"qtsa.dll", "WebAgent/qtsa.dll"}, {"qtsapdflibw.dll", "WebAgent/qtsapdflibw.dll"},
        {"qtsautil.dll", "WebAgent/qtsautil.dll"}},
       install},
      // The store keeps what the first case added.
      {"in qtsa, before WebAgent",
       {{"qtsa.dll", "qtsa/qtsa.dll"}, {"qtsapdflibw.dll", "qtsa/qtsapdflibw.dll"},
        {"qtsautil.dll", "qtsa/qtsautil.dll"}, {"qtsa.dll", "WebAgent/qtsa.dll"}},
       "InstallTimeStampCert(1) - {\n\t  IsRootCertificateInStore()->2700\n} ->1\n"},
      {"split over two folders",
       {{"qtsa.dll", "qtsa.dll"}, {"qtsapdflibw.dll", "qtsapdflibw.dll"}, {"qtsautil.dll", "qtsa/qtsautil.dll"},
        {"qtsa.dll", "WebAgent/qtsa.dll"}, {"qtsapdflibw.dll", "WebAgent/qtsapdflibw.dll"}},
       "File Not Found(\"qtsautil.dll\") (Error=2)\nLoadTimeStampLibs() Failed\n"},
      {"nowhere",
       {},
       "File Not Found(\"qtsa.dll\") (Error=2)\nFile Not Found(\"qtsapdflibw.dll\") (Error=2)\n"
       "File Not Found(\"qtsautil.dll\") (Error=2)\nLoadTimeStampLibs() Failed\n"},
      {"a library without its function",
       {{"qtsautil.dll", "qtsa.dll"}, {"qtsapdflibw.dll", "qtsapdflibw.dll"}, {"qtsautil.dll", "qtsautil.dll"}},
       "GetProcAddress(\"QTSAVerifyTimeStampTokenEx\") Failed(Error=127)\nLoadTimeStampLibs() Failed\n"},
      {"a file that is no library",
       {{"", "qtsa.dll"}, {"qtsapdflibw.dll", "qtsapdflibw.dll"}, {"qtsautil.dll", "qtsautil.dll"}},
       "LoadLibrary(\"qtsa.dll\") Failed(Error=193)\nLoadTimeStampLibs() Failed\n"},
  };
  // n numbers the folders program1, program2 and so on. program3 is the split case, which is run
  // again after the loop.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = env.dir + "/program" + std::to_string(++n);
    fs::create_directories(folder);
    // The broker runs from a copy, so it searches for libraries beside that copy, not beside the
    // built program.
    fs::copy_file(leafviewsv_test::BrokerProgram(), folder + "/leafviewsv");
    // The copy is made executable for its owner.
    fs::permissions(folder + "/leafviewsv", fs::perms::owner_all);
    for (const auto& [from, to] : c.files) {
      fs::create_directories(fs::path(folder + "/" + to).parent_path());
      // An empty source name writes a file that starts like a library but is not one.
      if (from.empty()) testing_support::WriteFile(folder + "/" + to, "MZ not a library");
      else fs::copy_file(bin + "/" + from, folder + "/" + to);
    }
    const leafviewsv_test::Finished f = RunBrokerProgram({"-VERBOSE", "-ADDCERT", "1"}, folder + "/leafviewsv");
    EXPECT_EQ(f.exit_code, 0);
    EXPECT_EQ(f.out, c.out);
  }
  // Without -VERBOSE only the missing files are reported.
  const leafviewsv_test::Finished quiet = RunBrokerProgram({"-ADDCERT", "1"}, env.dir + "/program3/leafviewsv");
  // Run quietly, the split case still reports the missing file but drops the line about
  // LoadTimeStampLibs failing.
  EXPECT_EQ(quiet.out, "File Not Found(\"qtsautil.dll\") (Error=2)\n");
}

}  // namespace
