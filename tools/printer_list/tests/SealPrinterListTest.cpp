// The sealing tool as an operator runs it: what it writes is opened with
// openssl and its check value recomputed with Python's hashlib, and the
// control reads the lists it seals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PrinterList.h"
#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

constexpr char kIvHex[] = "37333935313834363230373331393538";   // "7395184620731958"
constexpr char kList[] =
    "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<xml>\n  <p co=\"hp$\"><n co=\"laserjet$\" xp=\"1,8,4,0\"/></p>\n</xml>\n";

struct Tool {
  std::string dir;
  explicit Tool(const std::string& name) : dir(testing_support::ScratchDir(name)) {}
  // Runs the tool on the machine under dir/machine; its exit status.
  int Run(const std::string& arguments) const {
    const auto r = RunCommand("BUNDLE_WINROOT=" + ShellQuote(dir + "/machine") + " " +
                              ShellQuote(testing_support::BinDir() + "/seal_printer_list") + " " + arguments +
                              " 2>/dev/null");
    return r.exit_code;
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

// openssl opens the envelope; hashlib recomputes the check value ahead of
// the content: SHA-1 over the content, then twice over the digest.
std::string CheckEnvelope(const std::string& envelope_path, const std::string& key_hex, const std::string& content_path) {
  const std::string plain = envelope_path + ".plain";
  const auto d = RunCommand("openssl enc -d -seed-cbc -provider legacy -provider default -K " + key_hex + " -iv " +
                            kIvHex + " -in " + ShellQuote(envelope_path) + " -out " + ShellQuote(plain));
  if (d.exit_code != 0) return "openssl could not open it";
  return testing_support::Python(
      "import hashlib, sys\n"
      "p = open(sys.argv[1], 'rb').read(); c = open(sys.argv[2], 'rb').read()\n"
      "d = c\n"
      "for _ in range(3): d = hashlib.sha1(d).digest()\n"
      "print('ok' if p == d + c else 'differs')\n",
      {plain, content_path});
}

TEST(SealPrinterList, SealsUnderAGivenKey) {
  const Tool tool("given-key");
  testing_support::WriteFile(tool.Path("list.xml"), kList);
  const std::string key = "000102030405060708090a0b0c0d0e0f";
  ASSERT_EQ(tool.Run("--key " + key + " " + ShellQuote(tool.Path("list.xml")) + " " + ShellQuote(tool.Path("list.dat"))),
            0);
  EXPECT_EQ(CheckEnvelope(tool.Path("list.dat"), key, tool.Path("list.xml")), "ok");
  // Opened again under the same key, and not under another.
  EXPECT_EQ(tool.Run("--open --key " + key + " " + ShellQuote(tool.Path("list.dat")) + " " +
                     ShellQuote(tool.Path("back.xml"))),
            0);
  EXPECT_EQ(testing_support::ReadFile(tool.Path("back.xml")), testing_support::ReadFile(tool.Path("list.xml")));
  EXPECT_EQ(tool.Run("--open --key 0f0e0d0c0b0a09080706050403020100 " + ShellQuote(tool.Path("list.dat")) + " " +
                     ShellQuote(tool.Path("other.xml"))),
            1);
  EXPECT_FALSE(std::filesystem::exists(tool.Path("other.xml")));
}

// Without a key the tool seals as the control of that machine opens: under
// its ListKey setting, else the built-in key.
TEST(SealPrinterList, SealsWhatTheControlReads) {
  const Tool tool("machine-key");
  testing_support::WriteFile(tool.Path("list.xml"), kList);
  winpath::Machine m;
  m.root = tool.Path("machine");
  winpath::ScopedMachine machine(m);
  const std::string list = "C:\\Program Files\\NVL\\WebAgent\\PrinterList_XP.dat";
  const std::string host = winpath::ToHost(list);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());

  ASSERT_EQ(tool.Run(ShellQuote(tool.Path("list.xml")) + " " + ShellQuote(host)), 0);
  EXPECT_EQ(FindPrinterEntry(list, "xp", "hp laserjet 1020").value, "1,8,4,0");

  namespace reg = winpath::registry;
  const std::string site_key = "2b7e151628aed2a6abf7158809cf4f3c";
  ASSERT_TRUE(reg::CreateKey(winpath::Hive::kLocalMachine, "Software\\NVL\\WebAgent"));
  ASSERT_TRUE(reg::SetValue(winpath::Hive::kLocalMachine, "Software\\NVL\\WebAgent", "ListKey",
                            {winpath::kRegBinary, testing_support::FromHex(site_key)}));
  EXPECT_EQ(static_cast<int>(FindPrinterEntry(list, "xp", "hp laserjet 1020").answer),
            static_cast<int>(ListAnswer::kError));   // sealed under the built-in key
  ASSERT_EQ(tool.Run(ShellQuote(tool.Path("list.xml")) + " " + ShellQuote(host)), 0);
  EXPECT_EQ(CheckEnvelope(host, site_key, tool.Path("list.xml")), "ok");
  EXPECT_EQ(FindPrinterEntry(list, "xp", "hp laserjet 1020").value, "1,8,4,0");
}

TEST(SealPrinterList, RefusesWhatTheControlWouldRefuse) {
  const Tool tool("refusals");
  struct Case {
    const char* name;
    std::string input;
    std::string arguments;   // before the two file names
    int status;
  };
  const Case cases[] = {
      {"tags that do not nest", "<xml><p co=\"hp$\"></xml>", "", 1},
      {"no xml root", "<list/>", "", 1},
      {"a NUL byte", std::string("<xml/>\0<x/>", 11), "", 1},
      {"an empty file", "", "", 1},
      {"a key that is not 16 bytes", kList, "--key 0011", 2},
      {"a key that is not hex", kList, "--key 000102030405060708090a0b0c0d0e0g", 2},
      {"an unknown switch", kList, "--seal", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFile(tool.Path("in.xml"), c.input);
    // A list already there stays as it was.
    testing_support::WriteFile(tool.Path("out.dat"), "published list");
    EXPECT_EQ(tool.Run(c.arguments + " " + ShellQuote(tool.Path("in.xml")) + " " + ShellQuote(tool.Path("out.dat"))),
              c.status);
    const testing_support::Bytes kept = testing_support::ReadFile(tool.Path("out.dat"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "published list");
  }
  EXPECT_EQ(tool.Run(ShellQuote(tool.Path("absent.xml")) + " " + ShellQuote(tool.Path("out.dat"))), 1);
  EXPECT_EQ(tool.Run(ShellQuote(tool.Path("in.xml"))), 2);
}

}  // namespace
