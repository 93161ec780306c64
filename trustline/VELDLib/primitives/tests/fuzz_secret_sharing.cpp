// Untrusted shares and point texts. The first byte picks the share count of
// a join (1 to 256, so that every reading path, duplicate abscissas
// included, is reached); the rest is the concatenated shares, read within
// its exact length. The same bytes, cut at the first zero, are a point
// text. A join that succeeds gives at most half a share's bytes, and a
// point read is always a pair of field elements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SecretSharing.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const int count = data[0] + 1;
  // An exact copy, so that a read past the shares' end is a read past the
  // allocation.
  std::vector<uint8_t> shares(data + 1, data + size);
  const int total = static_cast<int>(shares.size());
  std::vector<uint8_t> out(static_cast<size_t>(total / count / 2) + 1);
  int length = -1;
  if (secret_join(out.data(), &length, nullptr, shares.data(), total, count) == 0) {
    Check(total % count == 0 && (total / count) % 2 == 0);
    Check(length >= 0 && length <= total / count / 2);
  }

  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  Gf256Point p{-1, -1};
  const int read = gfpoint_from_text(text.data(), &p);
  Check(read == 0 || read == 1);
  Check(p.x >= 0 && p.x < 256 && p.y >= 0 && p.y < 256);
  if (read == 1) {
    char again[GFPOINT_TEXT_SIZE];
    Check(gfpoint_to_text(p, again, sizeof again) > 0);
    Gf256Point q{};
    Check(gfpoint_from_text(again, &q) == 1 && gfpoint_equal(p, q) == 1);
  }
  return 0;
}
