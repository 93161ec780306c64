// Seals a printer-list XML text into a list file for the web control
// ("PrinterList_XP.dat" and its siblings), or opens a list file again.
//
//   seal_printer_list [--key <32 hex digits>] <list.xml> <list.dat>
//   seal_printer_list --open [--key <32 hex digits>] <list.dat> <list.xml>
//
// Without --key the control's list key of this machine is used: the setting
// HKEY_LOCAL_MACHINE\Software\NVL\WebAgent "ListKey" of the machine under
// $BUNDLE_WINROOT (or the default root), else the built-in key. Paths are
// this host's. A text the control would refuse (no xml root element, tags
// that do not nest, a NUL byte) is not sealed. The output file is replaced
// only once it has been written whole.
//
// Exit status: 0 done, 1 refused or failed (said on standard error), 2 usage.
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CipherRoutines.h"
#include "HexDigits.h"
#include "HostFile.h"
#include "SecureWipe.h"
#include "CXmlReader.h"

namespace {

struct Options {
  bool open = false;
  std::optional<std::vector<unsigned char>> key;
  std::string in, out;
};

int Usage() {
  std::fprintf(stderr,
               "usage: seal_printer_list [--key <32 hex digits>] <list.xml> <list.dat>\n"
               "       seal_printer_list --open [--key <32 hex digits>] <list.dat> <list.xml>\n");
  return 2;
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "seal_printer_list: %s\n", why.c_str());
  return 1;
}

std::optional<std::vector<unsigned char>> ParseKey(const std::string& hex) {
  if (hex.size() != 32) return std::nullopt;
  std::vector<unsigned char> key(16);
  if (!hexdigits::Decode(hex.data(), key.size(), key.data())) return std::nullopt;
  return key;
}

bool ParseArguments(int argc, char** argv, Options* o) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--open") {
      o->open = true;
    } else if (a == "--key" && i + 1 < argc) {
      o->key = ParseKey(argv[++i]);
      if (!o->key) return false;
    } else if (!a.empty() && a[0] != '-') {
      files.push_back(a);
    } else {
      return false;
    }
  }
  if (files.size() != 2) return false;
  o->in = files[0];
  o->out = files[1];
  return true;
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::string data;
  if (hostfile::ReadRegularFile(path, data) != hostfile::ReadStatus::kOk) return std::nullopt;
  return data;
}

// The lists are published: readable by all, like any file a web server hands out.
bool WriteAll(const std::string& path, const unsigned char* data, size_t size) {
  hostfile::WriteOptions options;
  options.mode = 0644;
  return hostfile::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size), options) ==
         hostfile::WriteStatus::kOk;
}

// Why the control would refuse this list text; empty when it would read it.
std::string CheckList(const std::string& text) {
  if (text.empty()) return "the list is empty";
  if (text.find('\0') != std::string::npos) return "the list holds a NUL byte, where the control stops reading";
  CXmlReader reader;
  if (!reader.Parse(std::string_view(text))) return "the list does not parse: " + reader.GetError();
  if (!reader.FindElement("xml")) return "the list has no xml root element";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArguments(argc, argv, &o)) return Usage();
  const auto input = ReadAll(o.in);
  if (!input) return Refuse("cannot read " + o.in);
  if (input->size() > static_cast<size_t>(INT32_MAX) - 64) return Refuse(o.in + " is too large");
  const auto* bytes = reinterpret_cast<const unsigned char*>(input->data());
  const int length = static_cast<int>(input->size());

  unsigned char* out = nullptr;
  int out_length = 0;
  if (o.open) {
    const int r = o.key ? OpenWithKey(o.key->data(), bytes, length, &out, &out_length)
                        : OpenWithListKey(bytes, length, &out, &out_length);
    if (r != 0) return Refuse(o.in + (r == 5 ? " was altered after sealing" : " does not open under this key"));
  } else {
    if (const std::string why = CheckList(*input); !why.empty()) return Refuse(o.in + ": " + why);
    const int r = o.key ? SealWithKey(o.key->data(), bytes, length, &out, &out_length)
                        : SealWithListKey(bytes, length, &out, &out_length);
    if (r != 0) return Refuse("sealing failed (is the ListKey setting 16 bytes of binary?)");
  }
  const bool written = WriteAll(o.out, out, static_cast<size_t>(out_length));
  if (o.open) SecureWipe(out, static_cast<size_t>(out_length));
  FreeCipherBuffer(out);
  if (o.key) SecureWipe(o.key->data(), o.key->size());
  return written ? 0 : Refuse("cannot write " + o.out);
}
