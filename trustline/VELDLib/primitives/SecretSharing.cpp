/*
 * Splits a byte string into shares so that a threshold number of them recover it, and joins shares
 * back into the secret. For each secret byte, a split picks a fresh random polynomial over GF(2^8)
 * whose constant term is that byte. Each share then gets one (x, y) byte pair from that
 * polynomial, with x odd from 1 to 127. A join recovers each byte by Lagrange interpolation at
 * zero. Calls run secret_split → ECSP_SplitSecret → share_split → share_split_byte, and
 * secret_join → ECSP_CombineSecret → share_join → share_combine_byte. The ShareContext carries the
 * counts and the stage, staged and delivered vectors that share_stage_alloc sets up and
 * share_stage_free wipes. The entry functions return 0 on success; the drivers return 1.
 */
#include "SecretSharing.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "DerCodec.h"
#include "ECSP.h"
#include "RandomGenerators.h"
#include "internal/Words.h"

using primitives_internal::Wipe;

namespace {

// Logarithm and antilogarithm tables of GF(2^8) under 0x11D with generator
// 2. The antilogarithms are stored twice over so that a sum of two
// logarithms indexes them without a reduction.
struct FieldTables {
  // exp[i] = 2^i for i in 0..254, repeated at 255..509. A product index log a + log b is at most
  // 508, and a quotient index log a - log b + 255 runs 1..509, so both stay inside the table.
  int exp[510];
  // log[v] for v in 1..255. log[0] is -1, which gf256_mul and gf256_div never read because they
  // return 0 for a zero operand first.
  int log[256];
};

constexpr FieldTables MakeFieldTables() {
  FieldTables t{};
  int v = 1;
  // Doubling multiplies by the generator; a value that reaches bit 8 is reduced. For example 0x80
  // doubles to 0x100, XOR 0x11D gives 0x1D, so exp[8] = 0x1D.
  for (int i = 0; i < 255; ++i) {
    t.exp[i] = v;
    t.exp[i + 255] = v;
    t.log[v] = i;
    v <<= 1;
    if (v & 0x100) v ^= 0x11D;
  }
  t.log[0] = -1;
  return t;
}

constexpr FieldTables kField = MakeFieldTables();

// Only the low eight bits count, so every field function treats an out-of-range int as its residue
// mod 256.
int Reduce(int v) { return v & 0xFF; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The points of a list that exist, whatever its count field says.
int PointCount(const Gf256PointList* list) { return Clamp(list->count, 0, GF256_MAX_POINTS); }

// The coefficients of a polynomial evaluated at x (powers built by
// repeated multiplication), without copying the record.
int EvalCoefficients(const int* coeff, int degree, int x) {
  // The sum is taken with XOR, which is field addition, while power steps through 1, x, x^2 and so
  // on. For example, coefficients {5, 3} at x = 2 give 5 ^ mul(3, 2) = 5 ^ 6 = 3.
  int sum = 0;
  int power = 1;
  for (int j = 0; j <= degree; ++j) {
    sum ^= gf256_mul(coeff[j], power);
    power = gf256_mul(power, x);
  }
  return sum;
}

// Random bytes drawn from the engine's pool a batch at a time, so that a
// split does not take the generators' lock for every byte. The batch is
// wiped when used up and when the source goes.
class RandomBytes {
 public:
  // Wipes the whole batch, including bytes never handed out.
  ~RandomBytes() { Wipe(m_bytes, sizeof m_bytes); }
  // A byte 0..255, or -1 when the entropy source failed.
  int next() {
    // m_position starts at kBatch, so the first call fills a batch. A failed fill leaves it at
    // kBatch, so the next call tries again.
    if (m_position == kBatch) {
      std::memset(m_bytes, 0, sizeof m_bytes);
      if (randpool_bytes_md5_internal(m_bytes, kBatch) != 1) return -1;
      m_position = 0;
    }
    const int b = m_bytes[m_position];
    // Each byte is zeroed as it is handed out, so the batch keeps only unread bytes.
    m_bytes[m_position++] = 0;
    return b;
  }

 private:
  static constexpr int kBatch = 256;
  uint8_t m_bytes[kBatch] = {};
  int m_position = kBatch;
};

// Odd abscissas from 1 to 127: 64 of them. With a working source a free one
// turns up within a few dozen draws even for the last of 64 shares; the
// bound only keeps a broken source from holding a caller forever.
constexpr int kMaxAbscissaDraws = 1 << 16;

int share_x_used(const int* chosen, int count, int x) {
  // Scans the abscissas already given to shares 0..count-1 for the current secret byte.
  for (int i = 0; i < count; ++i) {
    if (chosen[i] == x) return 1;
  }
  return 0;
}

// Appends one point to share i's staging area, delivering every share's
// staged points once this one's area is full.
int share_emit_point(ShareContext* ctx, ShareItem* shares, int i, int x, int y) {
  // Share i's area is stageSize bytes at offset i*stageSize in one buffer; staged[i] counts its
  // bytes.
  uint8_t* stage = ctx->stage.data() + static_cast<size_t>(i) * ctx->stageSize;
  stage[ctx->staged[i]++] = static_cast<uint8_t>(x);
  stage[ctx->staged[i]++] = static_cast<uint8_t>(y);
  // Each point adds two bytes to an even stageSize, so the area fills exactly. The flush then also
  // delivers the partial areas of later shares, which have not yet received this byte's point.
  if (ctx->staged[i] >= ctx->stageSize) return share_stage_flush(ctx, shares);
  return 1;
}

// One secret byte: a fresh polynomial with P(0) = s and uniformly drawn
// higher coefficients, and one point of it for every share.
int share_split_byte(ShareContext* ctx, int s, ShareItem* shares, RandomBytes& random) {
  // coeff needs threshold ≤ shareCount ≤ SHARE_MAX_SHARES entries; chosen holds one abscissa per
  // share.
  int coeff[SHARE_MAX_SHARES] = {};
  int chosen[SHARE_MAX_SHARES] = {};
  const int degree = ctx->threshold - 1;
  int ok = 1;
  coeff[0] = s;
  for (int j = 1; j <= degree && ok; ++j) {
    coeff[j] = random.next();
    // A failed entropy source (-1) stops this byte and, through ok, the whole split.
    if (coeff[j] < 0) ok = 0;
  }
  for (int i = 0; i < ctx->shareCount && ok; ++i) {
    int x = 0;
    int draws = 0;
    do {
      const int b = random.next();
      if (b < 0 || ++draws > kMaxAbscissaDraws) {
        ok = 0;
        break;
      }
      // Masks to an even value 0..126 and sets bit 0, giving an odd 1..127: b = 0x00 gives 1, b =
      // 0xFF gives 127. Zero is never produced, so no pair holds P(0), and share_join's skipping
      // of zero x bytes never drops a real point.
      x = (b & 0x7E) | 1;
    } while (share_x_used(chosen, i, x));
    if (!ok) break;
    chosen[i] = x;
    ok = share_emit_point(ctx, shares, i, x, EvalCoefficients(coeff, degree, x));
  }
  // coeff holds the secret byte and its random coefficients.
  Wipe(coeff, sizeof coeff);
  return ok;
}

// The secret byte the shares' current points give: the interpolating
// polynomial at 0, appended to the output.
int share_combine_byte(ShareContext* ctx, const Gf256PointList* points, ShareItem* out) {
  // A repeated x would put a zero in a Lagrange denominator, so the byte is refused.
  if (!gfpoints_distinct_x(points)) return 0;
  // delivered[0] serves as the count of secret bytes written so far.
  int& produced = ctx->delivered[0];
  // Fails rather than write past out's capacity.
  if (produced >= out->length) return 0;
  out->data[produced++] = static_cast<uint8_t>(gfpoints_eval_at(points, 0));
  return 1;
}

// An empty item may carry a null pointer; a non-empty one must not.
bool ValidItem(const ShareItem& item) { return item.length >= 0 && (item.length == 0 || item.data != nullptr); }

// Share buffers and work areas that held share or secret bytes.
struct WipedBuffer {
  explicit WipedBuffer(size_t n) : bytes(n) {}
  ~WipedBuffer() { Wipe(bytes.data(), bytes.size()); }
  std::vector<uint8_t> bytes;
};

struct WipedPoints {
  ~WipedPoints() { Wipe(&list, sizeof list); }
  Gf256PointList list;
};

// '-' and '.' also start a number, so "-3" and ".5" are read as numbers.
bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Moves to the next character that starts a number; null at the end of the
// text or at a byte of 128 or more.
const char* SkipToNumber(const char* s) {
  for (;; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);
    // Text stops being scanned at its end or at the first byte of 128 or more.
    if (c == 0 || c >= 128) return nullptr;
    if (IsNumberStart(static_cast<char>(c))) return s;
  }
}

// Reads sign, digits and a dropped fraction; the value is kept modulo 256
// as it is read, so that no length of digits overflows.
const char* ReadNumber(const char* s, int* value) {
  bool negative = false;
  if (*s == '-') {
    negative = true;
    ++s;
  }
  int v = 0;
  while (*s >= '0' && *s <= '9') v = (v * 10 + (*s++ - '0')) & 0xFF;
  // A fraction is skipped, so "2.75" reads as 2.
  if (*s == '.') {
    ++s;
    while (*s >= '0' && *s <= '9') ++s;
  }
  *value = gf256_from_int(negative ? -v : v);
  // Points just past the number, ready for the next SkipToNumber.
  return s;
}

}  // namespace

// ---- Field elements ----

int gf256_from_int(int value) { return ((value % 256) + 256) % 256; }
// In characteristic 2, addition and subtraction are both XOR.
int gf256_add(int a, int b) { return Reduce(a ^ b); }
int gf256_sub(int a, int b) { return Reduce(a ^ b); }

// Computes a·b as 2^(log a + log b). For example 2·0x80 = exp[1 + 7] = exp[8] = 0x1D.
int gf256_mul(int a, int b) {
  a = Reduce(a);
  b = Reduce(b);
  if (a == 0 || b == 0) return 0;
  return kField.exp[kField.log[a] + kField.log[b]];
}

// Subtracts logarithms, adding 255 so the index stays positive; a zero divisor yields 0, like a
// zero dividend. For example 0x1D / 2 = exp[8 - 1 + 255] = exp[262] = exp[7] = 0x80.
int gf256_div(int a, int b) {
  a = Reduce(a);
  b = Reduce(b);
  if (a == 0 || b == 0) return 0;
  return kField.exp[kField.log[a] - kField.log[b] + 255];
}

// Returns -1 for a zero argument.
int gf256_log(int a) { return kField.log[Reduce(a)]; }
// Compares as plain integers; the field has no order.
int gf256_min(int a, int b) { return a < b ? a : b; }
int gf256_max(int a, int b) { return a > b ? a : b; }
int gf256_equal(int a, int b) { return a == b ? 1 : 0; }

// ---- Points ----

Gf256Point gfpoint_zero() { return Gf256Point{0, 0}; }
// Wraps both coordinates into 0..255: gfpoint_set(-1, 256) gives (255, 0).
Gf256Point gfpoint_set(int x, int y) { return Gf256Point{gf256_from_int(x), gf256_from_int(y)}; }
int gfpoint_x(Gf256Point p) { return p.x; }
int gfpoint_y(Gf256Point p) { return p.y; }
Gf256Point gfpoint_min(Gf256Point a, Gf256Point b) { return {gf256_min(a.x, b.x), gf256_min(a.y, b.y)}; }
Gf256Point gfpoint_max(Gf256Point a, Gf256Point b) { return {gf256_max(a.x, b.x), gf256_max(a.y, b.y)}; }
Gf256Point gfpoint_add(Gf256Point a, Gf256Point b) { return {gf256_add(a.x, b.x), gf256_add(a.y, b.y)}; }
Gf256Point gfpoint_sub(Gf256Point a, Gf256Point b) { return {gf256_sub(a.x, b.x), gf256_sub(a.y, b.y)}; }
Gf256Point gfpoint_mul(Gf256Point a, Gf256Point b) { return {gf256_mul(a.x, b.x), gf256_mul(a.y, b.y)}; }
Gf256Point gfpoint_div(Gf256Point a, Gf256Point b) { return {gf256_div(a.x, b.x), gf256_div(a.y, b.y)}; }
void gfpoint_add_to(Gf256Point* a, Gf256Point b) { *a = gfpoint_add(*a, b); }
void gfpoint_sub_from(Gf256Point* a, Gf256Point b) { *a = gfpoint_sub(*a, b); }
void gfpoint_mul_by(Gf256Point* a, Gf256Point b) { *a = gfpoint_mul(*a, b); }
Gf256Point gfpoint_scale(Gf256Point p, int s) { return {gf256_mul(p.x, s), gf256_mul(p.y, s)}; }
Gf256Point gfpoint_unscale(Gf256Point p, int s) { return {gf256_div(p.x, s), gf256_div(p.y, s)}; }
int gfpoint_equal(Gf256Point a, Gf256Point b) { return a.x == b.x && a.y == b.y ? 1 : 0; }

// Returns the characters written, or -1 when text is null, snprintf fails, or "(x,y)" with its
// terminator does not fit in size.
int gfpoint_to_text(Gf256Point p, char* text, size_t size) {
  if (text == nullptr) return -1;
  const int n = std::snprintf(text, size, "(%d,%d)", p.x, p.y);
  return n >= 0 && static_cast<size_t>(n) < size ? n : -1;
}

int gfpoint_from_text(const char* text, Gf256Point* p) {
  if (p == nullptr) return 0;
  *p = gfpoint_zero();
  if (text == nullptr) return 0;
  int x = 0;
  int y = 0;
  // Any non-numeric characters separate the two numbers, so "(3,5)", "3 5" and "x=3 y=5" all give
  // (3, 5).
  const char* s = SkipToNumber(text);
  if (s == nullptr) return 0;
  s = SkipToNumber(ReadNumber(s, &x));
  if (s == nullptr) return 0;
  // Anything after the second number is ignored; text with only one number fails.
  ReadNumber(s, &y);
  *p = Gf256Point{x, y};
  return 1;
}

// ---- Polynomials ----

Gf256Poly gfpoly_init(int maxDegree) {
  // Coefficients start at zero; degree equals maxDegree until something normalizes it.
  Gf256Poly p{};
  // Clamped to 0..GF256_MAX_COEFFICIENTS-1, the range coeff can index.
  p.maxDegree = Clamp(maxDegree, 0, GF256_MAX_COEFFICIENTS - 1);
  p.degree = p.maxDegree;
  return p;
}

Gf256Poly gfpoly_copy(Gf256Poly p) { return p; }

void gfpoly_normalize(Gf256Poly* p) {
  p->maxDegree = Clamp(p->maxDegree, 0, GF256_MAX_COEFFICIENTS - 1);
  int d = p->maxDegree;
  while (d > 0 && p->coeff[d] == 0) --d;
  p->degree = d;
}

void gfpoly_set_coeff(Gf256Poly* p, int i, int value) {
  // An index out of range is ignored without notice.
  if (p == nullptr || i < 0 || i > p->maxDegree || i >= GF256_MAX_COEFFICIENTS) return;
  p->coeff[i] = gf256_from_int(value);
  // Renormalizes, so the degree drops when the leading coefficient is set to 0.
  gfpoly_normalize(p);
}

int gfpoly_coeff(Gf256Poly p, int i) {
  return i >= 0 && i <= p.maxDegree && i < GF256_MAX_COEFFICIENTS ? p.coeff[i] : 0;
}

int gfpoly_degree(Gf256Poly p) { return p.degree; }

int gfpoly_eval(Gf256Poly p, int x) {
  return EvalCoefficients(p.coeff, Clamp(p.degree, 0, GF256_MAX_COEFFICIENTS - 1), x);
}

Gf256Poly gfpoly_add(Gf256Poly a, Gf256Poly b) {
  // Starts from a copy of the operand with the higher recorded degree and XORs the other's
  // coefficients into it.
  Gf256Poly r = a.degree >= b.degree ? a : b;
  const Gf256Poly& other = a.degree >= b.degree ? b : a;
  for (int i = 0; i <= Clamp(other.degree, 0, GF256_MAX_COEFFICIENTS - 1); ++i) {
    r.coeff[i] = gf256_add(r.coeff[i], other.coeff[i]);
  }
  gfpoly_normalize(&r);
  return r;
}

// Subtraction is addition in a field of characteristic 2.
Gf256Poly gfpoly_sub(Gf256Poly a, Gf256Poly b) { return gfpoly_add(a, b); }

Gf256Poly gfpoly_mul(Gf256Poly a, Gf256Poly b) {
  const int da = Clamp(a.degree, 0, GF256_MAX_COEFFICIENTS - 1);
  const int db = Clamp(b.degree, 0, GF256_MAX_COEFFICIENTS - 1);
  // da + db can exceed the limit; init then clamps maxDegree, and the i + j bound drops the higher
  // product terms.
  Gf256Poly r = gfpoly_init(da + db);
  for (int i = 0; i <= da; ++i) {
    if (a.coeff[i] == 0) continue;
    for (int j = 0; j <= db && i + j <= r.maxDegree; ++j) {
      r.coeff[i + j] ^= gf256_mul(a.coeff[i], b.coeff[j]);
    }
  }
  gfpoly_normalize(&r);
  return r;
}

Gf256Poly gfpoly_div(Gf256Poly a, Gf256Poly b) {
  gfpoly_normalize(&a);
  gfpoly_normalize(&b);
  const int db = b.degree;
  const int lead = b.coeff[db];
  // Returns the zero polynomial for a zero divisor, whose lead after normalizing is 0, or for a
  // dividend of lower degree.
  if (lead == 0 || a.degree < db) return gfpoly_init(0);
  Gf256Poly q = gfpoly_init(a.degree - db);
  Gf256Poly rest = a;
  // Long division from the top term down: each step cancels rest's coefficient i by subtracting
  // factor·x^(i-db)·b. Only the quotient is kept.
  for (int i = a.degree; i >= db; --i) {
    const int factor = gf256_div(rest.coeff[i], lead);
    if (factor == 0) continue;
    q.coeff[i - db] = factor;
    for (int j = 0; j <= db; ++j) rest.coeff[i - db + j] ^= gf256_mul(factor, b.coeff[j]);
  }
  gfpoly_normalize(&q);
  return q;
}

// Remainder as a - (a / b)·b.
Gf256Poly gfpoly_mod(Gf256Poly a, Gf256Poly b) { return gfpoly_sub(a, gfpoly_mul(gfpoly_div(a, b), b)); }

// ---- Point lists ----

void gfpoints_init(Gf256PointList* list) { list->count = 0; }

int gfpoints_append(Gf256PointList* list, Gf256Point p) {
  // Returns 0 when the list is full or its count is negative.
  if (list->count < 0 || list->count >= GF256_MAX_POINTS) return 0;
  list->points[list->count++] = p;
  return 1;
}

int gfpoints_distinct_x(const Gf256PointList* list) {
  // Duplicates are judged on the low eight bits of x.
  bool seen[256] = {};
  for (int i = 0; i < PointCount(list); ++i) {
    const int x = Reduce(list->points[i].x);
    if (seen[x]) return 0;
    seen[x] = true;
  }
  return 1;
}

Gf256Poly gfpoints_basis(const Gf256PointList* list, int i) {
  if (i < 0 || i >= PointCount(list)) return gfpoly_init(0);
  const Gf256Point pi = list->points[i];
  Gf256Poly r = gfpoly_init(0);
  // Starts from y_i, then multiplies by (x + x_j)/(x_i + x_j) for each j ≠ i; since -x_j = x_j
  // here, the factor's coefficients are 1/d and x_j/d. The result is y_i at x_i and 0 at every
  // other x_j.
  gfpoly_set_coeff(&r, 0, pi.y);
  for (int j = 0; j < PointCount(list); ++j) {
    if (j == i) continue;
    const int xj = list->points[j].x;
    const int denominator = gf256_sub(pi.x, xj);
    Gf256Poly linear = gfpoly_init(1);
    gfpoly_set_coeff(&linear, 1, gf256_div(1, denominator));
    gfpoly_set_coeff(&linear, 0, gf256_div(xj, denominator));
    r = gfpoly_mul(r, linear);
  }
  return r;
}

Gf256Poly gfpoints_interpolate(const Gf256PointList* list) {
  Gf256Poly r = gfpoly_init(0);
  // With distinct x values, the sum of the scaled basis polynomials is the interpolating
  // polynomial of degree below the point count.
  for (int i = 0; i < PointCount(list); ++i) r = gfpoly_add(r, gfpoints_basis(list, i));
  return r;
}

int gfpoints_term_at(const Gf256PointList* list, int i, int x) {
  if (i < 0 || i >= PointCount(list)) return 0;
  const Gf256Point pi = list->points[i];
  int term = Reduce(pi.y);
  // Once a term is 0, no further factor can change it, so the loop stops early.
  for (int j = 0; j < PointCount(list) && term != 0; ++j) {
    if (j == i) continue;
    const int xj = list->points[j].x;
    term = gf256_mul(term, gf256_div(gf256_sub(x, xj), gf256_sub(pi.x, xj)));
  }
  return term;
}

int gfpoints_eval_at(const Gf256PointList* list, int x) {
  int sum = 0;
  // For example, points (1,5) and (3,5) at 0 give terms 5·3/2 and 5·1/2, which sum to 5·(3^1)/2 =
  // 5.
  for (int i = 0; i < PointCount(list); ++i) sum ^= gfpoints_term_at(list, i, x);
  return sum;
}

// ---- Drivers ----

int share_context_init(ShareContext* ctx, int n, int k, int stageSize) {
  // Accepts n up to SHARE_MAX_JOIN; share_split applies SHARE_MAX_SHARES. An even stageSize of at
  // least 2 holds whole pairs.
  if (ctx == nullptr || n < 1 || n > SHARE_MAX_JOIN || k < 1 || k > n || stageSize < 2 || stageSize % 2 != 0) {
    return 0;
  }
  // Wipes and drops any stage left from earlier use of the context.
  share_stage_free(ctx);
  ctx->shareCount = n;
  ctx->threshold = k;
  ctx->stageSize = stageSize;
  return 1;
}

int share_stage_alloc(ShareContext* ctx) {
  try {
    // All three vectors start at zero; on allocation failure everything is freed and 0 returned.
    ctx->stage.assign(static_cast<size_t>(ctx->shareCount) * ctx->stageSize, 0);
    ctx->staged.assign(ctx->shareCount, 0);
    ctx->delivered.assign(ctx->shareCount, 0);
  } catch (const std::bad_alloc&) {
    share_stage_free(ctx);
    return 0;
  }
  return 1;
}

int share_stage_flush(ShareContext* ctx, ShareItem* shares) {
  for (int i = 0; i < ctx->shareCount; ++i) {
    const int staged = ctx->staged[i];
    if (staged == 0) continue;
    // Summed in long long so it cannot overflow. Fails when the share lacks room; a share's length
    // is its capacity during a split.
    if (static_cast<long long>(ctx->delivered[i]) + staged > shares[i].length) return 0;
    std::memcpy(shares[i].data + ctx->delivered[i], ctx->stage.data() + static_cast<size_t>(i) * ctx->stageSize,
                static_cast<size_t>(staged));
    ctx->delivered[i] += staged;
    ctx->staged[i] = 0;
  }
  return 1;
}

void share_stage_free(ShareContext* ctx) {
  // clear does not zero bytes, so the stage is wiped first; shrink_to_fit releases its storage.
  Wipe(ctx->stage.data(), ctx->stage.size());
  ctx->stage.clear();
  ctx->stage.shrink_to_fit();
  ctx->staged.clear();
  ctx->delivered.clear();
}

int share_split(ShareContext* ctx, const ShareItem* secret, ShareItem* shares) {
  if (ctx == nullptr || secret == nullptr || shares == nullptr || !ValidItem(*secret)) return 0;
  if (ctx->shareCount < 1 || ctx->shareCount > SHARE_MAX_SHARES || ctx->threshold < 1 ||
      ctx->threshold > ctx->shareCount || ctx->stageSize < 2 || ctx->stageSize % 2 != 0) {
    return 0;
  }
  for (int i = 0; i < ctx->shareCount; ++i) {
    if (!ValidItem(shares[i])) return 0;
  }
  // From here on, every path goes through share_stage_free.
  if (!share_stage_alloc(ctx)) return 0;
  int ok = 1;
  {
    // The scope ends the generator, wiping its unread bytes, before the final flush.
    RandomBytes random;
    for (int j = 0; j < secret->length && ok; ++j) ok = share_split_byte(ctx, secret->data[j], shares, random);
  }
  // Delivers the areas that never filled.
  if (ok) ok = share_stage_flush(ctx, shares);
  if (ok) {
    // On success each share's length becomes the bytes written, two per secret byte; a failed
    // split leaves the lengths as given.
    for (int i = 0; i < ctx->shareCount; ++i) shares[i].length = ctx->delivered[i];
  }
  share_stage_free(ctx);
  return ok;
}

int share_join(ShareContext* ctx, const ShareItem* shares, ShareItem* out) {
  if (ctx == nullptr || shares == nullptr || out == nullptr || !ValidItem(*out)) return 0;
  const int count = ctx->shareCount;
  // Every share given is used, so the threshold must equal the count.
  if (count < 1 || count > SHARE_MAX_JOIN || ctx->threshold != count) return 0;
  for (int i = 0; i < count; ++i) {
    // An odd-length share is refused, so every pair is complete.
    if (!ValidItem(shares[i]) || shares[i].length % 2 != 0) return 0;
  }
  int ok = 0;
  try {
    ctx->delivered.assign(1, 0);
    std::vector<int> position(count, 0);
    // The points of one byte: any `count` of them give that secret byte.
    WipedPoints points;
    // Each pass takes one point from each share for the next secret byte. For example, two 4-byte
    // shares give two combined bytes; the third pass finds share 0 exhausted and sets out->length
    // = 2.
    for (bool more = true; more;) {
      gfpoints_init(&points.list);
      for (int i = 0; i < count && more; ++i) {
        const uint8_t* share = shares[i].data;
        int& at = position[i];
        // Shares have even lengths, so a pair that starts inside one ends
        // inside it too; a share that runs out, filler pairs or not, ends
        // the secret.
        while (at < shares[i].length && share[at] == 0) at += 2;
        if (at >= shares[i].length) {
          more = false;
          break;
        }
        // at + 1 is in range because the share length is even.
        gfpoints_append(&points.list, Gf256Point{share[at], share[at + 1]});
        at += 2;
      }
      if (!more) {
        // Success comes when any share runs out; the bytes produced so far are the secret.
        out->length = ctx->delivered[0];
        ok = 1;
      } else if (!share_combine_byte(ctx, &points.list, out)) {
        more = false;
      }
    }
  } catch (const std::bad_alloc&) {
    ok = 0;
  }
  // Cleared on every path, including a bad_alloc.
  ctx->delivered.clear();
  return ok;
}

int ECSP_SplitSecret(const ShareItem* secret, ShareItem* shares, int n, int k) {
  ShareContext ctx;
  // Each call builds a fresh context with SHARE_STAGE_SIZE.
  if (!share_context_init(&ctx, n, k, SHARE_STAGE_SIZE)) return 0;
  return share_split(&ctx, secret, shares);
}

int ECSP_CombineSecret(const ShareItem* shares, int count, ShareItem* out) {
  ShareContext ctx;
  // Threshold and count are made equal, as share_join requires.
  if (!share_context_init(&ctx, count, count, SHARE_STAGE_SIZE)) return 0;
  return share_join(&ctx, shares, out);
}

// ---- Entry functions ----

int secret_split(uint8_t* out, int* totalLength, int* shareLength, void* /*reserved*/, const uint8_t* secret,
                 int secretLength, int n, int k) {
  // Returns 1 on any failure and 0 on success.
  if (out == nullptr || totalLength == nullptr || shareLength == nullptr) return 1;
  if (secretLength < 0 || (secretLength > 0 && secret == nullptr)) return 1;
  if (n < 1 || n > SHARE_MAX_SHARES || k < 1 || k > n) return 1;
  // Ensures n·2·secretLength fits in an int, since totalLength is n times the share length.
  if (secretLength > INT_MAX / (2 * n)) return 1;
  // Each secret byte becomes one two-byte pair in each share.
  const int capacity = 2 * secretLength;
  try {
    std::vector<WipedBuffer> buffers;
    // Reserving means emplace_back never reallocates, so the data pointers stored in items stay
    // valid.
    buffers.reserve(n);
    std::vector<ShareItem> items(n);
    for (int i = 0; i < n; ++i) {
      // The extra byte keeps each buffer non-empty, and its data pointer non-null, for an empty
      // secret.
      buffers.emplace_back(static_cast<size_t>(capacity) + 1);
      items[i] = ShareItem{buffers.back().bytes.data(), capacity};
    }
    const ShareItem whole{const_cast<uint8_t*>(secret), secretLength};
    if (ECSP_SplitSecret(&whole, items.data(), n, k) != 1) return 1;
    const int length = items[0].length;
    for (int i = 0; i < n; ++i) {
      if (items[i].length != length) return 1;
      // Shares are laid end to end at i·length, so out must hold n·2·secretLength bytes.
      std::memcpy(out + static_cast<size_t>(i) * length, items[i].data, static_cast<size_t>(length));
    }
    *shareLength = length;
    *totalLength = n * length;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int secret_join(uint8_t* out, int* secretLength, void* /*reserved*/, const uint8_t* shares, int totalLength,
                int count) {
  if (out == nullptr || secretLength == nullptr || count < 1 || count > SHARE_MAX_JOIN || totalLength < 0) return 1;
  if (totalLength > 0 && shares == nullptr) return 1;
  if (totalLength % count != 0) return 1;
  // The input is split into count equal-length shares.
  const int length = totalLength / count;
  if (length % 2 != 0) return 1;
  try {
    std::vector<ShareItem> items(count);
    for (int i = 0; i < count; ++i) {
      items[i] = ShareItem{const_cast<uint8_t*>(shares) + static_cast<size_t>(i) * length, length};
    }
    // A join yields length/2 bytes, so result's capacity of one share's length is enough; out must
    // hold that many bytes.
    WipedBuffer secret(static_cast<size_t>(totalLength) + 1);
    ShareItem result{secret.bytes.data(), length};
    if (ECSP_CombineSecret(items.data(), count, &result) != 1) return 1;
    std::memcpy(out, result.data, static_cast<size_t>(result.length));
    *secretLength = result.length;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// Returns 0 for null shares or a negative count, -1 for an invalid share or encoding failure, and
// otherwise the SEQUENCE's total size; with a null out only that size is returned.
int share_list_encode(const ShareItem* shares, int count, uint8_t* out) {
  if (shares == nullptr || count < 0) return 0;
  long long sum = 0;
  for (int i = 0; i < count; ++i) {
    if (!ValidItem(shares[i])) return -1;
    const int size = der_object_size(0, shares[i].length, DER_OCTET_STRING);
    if (size == 0) return -1;
    sum += size;
    // The running sum is kept in long long and capped at INT_MAX so it can be passed as an int.
    if (sum > INT_MAX) return -1;
  }
  const int total = der_object_size(1, static_cast<int>(sum), DER_SEQUENCE);
  if (total == 0 || out == nullptr) return total == 0 ? -1 : total;
  uint8_t* cursor = out;
  // The SEQUENCE header goes first, and each OCTET STRING follows right after it.
  der_put_header(&cursor, 1, static_cast<int>(sum), DER_SEQUENCE, 0);
  // Each share goes into an OCTET STRING of the engine's codec, written
  // straight at its place in the output that the size above measured.
  for (int i = 0; i < count; ++i) {
    DerString* octets = der_octet_string_new();
    if (octets == nullptr) return -1;
    if (der_string_set(octets, shares[i].data, shares[i].length) != 1) {
      der_string_free(octets);
      return -1;
    }
    const int written = ECSP_EncodeOctetString(octets, &cursor);
    der_string_free(octets);
    // Checks each written size against the measured one, so the bytes written match the total
    // returned.
    if (written != der_object_size(0, shares[i].length, DER_OCTET_STRING)) return -1;
    cursor += written;
  }
  return total;
}
