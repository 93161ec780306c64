// Field lists come from the page: "KIND%path$KIND%path$...", one kind text,
// or an "LDCC" record, with the caller's text or bytes. Whatever they say,
// a payload that is built decodes back into the same items, and reading the
// files they name never leaves the machine or waits on a FIFO.
//
// Input: one byte choosing the source and the Doc, then the field list up to
// the first NUL, then the caller's data.
// Below 10,000 inputs a second at times (9,700 to 13,600 on a quiet machine):
// each input builds a payload, decodes it and reads the files the list names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentPayload.h"
#include "FuzzSupport.h"
#include "Items.h"
#include "WinPath.h"
#include "codemint/Profile.h"

namespace {

constexpr char kProfile[] =
    "<Mintwork><Doc name=\"doc\" validstr=\"v1\" validint=\"7\"><Page name=\"p1\"/></Doc><Doc name=\"bare\"/>"
    "<Module version=\"1\" orgname=\"org\"/></Mintwork>";

// A machine of its own holding the files the seeds name, and the traps a
// page could name: a folder, a FIFO nobody writes to and /dev/zero.
codemint::mwxProfile* Setup() {
  winpath::Machine machine;
  machine.root = testing_support::FuzzScratchFolder("fuzz_field_list");
  winpath::Configure(machine);
  const std::string c = winpath::ToHost("C:\\");
  auto put = [&](const char* name, std::string_view bytes) {
    FILE* f = std::fopen((c + name).c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  put("a.xml", "<doc>text</doc>");
  put("b.bin", std::string_view("\x00\x01\x02$%\xff", 6));
  put("empty", "");
  mkdir((c + "folder").c_str(), 0700);
  mkfifo((c + "pipe").c_str(), 0600);
  symlink("/dev/zero", (c + "zero").c_str());
  const codemint::ParseResult r = codemint::ParseProfile(kProfile, sizeof kProfile - 1);
  if (!r.profile) std::abort();
  return r.profile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static codemint::mwxProfile* profile = Setup();
  if (size == 0) return 0;
  static const codemint::ItemSource kSources[] = {codemint::ItemSource::kFiles, codemint::ItemSource::kText,
                                                  codemint::ItemSource::kBytes, codemint::ItemSource::kSingleKind};
  const codemint::ItemSource source = kSources[data[0] & 3];
  const char* doc = (data[0] & 4) ? "bare" : "doc";
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string_view fields = rest.substr(0, nul);
  const std::string_view caller = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

  std::string payload;
  if (codemint::BuildDocumentPayload(*profile, doc, source, fields, caller, 1700000000, payload) == 0) {
    // What was built reads back item by item; read and written twice (each
    // pass turns the order round) it gives the same bytes.
    codemint::mwxItemList back, twice;
    std::string turned, again;
    if (back.Decode(payload) != 0 || back.size() < 2 || back.Encode(turned) != 0 || twice.Decode(turned) != 0 ||
        twice.Encode(again) != 0 || again != payload)
      __builtin_trap();
  }

  // The list split: the tokens are the text between dollars, in order.
  std::vector<std::string> tokens;
  if (codemint::SplitDollarList(fields, tokens) == 0) {
    std::string joined;
    for (const std::string& t : tokens) joined += t + "$";
    if (joined != fields.substr(0, joined.size()) || fields.find('$', joined.size()) != std::string_view::npos)
      __builtin_trap();
  }
  std::string id;
  const size_t taken = codemint::CertIdPrefix(fields, id);
  if (taken && (taken > fields.size() || fields[taken - 1] != '$' || id.size() + 8 != taken)) __builtin_trap();
  return 0;
}
