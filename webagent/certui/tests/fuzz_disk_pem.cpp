// PEM texts of the registry entries as the hard disk decodes them through
// the crypto core's Base64, and DNs as the disk media make folder names of
// them: decoding never reads or writes past its buffers and hands out no
// more bytes than the body could hold; a folder name never leads out of
// its folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CHardDiskStorage.h"
#include "CVXTCoreProvider.h"

namespace {

struct Medium {
  Medium() {
    if (provider.Load() != 0) std::abort();
    int mask = 0;
    if (disk.Open(&provider, kOptionCaMask, &mask, nullptr) != 0) std::abort();
  }
  CVXTCoreProvider provider;
  CHardDiskStorage disk;
};

void CheckFolderName(const std::string& text) {
  const std::string name = FolderNameOf(text.c_str());
  if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos || name == ".")
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Medium* medium = new Medium();
  if (size < 1 || size > 8192) return 0;
  const int type = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckFolderName(text);
  unsigned char* out = nullptr;
  int length = -1;
  const int rc = medium->disk.DecodePem(type, text.c_str(), &out, &length);
  if (rc == 0) {
    if (!out || length <= 0 || static_cast<size_t>(length) > std::strlen(text.c_str())) std::abort();
    // What was decoded encodes again, and comes back the same.
    char* pem = nullptr;
    if (medium->disk.EncodePem(type, out, length, &pem) != 0) std::abort();
    unsigned char* again = nullptr;
    int againLength = -1;
    if (4 * ((static_cast<size_t>(length) + 2) / 3) < static_cast<size_t>(kRegistryValueSize)) {
      if (medium->disk.DecodePem(type, pem, &again, &againLength) != 0 || againLength != length ||
          std::memcmp(again, out, static_cast<size_t>(length)) != 0)
        std::abort();
    }
    std::free(again);
    std::free(pem);
  }
  std::free(out);
  return 0;
}
