// What the control's tests share: the outside programs they check against
// and an owner for the buffers the routines hand out.
#pragma once

#include <string>

#include "CipherRoutines.h"

#include "TestSupport.h"

namespace oracles {

// SEED through the openssl command line (SEED lives in its legacy provider).
inline std::string OpensslSeed(const std::string& mode, const std::string& key_hex,
                               const std::string& iv_hex, const std::string& input,
                               const std::string& extra = "") {
  std::string cmd = "openssl enc -" + mode + " -provider legacy -provider default -K " + key_hex;
  if (!iv_hex.empty()) cmd += " -iv " + iv_hex;
  cmd += " " + extra;
  const auto r = testing_support::RunCommand(cmd, input);
  return r.exit_code == 0 ? r.output : "<openssl failed: " + cmd + ">";
}

// The fixed IV as openssl takes it: the hex of "7395184620731958".
constexpr char kIvHex[] = "37333935313834363230373331393538";

inline std::string Bytes(const testing_support::Bytes& b) { return std::string(b.begin(), b.end()); }

// The sealed envelope made without our code: the check value with sha1sum
// (three passes, the later two over the binary digest), then openssl's
// SEED-CBC of the check value and the content under the key and the fixed IV.
inline std::string IndependentEnvelope(const std::string& content, const std::string& key_hex) {
  using testing_support::ShellQuote;
  const std::string dir = testing_support::ScratchDir("envelope-oracle");
  testing_support::WriteFile(dir + "/content", content);
  const std::string pass = "sha1sum | head -c40 | tr a-f A-F | basenc --base16 -d";
  const std::string cmd = "cd " + ShellQuote(dir) + " && (" + pass + " | " + pass + " | " + pass +
                          "; cat content) < content | openssl enc -seed-cbc -provider legacy -provider default -K " +
                          key_hex + " -iv " + kIvHex;
  const auto r = testing_support::RunCommand(cmd);
  return r.exit_code == 0 ? r.output : "<oracle failed>";
}

// A buffer handed out by the cipher routines, released at the end of scope.
struct Buffer {
  unsigned char* p = nullptr;
  int length = -1;
  ~Buffer() { FreeCipherBuffer(p); }
  std::string str() const { return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)); }
};

inline const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
inline int L(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace oracles
