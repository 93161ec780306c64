// Issues barcodes from arbitrary page lists, field lists, kinds, raw items
// and caller data, through the exports and the pipeline, with images on and
// off. Nothing is written to files and nothing is signed: the fuzzer must not
// touch the host's files, and the signing path has its own tests.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BarcodePipeline.h"
#include "Codemint.h"
#include "WinPath.h"

namespace {

// Small matrices keep images quick; larger records fail on the width.
std::string ProfileXml(int convert2img, int processlevel) {
  return "<Mintwork><Doc name=\"doc\"><Page name=\"p1\" width=\"10\" height=\"20\"><MatrixSize width=\"150\"/></Page>"
         "<Page name=\"p2\"><MatrixSize width=\"90\"/></Page><Page name=\"p3\"/></Doc><Doc name=\"d2\"/>"
         "<Module version=\"1\" processlevel=\"" +
         std::to_string(processlevel) + "\"><MatrixModule convert2img=\"" + std::to_string(convert2img) +
         "\"/><CryptoModule protecttype=\"none\"/></Module>"
         "<Cert id=\"c1\" certPath=\"x\" keyPath=\"y\" passwd=\"z\"/></Mintwork>";
}

// Registers one profile per switch setting: each is read from a file of its
// own in a scratch machine, so all of them stay loaded.
void LoadProfiles(void* (&handles)[6]) {
  char root[] = "/tmp/fuzz_issue_request.XXXXXX";
  if (!mkdtemp(root)) std::abort();
  winpath::Machine machine;
  machine.root = root;
  winpath::Configure(machine);
  std::filesystem::create_directories(winpath::ToHost("C:\\"));
  for (int i = 0; i < 6; ++i) {
    const std::string path = "C:\\p" + std::to_string(i) + ".xml";
    std::ofstream(winpath::ToHost(path)) << ProfileXml(i / 3, i % 3 == 0 ? 0 : i % 3 == 1 ? 2 : 1);
    if (std::string(CMX_LoadProfile(path.c_str(), &handles[i])) != "OK$") std::abort();
  }
}

void Check(const char* reply) {
  if (!reply || (std::string(reply).rfind("OK$", 0) != 0 && std::string(reply).rfind("FAIL$", 0) != 0))
    __builtin_trap();
}

// The pipeline itself, for the inputs no export takes without files.
void Issue(void* profile, const std::string& serial, const std::string& doc, const std::string& pages,
           codemint::IssueInput input, const std::string& text, const std::string& bytes,
           codemint::IssueOutput output) {
  codemint::IssueRequest r;
  r.profile = static_cast<const codemint::mwxProfile*>(profile);
  r.serial = serial;
  r.doc_name = doc;
  r.page_names = pages;
  r.input = input;
  r.specification = text;
  r.data = bytes;
  r.output = output;
  const codemint::IssueResult res = codemint::Issue(r);
  if (res.code == 0 && res.reply.rfind("OK$", 0) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* profiles[6] = {};
  static bool loaded = false;
  if (!loaded) {
    LoadProfiles(profiles);
    loaded = true;
  }
  FuzzedDataProvider in(data, size);
  void* profile = profiles[in.ConsumeIntegralInRange<int>(0, 5)];
  const int which = in.ConsumeIntegralInRange<int>(0, 5);
  const std::string serial = in.ConsumeRandomLengthString(40);
  const std::string doc = in.ConsumeBool() ? "doc" : in.ConsumeRandomLengthString(10);
  const std::string pages = in.ConsumeRandomLengthString(60);
  const std::string text = in.ConsumeRandomLengthString(200);  // field list or kind
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());

  char* out = nullptr;
  int out_length = 0;
  switch (which) {
    case 0: {
      unsigned char* block = nullptr;
      Check(CMX_CreateMatrix2Bin(profile, serial.c_str(), doc.c_str(), pages.c_str(), 0, &block, &out_length, nullptr,
                                 0, nullptr, raw, length));
      CMX_Free(block);
      break;
    }
    case 1:
      Check(CMX_CreateMatrix2Bin64B(profile, serial.c_str(), doc.c_str(), pages.c_str(), 0, &out, &out_length,
                                    nullptr, 0, nullptr, raw, length));
      break;
    case 2: {
      // The caller's data is text when it carries a certificate id.
      const std::string terminated = bytes + '\0';
      Check(CMX_getCompressed2BinData(profile, serial.c_str(), doc.c_str(), pages.c_str(), text.c_str(),
                                      terminated.c_str(), length, &out, &out_length));
      break;
    }
    case 3:
      Check(CMX_CreateMatrixSignedOrgData(profile, serial.c_str(), doc.c_str(), pages.c_str(), raw, length, &out,
                                          &out_length, text.c_str()));
      break;
    case 4:  // field lists whose values come from the caller, never from files
      Issue(profile, serial, doc, pages, codemint::IssueInput::kSourceBytes, text, bytes,
            codemint::IssueOutput::kBytes);
      break;
    case 5:
      Issue(profile, serial, doc, pages, codemint::IssueInput::kSingleKind, text, bytes,
            codemint::IssueOutput::kImages);
      break;
  }
  CMX_Free(out);
  return 0;
}
