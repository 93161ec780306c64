// Untrusted bytes through the ECSP steps that read outside input: pad
// removal, deciphering (one-shot and through the staged crypto class),
// MAC checks and the OCTET STRING decoder. The first byte picks the path and
// the next ones its parameters; the rest is the input, read within its exact
// length. Every path must fail cleanly or give an output that stays inside
// what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ECSP.h"
#include "WQEncrypt.h"

namespace {

// abort() makes the fuzzer record the input as a crash whenever a checked property does not hold.
void Check(bool ok) {
  if (!ok) abort();
}

// Reader hands out the fuzz input from front to back; once the input runs out, byte() gives 0 and
// take() gives fewer bytes than asked, so no path reads past `size`.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::vector<uint8_t> take(size_t want) {
    // take copies min(want, n) bytes; for example, with n = 3, take(10) returns 3 bytes and leaves
    // n at 0.
    const size_t k = want < n ? want : n;
    std::vector<uint8_t> out(p, p + k);
    p += k;
    n -= k;
    return out;
  }
};

const int kCiphers[] = {11001, 11003, 11110, 11228, 11240, 11256, 11264, 11292, 11400, 11828, 11856, 11892};
// Both tables have twelve entries, which matches the % 12 used to pick from them.
const int kPaddings[] = {0, 2, 3, 4, 5, 6, 8, 9, 10, 11, 7, 1};
const int kMacs[] = {31001, 31200, 31400};

void RemovePadding(Reader& r) {
  // Block sizes run from 1 to 32: byte() % 32 gives 0 to 31, and the 1 + keeps a zero block size
  // out.
  const int block = 1 + r.byte() % 32;
  const int padding = kPaddings[r.byte() % 12];
  std::vector<uint8_t> data = r.take(r.n);
  const int original = int(data.size());
  int length = original;
  const int result = ECSP_RemovePadding(data.data(), &length, block, padding);
  // The reported length never goes negative or grows past the data; a negative result must leave
  // it unchanged, and every byte that was cut off must be zero.
  Check(length >= 0 && length <= original);
  if (result < 0) Check(length == original);
  for (int i = length; i < original; ++i) Check(data[size_t(i)] == 0);
}

void Decrypt(Reader& r) {
  const int algorithm = kCiphers[r.byte() % 12];
  // Modes run from 2 to 7, the raw key material is 1 to 40 bytes, and the IV is 0 to 19 bytes.
  const int mode = 2 + r.byte() % 6;
  const int padding = kPaddings[r.byte() % 12];
  std::vector<uint8_t> raw = r.take(1 + r.byte() % 40);
  std::vector<uint8_t> iv = r.take(r.byte() % 20);
  // reserve(1) gives the vector storage, so data() is non-null even when the input ran out and the
  // vector is empty.
  iv.reserve(1);
  std::vector<uint8_t> input = r.take(r.n);
  input.reserve(1);
  std::vector<uint8_t> key(1200);
  int keyLength = int(key.size());
  // The 1200-byte buffer's size goes in as the room and comes back as the key's length; if key
  // generation fails, the path ends without a check.
  if (ECSP_GenerateKey(key.data(), &keyLength, algorithm, raw.data(), int(raw.size())) != 0) return;
  // The output gets 64 bytes more than the input; on success the plaintext must be no longer than
  // the ciphertext.
  std::vector<uint8_t> output(input.size() + 64);
  int length = int(output.size());
  const int result = ECSP_DecryptData(key.data(), keyLength, algorithm, mode, output.data(), &length, input.data(),
                                      int(input.size()), iv.data(), int(iv.size()), padding);
  if (result == 0) Check(length >= 0 && size_t(length) <= input.size());
}

void StagedDecrypt(Reader& r) {
  static const int kAlgIds[] = {3000, 3010, 3011, 3020, 3050, 3052, 3054, 3060, 3091, 4001};
  const int algId = kAlgIds[r.byte() % 10];
  const int encMode = r.byte() % 8;
  const int padding = r.byte() % 6;
  const std::vector<uint8_t> key = r.take(r.byte() % 40);
  const std::vector<uint8_t> iv = r.take(r.byte() % 40);
  WQEncrypt e;
  // Init's result is ignored; if an Update then fails, the path ends there.
  e.DecryptData_Init(algId, encMode, ByteString(key.data(), int(key.size())), ByteString(iv.data(), int(iv.size())));
  size_t total = 0;
  size_t produced = 0;
  while (r.n > 0) {
    // Piece sizes are byte*8 + byte%8, from 0 to 2047; for example, bytes 3 and 13 give 24 + 5 =
    // 29.
    const size_t piece = size_t(r.byte()) * 8 + r.byte() % 8;
    const std::vector<uint8_t> in = r.take(piece);
    total += in.size();
    ByteString out;
    if (e.DecryptData_Update(ByteString(in.data(), int(in.size())), &out) != 0) return;
    produced += size_t(out.getLength());
  }
  ByteString last;
  if (e.DecryptData_Final(last, padding) == 0) produced += size_t(last.getLength());
  // Over the whole stream, the Updates plus the Final never yield more plaintext than the
  // ciphertext fed in.
  Check(produced <= total);
}

void VerifyMac(Reader& r) {
  const int algorithm = kMacs[r.byte() % 3];
  const std::vector<uint8_t> key = r.take(r.byte() % 80);
  std::vector<uint8_t> mac = r.take(r.byte() % 40);
  mac.reserve(1);
  std::vector<uint8_t> data = r.take(r.n);
  data.reserve(1);
  // With no key, mac.data() is passed as the key pointer with length 0, so the pointer is
  // non-null.
  const int result = ECSP_VerifyMAC(key.empty() ? mac.data() : key.data(), int(key.size()), algorithm, mac.data(),
                                    int(mac.size()), data.data(), int(data.size()));
  // A MAC shorter than 8 bytes must always be refused.
  Check(result != 0 || int(mac.size()) >= 8);
}

void DecodeOctetString(Reader& r) {
  const std::vector<uint8_t> input = r.take(r.n);
  const uint8_t* cursor = input.data();
  DerString* s = ECSP_DecodeOctetString(nullptr, &cursor, long(input.size()));
  if (s == nullptr) {
    // A failed decode must leave the cursor where it started.
    Check(cursor == input.data());
    return;
  }
  // On success, the cursor has moved forward and stays within the input.
  Check(cursor > input.data() && cursor <= input.data() + input.size());
  const int size = ECSP_EncodeOctetString(s, nullptr);
  // The size asked for with a null output must exceed the content length, since the encoding adds
  // tag and length octets.
  Check(size > s->length);
  der_string_free(s);
}

}  // namespace

// The first byte picks one of five paths, and a remainder of 4 goes to the decoder; empty input
// makes byte() return 0, which picks pad removal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  switch (r.byte() % 5) {
    case 0: RemovePadding(r); break;
    case 1: Decrypt(r); break;
    case 2: StagedDecrypt(r); break;
    case 3: VerifyMac(r); break;
    default: DecodeOctetString(r); break;
  }
  return 0;
}
