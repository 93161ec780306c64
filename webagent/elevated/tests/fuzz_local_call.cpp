// What the elevated server takes from its clients: a request frame's body
// is decoded, must encode back to the same bytes, and is then served by one
// server object (on a machine of the target's own with one printer; list
// downloads are left out, as they would reach the network). The reply
// decoder gets the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ElevatedServerObject.h"
#include "FuzzSupport.h"
#include "LocalCall.h"
#include "Spooler.h"
#include "WinPath.h"

namespace {

ElevatedServerObject& Object() {
  static std::unique_ptr<ElevatedServerObject> object = [] {
    winpath::Machine m;
    m.root = testing_support::FuzzScratchFolder("fuzz_local_call");
    winpath::Configure(m);
    spooler::PrinterSetup setup;
    setup.name = "Office";
    setup.resolutions = {{600, 600}, {1200, 1200}};
    if (!spooler::InstallPrinter(setup)) std::abort();
    return std::make_unique<ElevatedServerObject>("C:\\Program Files\\NVL\\WebAgent");
  }();
  return *object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ElevatedServerObject& object = Object();
  local_call::DecodeReply(data, size);
  const auto request = local_call::DecodeRequest(data, size);
  if (!request) return 0;
  const std::vector<uint8_t> again = local_call::EncodeRequest(*request);
  if (again.size() != size + 4 || std::memcmp(again.data() + 4, data, size) != 0) std::abort();
  if (request->op == local_call::Op::kCall && request->slot != 9) {
    const local_call::Reply reply = object.Call(request->slot, request->args);
    if (local_call::EncodeReply(reply).empty()) std::abort();
  }
  return 0;
}
