// Parses arbitrary bytes as short- and long-form roaming messages; a message
// that parses must come back byte for byte when made from its fields.
// Below 10,000 inputs a second (about 4,300 on a quiet machine): the parser
// writes a malformed message to a file in the working folder, a file an input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CLRoamingMessage.h"

// The parser leaves malformed messages in the working folder: work in a
// scratch folder of our own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/fuzz_roaming.XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString wire(data, static_cast<int>(size));
  CLRoamingMessage shortForm;
  if (shortForm.ParseRoamingMessage(&wire) == 0) {
    CLRoamingMessage again;
    if (again.MakeRoamingMessage(static_cast<unsigned char>(shortForm.GetType()),
                                 static_cast<unsigned char>(shortForm.GetResult()), &shortForm.GetShortID(),
                                 &shortForm.GetLongID(), &shortForm.GetBody()) != 0)
      abort();
    if (again.GetMessage().getLength() != wire.getLength() ||
        memcmp(again.GetMessage().getData(), wire.getData(), size) != 0)
      abort();
  }
  CLRoamingMessage longForm;
  longForm.ParseLongRoamingMessage(&wire);
  return 0;
}
