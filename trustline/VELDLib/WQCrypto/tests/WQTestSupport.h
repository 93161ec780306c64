// Byte conversions and the trace reader the crypto classes' tests share.
#pragma once

#include <regex>
#include <string>

#include "ByteString.h"
#include "OracleCommands.h"
#include "WQCryptoBase.h"

namespace wq_tests {

using primitives_tests::Bytes;

inline ByteString BS(const Bytes& b) { return ByteString(b.data(), int(b.size())); }
inline Bytes B(const ByteString& s) { return Bytes(s.getBytes(), s.getBytes() + s.getLength()); }
inline std::string Text(const ByteString& s) { return std::string(s.getString(), size_t(s.getLength())); }

// The object's trace with the line numbers taken out.
inline std::string Trace(WQCryptoBase& o) {
  return std::regex_replace(Text(o.getErrorMessage()), std::regex(R"(\.cpp:\d+\])"), ".cpp]");
}

}  // namespace wq_tests
