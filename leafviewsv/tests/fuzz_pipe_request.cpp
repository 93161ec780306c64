// Whatever a client writes into the pipe goes through here first.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PipeRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > leafviewsv::kLongestRequest) size = leafviewsv::kLongestRequest;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const leafviewsv::Request r = leafviewsv::ParseRequest(bytes);
  if (r.text.size() > size || r.argument.size() > r.text.size()) __builtin_trap();
  const leafviewsv::PrnSetArguments p = leafviewsv::ParsePrnSet(r.argument);
  // Unescaping only ever shortens a name.
  if (p.printer.size() > r.argument.size()) __builtin_trap();
  leafviewsv::ParseVerify(r.argument);
  leafviewsv::ParseShowInfo(r.argument);
  const leafviewsv::Split s = leafviewsv::SplitToken(r.argument);
  if (s.token.size() + s.rest.size() > r.argument.size()) __builtin_trap();
  return 0;
}
