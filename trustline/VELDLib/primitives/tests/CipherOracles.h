// The outside programs that check the ciphers: openssl enc with an IV and
// pycryptodome scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ModeFunctions.h"
#include "OracleCommands.h"

namespace primitives_tests {

// `openssl enc` without padding, with an IV when one is given.
inline Bytes OpensslEnc(const std::string& cipher, const Bytes& key, const Bytes& iv,
                        const Bytes& data) {
  std::string cmd = "openssl enc -" + cipher + " -nopad -provider legacy -provider default -K " +
                    ToHex(key) + (iv.empty() ? "" : " -iv " + ToHex(iv));
  return AsBytes(RunOracle(cmd, data));
}

// A Python script run by the oracles' interpreter (which has pycryptodome
// as Cryptodome), with `args` on its command line and `data` on
// its standard input; returns its standard output.
inline Bytes RunPython(const std::string& script, const std::string& args, const Bytes& data) {
  return AsBytes(RunOracle(testing_support::OraclePython() + " -c " + ShellQuote(script) + " " + args, data));
}

}  // namespace primitives_tests
