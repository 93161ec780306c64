/*
 * Reads and writes the secure key's data file as text lines. ParseKeyFile accepts only the exact
 * header line, salt and check once each, and at most one part line per kind, and refuses any other
 * line. FormatKeyFile writes the same layout back in a fixed order, so a file that parses formats
 * to text that parses the same.
 */
#include "securekey_kica_file.h"

#include <sstream>

#include "HexDigits.h"
#include "securekey_kica.h"

namespace kica {
namespace {

constexpr const char* kMagic = "KICA-SECUREKEY 1";

// The length test runs before decoding, so hex text far beyond maxBytes is refused without being
// decoded; callers then check the exact decoded size.
bool FromHex(const std::string& text, size_t maxBytes, Bytes* out) {
  return text.size() / 2 <= maxBytes && hexdigits::Decode(text, *out);
}

std::string Hex(const Bytes& bytes) { return hexdigits::LowerText(bytes.data(), bytes.size()); }

// Splits at each single space, so two spaces in a row or a trailing space give an empty field: "a
// b" gives "a", "", "b".
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    f.push_back(line.substr(start, space - start));
    if (space == std::string::npos) return f;
    start = space + 1;
  }
}

}  // namespace

bool ParseKeyFile(const std::string& text, KeyFile* out) {
  *out = KeyFile();
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return false;
  bool salt = false, check = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "salt" && f.size() == 2 && !salt) {
      if (!FromHex(f[1], 16, &out->salt) || out->salt.size() != 16) return false;
      salt = true;
    } else if (f[0] == "check" && f.size() == 2 && !check) {
      if (!FromHex(f[1], 32, &out->check) || out->check.size() != 32) return false;
      check = true;
    } else if (f[0] == "part" && f.size() == 6 && (f[1] == "0" || f[1] == "1")) {
      // The kind digit, already checked to be '0' or '1', indexes parts directly; a second line of
      // the same kind is refused.
      KeyFile::Part& p = out->parts[f[1][0] - '0'];
      if (p.present) return false;
      if (!FromHex(f[2], 12, &p.iv) || p.iv.size() != 12 || !FromHex(f[3], 16, &p.tag) || p.tag.size() != 16 ||
          !FromHex(f[4], KICA_PART_MAX, &p.cert) || p.cert.empty() || !FromHex(f[5], KICA_PART_MAX, &p.sealedKey) ||
          p.sealedKey.empty())
        return false;
      p.present = true;
    } else {
      return false;
    }
  }
  return salt && check;
}

std::string FormatKeyFile(const KeyFile& file) {
  std::string s = std::string(kMagic) + "\nsalt " + Hex(file.salt) + "\ncheck " + Hex(file.check) + "\n";
  for (int kind = 0; kind < 2; ++kind) {
    const KeyFile::Part& p = file.parts[kind];
    if (!p.present) continue;
    s += "part " + std::to_string(kind) + " " + Hex(p.iv) + " " + Hex(p.tag) + " " + Hex(p.cert) + " " +
         Hex(p.sealedKey) + "\n";
  }
  return s;
}

}  // namespace kica
