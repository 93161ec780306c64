// Byte conversions and the trace reader the crypto classes' tests share.
#pragma once

#include <regex>
#include <string>

#include "ByteString.h"
#include "ByteStringTestSupport.h"
#include "OracleCommands.h"
#include "WQCryptoBase.h"

namespace wq_tests {

using bytestring_tests::B;
using bytestring_tests::BS;
using bytestring_tests::Str;
using primitives_tests::Bytes;

// The object's trace with the line numbers taken out.
inline std::string Trace(WQCryptoBase& o) {
  return std::regex_replace(Str(o.getErrorMessage()), std::regex(R"(\.cpp:\d+\])"), ".cpp]");
}

}  // namespace wq_tests
