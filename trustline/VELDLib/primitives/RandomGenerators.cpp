#include "RandomGenerators.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "DES.h"
#include "HexDigits.h"
#include "MD5.h"
#include "SHA1.h"
#include "SecureWipe.h"
#include "internal/RandomState.h"
#include "internal/Words.h"

using primitives_internal::LoadLE32;
using primitives_internal::StoreLE32;
using rng_internal::RandPool;

namespace {

// Bytes stirred in on a generator's first call, before four more: as many
// as the working space of the hash context the pool once seeded itself from.
constexpr int kMd5FirstSeed = 88;
constexpr int kSha1FirstSeed = 92;
// Output is produced in chunks of this many bytes, from the second half of
// each 16-byte digest prefix.
constexpr int kChunk = 8;

// The DES generator's built-in keys, used when the setting is absent.
constexpr uint8_t kDefaultX917Keys[16] = {0x3C, 0x8E, 0x51, 0xD7, 0xA2, 0x6B, 0xF4, 0x19,
                                          0x97, 0x25, 0xE0, 0x4A, 0x6D, 0xB3, 0x1F, 0xC8};
constexpr const char* kX917KeysSetting = "TRUSTLINE_X917_KEYS";

RandPool g_pool = {{0}, {0}, 0, 0, 0, {1, 1, 1, 1}, {}, {}, {0, 0}, {0, 0}};
std::atomic<const rng_internal::Seam*> g_seam{nullptr};

std::recursive_mutex& Mutex() {
  static std::recursive_mutex mutex;  // one per process, however many first users race
  return mutex;
}

struct RngGuard {
  RngGuard() { rng_lock(); }
  ~RngGuard() { rng_unlock(); }
  RngGuard(const RngGuard&) = delete;
  RngGuard& operator=(const RngGuard&) = delete;
};

struct Md5Hash {
  using Context = MD5_CTX;
  static constexpr int kSize = 16;
  static void Init(Context* c) { md5_init(c); }
  static void Update(Context* c, const uint8_t* p, int n) { md5_update(c, p, uint32_t(n)); }
  static void Final(Context* c, uint8_t* out) { md5_final(c, out); }
};

struct Sha1Hash {
  using Context = SHA1_CTX;
  static constexpr int kSize = 20;
  static void Init(Context* c) { sha1_init(c); }
  static void Update(Context* c, const uint8_t* p, int n) { sha1_update(c, p, uint32_t(n)); }
  static void Final(Context* c, uint8_t* out) { sha1_final(c, out); }
};

// Copies j ring bytes from position `start`, wrapping at `modulus`.
void Gather(const uint8_t* ring, int modulus, int start, int j, uint8_t* out) {
  for (int k = 0; k < j; ++k) out[k] = ring[(start + k) % modulus];
}

// Moves a ring's position past n stirred bytes and grows its filled count,
// as the shared pool and the fresh pool both do. Returns the old position.
int AdvanceForStirring(int* position, int* filled, int n) {
  const int start = *position;
  const int64_t end = int64_t(start) + n;
  if (end > RANDPOOL_SIZE - 1) {
    *position = int(end % RANDPOOL_SIZE);
    *filled = RANDPOOL_SIZE;
  } else {
    *position = int(end);
    if (*filled < RANDPOOL_SIZE && *filled < *position) *filled = *position;
  }
  return start;
}

// Moves an output position past n bytes of a ring of which m bytes are in
// use. Returns the old position.
int AdvanceForOutput(int* position, int m, int n) {
  const int start = *position;
  int64_t end = int64_t(start) + n;
  if (end > m) end %= m;
  *position = int(end);
  return start;
}

// Stirs n bytes into a ring from position `start`, chunk by chunk of the
// digest's size: h = H(digest, prefix, the chunk's ring bytes, the chunk's
// input bytes) becomes the digest and is folded into those ring bytes.
template <typename H>
void StirRing(uint8_t* ring, uint8_t* digest, int start, const uint8_t* bytes, int n, const uint8_t* prefix,
              int prefixLength) {
  typename H::Context ctx;
  uint8_t h[H::kSize];
  uint8_t taken[H::kSize];
  for (int done = 0; done < n;) {
    const int j = std::min(n - done, H::kSize);
    Gather(ring, RANDPOOL_SIZE, start, j, taken);
    H::Init(&ctx);
    H::Update(&ctx, digest, H::kSize);
    H::Update(&ctx, prefix, prefixLength);
    H::Update(&ctx, taken, j);
    H::Update(&ctx, bytes + done, j);
    H::Final(&ctx, h);
    std::memcpy(digest, h, H::kSize);
    for (int i = 0; i < j; ++i) {
      ring[start] ^= h[i];
      start = (start + 1) % RANDPOOL_SIZE;
    }
    done += j;
  }
  SecureWipe(&ctx, sizeof ctx);
  SecureWipe(h, sizeof h);
  SecureWipe(taken, sizeof taken);
}

// Draws n bytes from the first m bytes of a ring, from position `start`, in
// chunks of eight: h = H(digest bytes 8..15, the chunk's output bytes as they
// stand, the chunk's ring bytes) becomes the digest; the chunk's output is
// h's bytes 8..15 and the ring takes `fold` (h itself when null).
template <typename H>
void DrawFromRing(uint8_t* ring, int m, int start, uint8_t* digest, const uint8_t* fold, uint8_t* out, int n) {
  typename H::Context ctx;
  uint8_t h[H::kSize];
  uint8_t taken[kChunk];
  for (int o = 0; o < n;) {
    const int j = std::min(n - o, kChunk);
    Gather(ring, m, start, j, taken);
    H::Init(&ctx);
    H::Update(&ctx, digest + 8, 8);
    H::Update(&ctx, out + o, j);  // the caller's seed, or what the buffer held
    H::Update(&ctx, taken, j);
    H::Final(&ctx, h);
    std::memcpy(digest, h, H::kSize);
    for (int i = 0; i < j; ++i) {
      if (start >= m) start = 0;
      ring[start] ^= fold ? fold[i] : h[i];
      out[o + i] = h[8 + i];
      ++start;
    }
    o += j;
  }
  SecureWipe(&ctx, sizeof ctx);
  SecureWipe(h, sizeof h);
  SecureWipe(taken, sizeof taken);
}

template <typename H>
void StirShared(const uint8_t* bytes, int n) {
  if (n <= 0) return;
  RandPool& p = g_pool;
  const int start = AdvanceForStirring(&p.position, &p.filled, n);
  StirRing<H>(p.pool, p.digest, start, bytes, n, nullptr, 0);
}

void FailOutput(uint8_t* out, int n) {
  if (n > 0) std::memset(out, 0, size_t(n));
}

// After every request the digest takes in the request count, so that two
// requests never leave the digest where it was.
template <typename H>
void CountRequest(uint8_t* digest, uint32_t counter) {
  uint8_t count[4];
  StoreLE32(count, counter);
  typename H::Context ctx;
  H::Init(&ctx);
  H::Update(&ctx, count, 4);
  H::Update(&ctx, digest, H::kSize);
  H::Final(&ctx, digest);
  SecureWipe(&ctx, sizeof ctx);
}

template <typename H, int kFirstSeed>
int SharedBytes(uint8_t* out, int n, rng_internal::FirstUse flag) {
  RngGuard guard;
  RandPool& p = g_pool;
  if (p.firstUse[flag]) {
    uint8_t seed[kFirstSeed + 4];
    if (!rng_internal::Entropy(seed, sizeof seed)) {
      SecureWipe(seed, sizeof seed);
      FailOutput(out, n);
      return 0;
    }
    StirShared<H>(seed, kFirstSeed);
    StirShared<H>(seed + kFirstSeed, 4);
    SecureWipe(seed, sizeof seed);
    p.firstUse[flag] = 0;
  }

  const int m = p.filled;
  if (n > 0 && m > 0) {
    const int start = AdvanceForOutput(&p.position, m, n);
    DrawFromRing<H>(p.pool, m, start, p.digest, nullptr, out, n);
  }
  CountRequest<H>(p.digest, p.outputCounter);
  ++p.outputCounter;
  return 1;
}

// The two DES keys from the setting, or the built-in pair without it.
bool LoadX917Keys(RandPool& p) {
  uint8_t keys[16];
  std::memcpy(keys, kDefaultX917Keys, sizeof keys);
  bool ok = true;
  if (const char* text = std::getenv(kX917KeysSetting)) {
    ok = std::strlen(text) == 2 * sizeof keys && hexdigits::Decode(text, sizeof keys, keys);
  }
  ok = ok && DES_KeySchedule(&p.x917Key1, keys) == DES_SUCCESS &&
       DES_KeySchedule(&p.x917Key2, keys + 8) == DES_SUCCESS;
  SecureWipe(keys, sizeof keys);
  return ok;
}

// First seed of the DES generator: R and S from the entropy source.
bool SeedX917(RandPool& p) {
  uint8_t seed[16];
  const bool ok = rng_internal::Entropy(seed, sizeof seed) != 0;
  if (ok) {
    p.x917R[0] = LoadLE32(seed);
    p.x917R[1] = LoadLE32(seed + 4);
    p.x917S[0] = LoadLE32(seed + 8);
    p.x917S[1] = LoadLE32(seed + 12);
  }
  SecureWipe(seed, sizeof seed);
  return ok;
}

void StoreBlock(uint8_t* out, const uint32_t block[2], unsigned n) {
  uint8_t bytes[8];
  StoreLE32(bytes, block[0]);
  StoreLE32(bytes + 4, block[1]);
  std::memcpy(out, bytes, n);
  SecureWipe(bytes, sizeof bytes);
}

}  // namespace

void rng_lock() { Mutex().lock(); }
void rng_unlock() { Mutex().unlock(); }

void randpool_add_md5(const uint8_t* bytes, int n) { StirShared<Md5Hash>(bytes, n); }

int randpool_bytes_md5(uint8_t* out, int n) {
  return SharedBytes<Md5Hash, kMd5FirstSeed>(out, n, rng_internal::kFirstMd5);
}

int randpool_bytes_md5_internal(uint8_t* out, int n) {
  if (const rng_internal::Seam* seam = g_seam.load(std::memory_order_acquire); seam && seam->libraryBytes) {
    if (n > 0) seam->libraryBytes(seam->context, out, n);
    return 1;
  }
  return SharedBytes<Md5Hash, kMd5FirstSeed>(out, n, rng_internal::kFirstMd5Internal);
}

int randpool_bytes_sha1(uint8_t* out, int n) {
  return SharedBytes<Sha1Hash, kSha1FirstSeed>(out, n, rng_internal::kFirstSha1);
}

void localpool_add_sha1(LocalPool* record, const uint8_t* bytes, int n) {
  if (n <= 0) return;
  const int start = AdvanceForStirring(&record->position, &record->filled, n);
  // Every chunk hashes the process id and the input's first four bytes too.
  uint8_t prefix[8] = {0};
  StoreLE32(prefix, uint32_t(getpid()));
  std::memcpy(prefix + 4, bytes, size_t(std::min(n, 4)));
  StirRing<Sha1Hash>(record->pool, record->digest, start, bytes, n, prefix, sizeof prefix);
  SecureWipe(prefix, sizeof prefix);
}

int localpool_bytes_sha1(uint8_t* out, int n) {
  uint8_t seed[kSha1FirstSeed + 4];
  if (!rng_internal::Entropy(seed, sizeof seed)) {
    SecureWipe(seed, sizeof seed);
    FailOutput(out, n);
    return 0;
  }
  LocalPool local;
  std::memset(&local, 0, sizeof local);
  localpool_add_sha1(&local, seed, kSha1FirstSeed);
  localpool_add_sha1(&local, seed + kSha1FirstSeed, 4);
  SecureWipe(seed, sizeof seed);

  const int m = local.filled;
  {
    // Only the shared digest is touched, but that under the lock.
    RngGuard guard;
    RandPool& p = g_pool;
    if (n > 0) {
      const int start = AdvanceForOutput(&local.position, m, n);
      DrawFromRing<Sha1Hash>(local.pool, m, start, p.digest, local.digest, out, n);
    }
    CountRequest<Sha1Hash>(p.digest, uint32_t(local.outputCounter));
  }
  // The fresh pool held the state behind this output: it goes with it.
  SecureWipe(&local, sizeof local);
  return 1;
}

int x917_bytes(uint8_t* out, unsigned n) {
  RngGuard guard;
  RandPool& p = g_pool;
  if (p.firstUse[rng_internal::kFirstX917]) {
    if (!LoadX917Keys(p) || !SeedX917(p)) {
      if (n > 0) std::memset(out, 0, n);
      return 0;
    }
    p.firstUse[rng_internal::kFirstX917] = 0;
  }
  uint32_t* r = p.x917R;
  uint32_t* s = p.x917S;
  unsigned offset = 0;
  if (n > 8) {
    for (unsigned block = 0; block < (n - 1) / 8; ++block) {
      uint32_t i[2] = {r[0] ^ s[0], r[1] ^ s[1]};
      DES_EncryptBlock(&p.x917Key1, i);
      uint32_t e[2] = {s[0], s[1]};
      DES_EncryptBlock(&p.x917Key2, e);
      e[0] ^= i[0];
      e[1] ^= i[1];
      StoreBlock(out + offset, e, 8);
      offset += 8;
      r[0] = s[0];
      r[1] = s[1];
      s[0] = i[0];
      s[1] = i[1];
      SecureWipe(i, sizeof i);
      SecureWipe(e, sizeof e);
    }
  }
  if (n > 0) {
    r[0] ^= s[0];
    r[1] ^= s[1];
    DES_EncryptBlock(&p.x917Key1, r);
    DES_EncryptBlock(&p.x917Key2, s);
    s[0] ^= r[0];
    s[1] ^= r[1];
    StoreBlock(out + offset, s, n - offset);
  }
  return 1;
}

int random_bigint(BigInt* out, int bits, int top, int bottom) {
  if (bits < 1 || bits > int(32 * BIGINT_WORDS)) return 0;
  // Fresh entropy into the shared pool on every call.
  uint8_t stir[4];
  if (!rng_internal::Entropy(stir, sizeof stir)) return 0;
  {
    RngGuard guard;
    randpool_add_md5(stir, sizeof stir);
  }
  SecureWipe(stir, sizeof stir);

  const int bytes = (bits + 7) / 8;
  const int b = (bits - 1) % 8;  // the top bit's place in the first byte
  uint8_t buffer[4 * BIGINT_WORDS];
  std::memset(buffer, 0, size_t(bytes));
  if (!randpool_bytes_md5_internal(buffer, bytes)) return 0;
  const unsigned below = (2u << b) - 1;  // the first byte's bits up to the top bit
  if (!top) {
    buffer[0] = uint8_t((buffer[0] | 1u << b) & below);
  } else if (b > 0) {
    buffer[0] = uint8_t((buffer[0] | 3u << (b - 1)) & below);
  } else {
    // The second-highest bit is the top bit of the second byte; a one-bit
    // number has no second byte and is simply 1.
    buffer[0] = 1;
    if (bytes > 1) buffer[1] |= 0x80;
  }
  if (bottom) buffer[bytes - 1] |= 1;
  BigInt_FromBytes(out, buffer, size_t(bytes));
  SecureWipe(buffer, size_t(bytes));
  return 1;
}

namespace rng_internal {

int Entropy(uint8_t* out, size_t n) {
  if (const Seam* seam = g_seam.load(std::memory_order_acquire); seam && seam->entropy) {
    return seam->entropy(seam->context, out, n);
  }
  while (n > 0) {
    const ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    out += got;
    n -= size_t(got);
  }
  return 1;
}

const Seam* CurrentSeam() { return g_seam.load(std::memory_order_acquire); }

void SetSeamForTesting(const Seam* seam) { g_seam.store(seam, std::memory_order_release); }

void ResetForTesting() {
  RngGuard guard;
  SecureWipe(&g_pool, sizeof g_pool);
  for (int& flag : g_pool.firstUse) flag = 1;
}

RandPool SnapshotForTesting() {
  RngGuard guard;
  return g_pool;
}

}  // namespace rng_internal
