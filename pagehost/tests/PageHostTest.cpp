// The page host runs page scripts: controls created by ProgID through their
// registration, calls through the dispatch interface, values converted both
// ways, dialogs answered by the page.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "AsciiText.h"
#include "FileTraps.h"
#include "TestSupport.h"
#include "CWebAgentCtrl.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;

// One host run: the exit code, stdout and stderr merged by 2>&1, and the scratch folder, so a
// caller can read out/page.log.
struct PageRun {
  int exit_code;
  std::string out;
  std::string dir;
};

// Writes the script as page.js and runs the built host with --out <dir>/out. It passes no --root,
// so the host uses its default machine.
PageRun RunPage(const std::string& name, const std::string& script) {
  const std::string dir = testing_support::ScratchDir(name);
  testing_support::WriteFile(dir + "/page.js", script);
  // Nothing waits for a person: standard input is not a terminal here.
  const auto r = RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " + ShellQuote(dir + "/page.js") +
                            " --out " + ShellQuote(dir + "/out") + " 2>&1");
  return {r.exit_code, r.output, dir};
}

TEST(PageHost, RunsPageScripts) {
  struct Case {
    const char* name;
    const char* script;
    int exit_code;
    const char* expected;   // what the page logs (or the host prints)
  };
  // Each case gives a script, the exit code expected and text that must appear somewhere in the
  // output. Where a call that throws is caught, the page ends with 0. An uncaught throw, such as
  // the bare SetDataBin(), fails the page with 1. The slice case has the page replace
  // Array.prototype.slice with one that reports four billion elements; the call still answers, so
  // the host does not use the page's slice. The 100000-argument case must be refused before the
  // control is reached.
  const Case cases[] = {
      {"creates the control by ProgID and reads its error",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "pagehost.log(c.SetCertDataHex('30g2'), c.GetErrCode(), c.GetErrString());",
       0, "-1 28675 입력값이 올바르지 않습니다."},
      {"byte arrays go in as Uint8Array",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "pagehost.log(c.SetDataBin(new Uint8Array([1,2,3])), c.SetDataBin('text'), c.GetErrCode());",
       0, "0 -1 28675"},
      {"out-arguments come back through holder objects",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "var t = {value: 5}, v = {value: 'old'};"
       "pagehost.log(c.GetData(t, v), typeof t.value, t.value, c.GetErrCode());",
       0, "-1 number 0 19"},
      {"Korean text survives the string cipher round trip",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "var e = c.ExecEncrypt('키', '비밀 123'); pagehost.log(c.ExecDecrypt('키', e));",
       0, "비밀 123"},
      {"unknown names are undefined, calls the control refuses throw",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "pagehost.log(typeof c.NoSuchThing);"
       "try { c.ExecDevelopSelectCert(); } catch (e) { pagehost.log(e.message); }",
       0, "undefined\nExecDevelopSelectCert: wrong number of arguments (0x8002000E)"},
      {"the page answers the About box",
       "pagehost.onDialog = function (d) { pagehost.log(d.caption, d.lines[0], d.buttons[0]); return 1; };"
       "new ActiveXObject('WEBAGENT.WebAgentCtrl.1').AboutBox();",
       0, "About WebAgent Control WebAgent Control, Version 1.0 OK"},
      {"the page sees the dialog's controls and answers with an action",
       "pagehost.onDialog = function (d) {"
       "  pagehost.log(d.templateId, d.controls.map(function (c) { return c.kind + ':' + c.id; }).join(' '));"
       "  return 'key enter'; };"
       "new ActiveXObject('WEBAGENT.WebAgentCtrl.1').AboutBox(); pagehost.log('closed');",
       0, "1 text:-1 button:1\nclosed"},
      {"an answer that is no action is reported and the box closes by itself",
       "pagehost.onDialog = function (d) { return 'shout 1'; };"
       "new ActiveXObject('WEBAGENT.WebAgentCtrl.1').AboutBox(); pagehost.log('closed');",
       0, "onDialog answered \"shout 1\": unknown verb \"shout\"\nclosed"},
      {"without an answer the About box closes by itself",
       "new ActiveXObject('WEBAGENT.WebAgentCtrl.1').AboutBox(); pagehost.log('closed');", 0, "closed"},
      {"an unregistered ProgID fails the page",
       "new ActiveXObject('NO.SuchControl.1');", 1, "cannot create NO.SuchControl.1: class not registered"},
      {"holders whose value cannot be read or kept throw to the page",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1'), t = {value: 0};"
       "var unread = {get value() { throw new Error('unread'); }};"
       "var unkept = {set value(x) { throw new Error('unkept'); }};"
       "try { c.GetData(t, unread); } catch (e) { pagehost.log(e.message); }"
       "try { c.GetData(t, unkept); } catch (e) { pagehost.log(e.message); }",
       0, "unread\nunkept"},
      {"a wrong argument count throws",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1'); c.SetDataBin();", 1,
       "SetDataBin: wrong number of arguments"},
      {"a page's own Array.prototype.slice does not reach the calls",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "Array.prototype.slice = function () { return {length: 4000000000}; };"
       "pagehost.log('code', c.GetErrCode());",
       0, "code 0"},
      {"more arguments than any method takes throw before the call",
       "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');"
       "try { c.GetErrCode.apply(null, new Array(100000)); } catch (e) { pagehost.log(e.message); }",
       0, "GetErrCode: wrong number of arguments"},
  };
  // Every case runs under the scratch name "page". An expectation spanning lines, such as
  // "undefined\n...", must appear as one contiguous piece of the output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageRun r = RunPage("page", c.script);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  }
}

// The sample page of the README's main job runs through and writes its
// results.
TEST(PageHost, SamplePageWritesItsResults) {
  // Runs the shipped examples/sample.js with the host's default machine and the scratch folder as
  // output.
  const std::string dir = testing_support::ScratchDir("sample");
  const auto r = RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " +
                            ShellQuote(testing_support::SourceDir() + "/examples/sample.js") + " --out " +
                            ShellQuote(dir) + " 2>&1");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // Python reads results.json and prints the chosen fields on one line. Python's True shows the
  // round trip matched, and the last two are the error codes the page recorded.
  const auto check = RunCommand(
      testing_support::OraclePython() + " -c " +
      ShellQuote("import json,sys; r=json.load(open(sys.argv[1])); "
                 "print(r['SetDataBase64'], r['SetDataBin'], r['SetDataPath'], r['SetCertDataHex'], "
                 "r['round trip'], r['error after odd hex']['code'], r['error after GetData']['code'])") +
      " " + ShellQuote(dir + "/results.json"));
  // Exact match, including the newline print adds.
  EXPECT_EQ(check.output, "0 0 0 0 True 28675 19\n");
}

// The sample page calls every method of the control's dispatch table, on a
// machine set up as scripts/run.sh sets it up, and the control answers each
// of them: none is "member not found". A method added to the table without a
// call on the sample page fails here. The page's control is wrapped, before
// the page runs, in an object that notes each method the page calls.
TEST(PageHost, SamplePageCallsEveryMethodOfTheControl) {
  // The machine lies inside the output folder, owner-only, as page_run::Prepare sets one up.
  const std::string dir = testing_support::ScratchDir("sample-calls");
  const std::string out = dir + "/out", machine = out + "/machine";
  const std::string lists = machine + "/c/Program Files/NVL/WebAgent";
  std::filesystem::create_directories(lists);
  std::filesystem::permissions(out, std::filesystem::perms::owner_all);
  std::filesystem::permissions(machine, std::filesystem::perms::owner_all);
  // Each .xml printer list is sealed into a .dat of the same stem in the WebAgent folder.
  // BUNDLE_WINROOT points the sealer at this machine, and any other file is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourceDir() + "/examples/printer_lists")) {
    if (entry.path().extension() != ".xml") continue;
    const auto sealed = RunCommand("BUNDLE_WINROOT=" + ShellQuote(machine) + " " +
                                   ShellQuote(testing_support::BinDir() + "/seal_printer_list") + " " +
                                   ShellQuote(entry.path().string()) + " " +
                                   ShellQuote(lists + "/" + entry.path().stem().string() + ".dat") + " 2>&1");
    ASSERT_EQ(sealed.exit_code, 0) << sealed.output;
  }
  // Fills the machine with the certificates the sample page needs.
  const auto pki = RunCommand(ShellQuote(testing_support::SourceDir() + "/scripts/sample_pki.sh") + " " +
                              ShellQuote(machine) + " 2>&1");
  ASSERT_EQ(pki.exit_code, 0) << pki.output;

  const auto sample = testing_support::ReadFile(testing_support::SourceDir() + "/examples/sample.js");
  // Replaces the global ActiveXObject before the sample runs. The Proxy fetches each member from
  // the real control on every access. Values that are not functions pass straight through.
  // Functions are wrapped: the wrapper records the lower-cased name, calls with a null this, and
  // on a "member not found" error notes the name and rethrows, so the page sees the same failure.
  // Names are lower-cased because the table names below are compared lower-cased.
  const std::string watch = R"JS(
var calledMethods = {}, unanswered = [];
(function () {
  var create = ActiveXObject;
  ActiveXObject = function (progid) {
    var control = create(progid);
    return new Proxy({}, {
      get: function (target, name) {
        var method = control[name];
        if (typeof method !== 'function') return method;
        return function () {
          calledMethods[String(name).toLowerCase()] = true;
          try { return method.apply(null, arguments); } catch (e) {
            if (String(e.message).indexOf('member not found') >= 0) unanswered.push(name);
            throw e;
          }
        };
      }
    });
  };
})();
)JS";
  // Runs after the sample and writes one name per line, ending with a newline so the parse below
  // keeps the last name.
  const std::string report = R"JS(
if (unanswered.length) pagehost.log('member not found: ' + unanswered.join(' '));
pagehost.writeFile('calls.txt', Object.keys(calledMethods).join('\n') + '\n');
)JS";
  // One script in order: the wrapper first, then the sample, then the report.
  testing_support::WriteFile(dir + "/page.js", watch + std::string(sample.begin(), sample.end()) + report);
  // Standard input is /dev/null, so a prompt cannot wait for input.
  const auto r = RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " + ShellQuote(dir + "/page.js") +
                            " --out " + ShellQuote(out) + " 2>&1 </dev/null");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output.find("member not found"), std::string::npos) << r.output;
  const auto listed = testing_support::ReadFile(out + "/calls.txt");
  std::set<std::string> called;
  std::string line;
  // Splits on '\n' only. Text after a final newline would not be kept, and the report never leaves
  // any.
  for (const uint8_t ch : listed) {
    if (ch != '\n') { line += static_cast<char>(ch); continue; }
    called.insert(line);
    line.clear();
  }
  // Every entry of the dispatch table must have been called at least once. Both sides are
  // lower-cased.
  for (const auto& entry : CWebAgentCtrl::Table().entries()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(called.count(ascii::LowerText(entry.name))) << "the sample page does not call it";
  }
}

// A person's own files, named in Korean on this host, reach the page through
// a drive they mapped; nothing the page names reaches the host outside the
// machine.
TEST(PageHost, PagesReachThePersonsFilesAndNothingElse) {
  // The machine root and the person's home are separate folders. drives.txt maps drive D: to the
  // home as a fixed drive.
  const std::string dir = testing_support::ScratchDir("persons-files");
  const std::string root = dir + "/machine";
  const std::string home = dir + "/home";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  testing_support::WriteFile(root + "/drives.txt", "D: fixed " + home + "\n");
  // The person's files, made with Python as any program of theirs would.
  const auto made = RunCommand(testing_support::OraclePython() + " -c " +
                               ShellQuote("import os,sys\n"
                                          "h=sys.argv[1]\n"
                                          "os.makedirs(os.path.join(h,'민원'))\n"
                                          "open(os.path.join(h,'민원','신청서 ①.txt'),'wb').write('내용 abc'.encode('utf-8'))\n") +
                               " " + ShellQuote(home));
  ASSERT_EQ(made.exit_code, 0);
  // secret.txt sits beside the machine root, where the "C:..\..\" and "D:\..\" paths would land if
  // they climbed out.
  testing_support::WriteFile(dir + "/secret.txt", "host only");

  // The page reaches the file with D: and reads it again with a lower-case d:. It saves a copy
  // under a Hangul and CJK name. It tries each outside path through the control and through
  // readFile. Last, it saves with two ".." steps above D:.
  testing_support::WriteFile(dir + "/page.js", R"JS(
var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1');
function tryRead(p) { try { pagehost.readFile(p); return 'read'; } catch (e) { return 'refused'; } }
pagehost.log('set', c.SetDataPath('D:\\민원\\신청서 ①.txt'), c.GetErrCode());
var bytes = pagehost.readFile('d:\\민원\\신청서 ①.txt');
pagehost.log('bytes', bytes.length);
pagehost.saveFile('D:\\민원\\답장 漢字.txt', bytes);
var outside = ['/etc/passwd', '\\etc\\passwd', '..\\..\\..\\..\\..\\..\\etc\\passwd', '/proc/self/environ',
               'C:..\\..\\secret.txt', 'D:\\..\\secret.txt', '\\\\localhost\\etc\\passwd'];
for (var i = 0; i < outside.length; i++) {
  pagehost.log('outside', outside[i], c.SetDataPath(outside[i]), c.GetErrCode(), tryRead(outside[i]));
}
pagehost.saveFile('D:\\..\\..\\escaped.txt', 'x');
)JS");
  const auto r = RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " + ShellQuote(dir + "/page.js") +
                            " --out " + ShellQuote(dir + "/out") + " --root " + ShellQuote(root) + " 2>&1");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // SetDataPath returned 0 with error 0, so the control itself reached the file through D:.
  EXPECT_NE(r.output.find("set 0 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("bytes 10"), std::string::npos) << r.output;
  // For every outside path the control returns -1 with error 16390, and readFile throws.
  for (const char* path : {"/etc/passwd", "\\etc\\passwd", "..\\..\\..\\..\\..\\..\\etc\\passwd",
                           "/proc/self/environ", "C:..\\..\\secret.txt", "D:\\..\\secret.txt",
                           "\\\\localhost\\etc\\passwd"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(r.output.find(std::string("outside ") + path + " -1 16390 refused"), std::string::npos) << r.output;
  }
  // What the page saved is a file of the person's, under its UTF-8 name, and
  // the escape stayed on drive D:.
  const auto check = RunCommand(testing_support::OraclePython() + " -c " +
                                ShellQuote("import os,sys\n"
                                           "h=sys.argv[1]\n"
                                           "print(open(os.path.join(h,'민원','답장 漢字.txt'),'rb').read().decode('utf-8'))\n"
                                           "print(sorted(os.listdir(h)))\n"
                                           "print(os.path.exists(os.path.join(h,'..','escaped.txt')))\n") +
                                " " + ShellQuote(home));
  EXPECT_EQ(check.output, "내용 abc\n['escaped.txt', '민원']\nFalse\n");
}

// Hosts started together on one fresh machine register the control
// together; each of them must find it registered.
TEST(PageHost, HostsStartedTogetherAllRegister) {
  // Four hosts share one --root that none has used yet, each with its own output folder.
  const std::string dir = testing_support::ScratchDir("together");
  testing_support::WriteFile(dir + "/page.js",
                             "var c = new ActiveXObject('WEBAGENT.WebAgentCtrl.1'); pagehost.log('made', c.GetErrCode());");
  constexpr int kHosts = 4;
  std::string command;
  // Each host runs in a background subshell that writes its log and then its exit status to files
  // of its own.
  for (int i = 0; i < kHosts; ++i) {
    const std::string n = std::to_string(i);
    command += "( " + ShellQuote(testing_support::BinDir() + "/pagehost") + " " + ShellQuote(dir + "/page.js") +
               " --out " + ShellQuote(dir + "/out" + n) + " --root " + ShellQuote(dir + "/machine") + " > " +
               ShellQuote(dir + "/log" + n) + " 2>&1; echo $? > " + ShellQuote(dir + "/rc" + n) + " ) & ";
  }
  // wait with no operands returns 0 whatever the hosts did, so their real statuses come from the
  // rc files.
  ASSERT_EQ(RunCommand(command + "wait").exit_code, 0);
  for (int i = 0; i < kHosts; ++i) {
    SCOPED_TRACE(i);
    const auto rc = testing_support::ReadFile(dir + "/rc" + std::to_string(i));
    const auto log = testing_support::ReadFile(dir + "/log" + std::to_string(i));
    EXPECT_EQ(std::string(rc.begin(), rc.end()), "0\n") << std::string(log.begin(), log.end());
    // Exactly "made 0\n": no host printed anything beyond the page's line, such as a registration
    // error.
    EXPECT_EQ(std::string(log.begin(), log.end()), "made 0\n");
  }
}

// What the page writes takes the name it gave: a link planted there is
// replaced, never followed out of the page's folders.
TEST(PageHost, WritesReplaceLinksPlantedAtTheirNames) {
  // The link targets live in a scratch folder of their own, outside both the output folder and the
  // machine.
  const std::string dir = testing_support::ScratchDir("planted");
  const std::string root = dir + "/machine";
  const std::string victims = testing_support::ScratchDir("planted-victims");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/out").c_str(), 0700), 0);
  const char* names[] = {"results", "log", "saved"};
  for (const char* n : names) testing_support::WriteFile(victims + "/" + n, "not the page's");
  // Links are planted at results.json, at page.log and at C:\saved.txt on the machine.
  ASSERT_EQ(symlink((victims + "/results").c_str(), (dir + "/out/results.json").c_str()), 0);
  ASSERT_EQ(symlink((victims + "/log").c_str(), (dir + "/out/page.log").c_str()), 0);
  ASSERT_EQ(symlink((victims + "/saved").c_str(), (root + "/c/saved.txt").c_str()), 0);
  testing_support::WriteFile(dir + "/page.js",
                             "pagehost.writeFile('results.json', '{}'); pagehost.saveFile('C:\\\\saved.txt', 'kept');"
                             "pagehost.log('logged');");
  const auto r = RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " + ShellQuote(dir + "/page.js") +
                            " --out " + ShellQuote(dir + "/out") + " --root " + ShellQuote(root) + " 2>&1");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // None of the three targets may have been written through.
  for (const char* n : names) {
    const auto b = testing_support::ReadFile(victims + "/" + n);
    EXPECT_EQ(std::string(b.begin(), b.end()), "not the page's") << n;
  }
  const std::pair<std::string, std::string> written[] = {
      {dir + "/out/results.json", "{}"}, {dir + "/out/page.log", "logged\n"}, {root + "/c/saved.txt", "kept"}};
  // lstat looks at the name itself, not where a link points. A regular file there shows the link
  // was replaced.
  for (const auto& [path, content] : written) {
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
    const auto b = testing_support::ReadFile(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), content) << path;
  }
}

// writeFile takes plain names only, and a name it refuses is told apart from
// a write that failed; no file comes of a refused name.
TEST(PageHost, WriteFileTellsARefusedName) {
  // Taken together, the cases test the rule the refusal message states. 128 characters is allowed
  // and 129 is not. Hangul counts as no letter. An empty name, a leading dot, a slash, a space and
  // a colon are all refused.
  struct Case {
    std::string name;
    bool written;
  };
  const Case cases[] = {
      {"results-1_a.JSON", true},
      {std::string(128, 'n'), true},
      {std::string(129, 'n'), false},
      {"", false},
      {".hidden", false},
      {"a/b.txt", false},
      {"../escape.txt", false},
      {"with space.txt", false},
      {"\xed\x95\x9c.txt", false},  // Hangul, as UTF-8 in the script
      {"a:b", false},
  };
  // attempt returns "written" or the thrown message. Each name is pasted into a single-quoted
  // script literal, so none holds a quote or a backslash.
  std::string script = "function attempt(n) { try { pagehost.writeFile(n, 'x'); return 'written'; }"
                       " catch (e) { return e.message; } }\n";
  for (const Case& c : cases) script += "pagehost.log(attempt('" + c.name + "'));\n";
  const PageRun r = RunPage("names", script);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string expected;
  for (const Case& c : cases) {
    expected += c.written ? "written"
                          : "writeFile: refused name \"" + c.name +
                                "\" (letters, digits, '.', '_' and '-', at most 128, not starting with '.')";
    expected += "\n";
  }
  // Read from page.log, with exact equality, so every line must appear in order and nothing more.
  const auto log = testing_support::ReadFile(r.dir + "/out/page.log");
  EXPECT_EQ(std::string(log.begin(), log.end()), expected);
  // A file must exist as a regular file exactly when the name was accepted. The empty name points
  // at the output folder itself, a directory, so it counts as not written.
  for (const Case& c : cases) {
    struct stat st {};
    EXPECT_EQ(lstat((r.dir + "/out/" + c.name).c_str(), &st) == 0 && S_ISREG(st.st_mode), c.written) << c.name;
  }
  // "../escape.txt" would have landed in the scratch folder, one level above the output folder.
  struct stat st {};
  EXPECT_NE(lstat((r.dir + "/escape.txt").c_str(), &st), 0);
}

// A disk that fills up (here the host's file size limit) fails the write
// the page asked for, and the file it replaced stays whole; reads of a FIFO
// or a device fail at once.
TEST(PageHost, FailedWritesAndReadsAreReportedToThePage) {
  // The first run registers the control on the fresh root, so the limited run below has nothing of
  // its own to write.
  const std::string dir = testing_support::ScratchDir("full");
  const std::string root = dir + "/machine";
  testing_support::WriteFile(dir + "/first.js", "pagehost.log('ready');");
  // Registered first, so that the limited run has nothing of its own to write.
  const std::string host = ShellQuote(testing_support::BinDir() + "/pagehost");
  ASSERT_EQ(RunCommand(host + " " + ShellQuote(dir + "/first.js") + " --out " + ShellQuote(dir + "/out") +
                       " --root " + ShellQuote(root) + " 2>&1")
                .exit_code,
            0);
  // Old contents that must survive the failed writes whole.
  testing_support::WriteFile(dir + "/out/big.bin", "old results");
  testing_support::WriteFile(root + "/c/big.bin", "old download");
  // C:\zero leads to /dev/zero and C:\pipe is a FIFO. reader_waited tells whether a read of the
  // FIFO blocked.
  ASSERT_EQ(symlink("/dev/zero", (root + "/c/zero").c_str()), 0);
  testing_support::BlockingFifo fifo(root + "/c/pipe");
  ASSERT_TRUE(fifo.made());
  // 200000 bytes exceeds the 64 KiB limit below, 65536 bytes, so both writes must fail.
  testing_support::WriteFile(dir + "/page.js", R"JS(
var big = new Uint8Array(200000);
function attempt(f) { try { f(); return 'done'; } catch (e) { return e.message; } }
pagehost.log(attempt(function () { pagehost.writeFile('big.bin', big); }));
pagehost.log(attempt(function () { pagehost.saveFile('C:\\big.bin', big); }));
pagehost.log(attempt(function () { pagehost.readFile('C:\\pipe'); }));
pagehost.log(attempt(function () { pagehost.readFile('C:\\zero'); }));
)JS");
  // bash counts the limit in KiB.
  const auto r = RunCommand("/bin/bash -c " + ShellQuote("ulimit -f 64 && exec " + host + " " +
                                                         ShellQuote(dir + "/page.js") + " --out " +
                                                         ShellQuote(dir + "/out") + " --root " + ShellQuote(root)) +
                            " 2>&1");
  // The page catches every failure, so it ends with 0. The output is exactly the four messages in
  // order.
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output,
            "writeFile: cannot write big.bin\nsaveFile: cannot write C:\\big.bin\n"
            "readFile: cannot read C:\\pipe\nreadFile: cannot read C:\\zero\n");
  // The FIFO read failed at once instead of waiting for a writer.
  EXPECT_FALSE(fifo.reader_waited());
  const auto results = testing_support::ReadFile(dir + "/out/big.bin");
  EXPECT_EQ(std::string(results.begin(), results.end()), "old results");
  const auto download = testing_support::ReadFile(root + "/c/big.bin");
  EXPECT_EQ(std::string(download.begin(), download.end()), "old download");
  // ls -A shows hidden names too. No entry may contain ".big.bin", such as a dot-named copy left
  // behind by a failed replace.
  const auto listed = RunCommand("ls -A " + ShellQuote(dir + "/out") + " " + ShellQuote(root + "/c"));
  EXPECT_EQ(listed.output.find(".big.bin"), std::string::npos) << listed.output;
}

// A machine root that someone else owns is not used: the page does not run.
TEST(PageHost, RefusesAMachineOfAnotherUser) {
  // The root is handed to uid 65534. chown needs the privilege for that, and without it the ASSERT
  // stops the test.
  const std::string dir = testing_support::ScratchDir("foreign-machine");
  const std::string root = dir + "/machine";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0);
  testing_support::WriteFile(dir + "/page.js", "pagehost.log('ran');");
  const auto r = RunCommand(ShellQuote(testing_support::BinDir() + "/pagehost") + " " + ShellQuote(dir + "/page.js") +
                            " --out " + ShellQuote(dir + "/out") + " --root " + ShellQuote(root) + " 2>&1");
  // Exit code 2, with the owner named in the message, and "ran" absent, so the page never started.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("pagehost: the machine root " + root + " belongs to user 65534"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("ran"), std::string::npos);
}

}  // namespace
