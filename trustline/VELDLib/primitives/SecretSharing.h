// Threshold secret sharing after Shamir over GF(2^8) (reduction polynomial
// 0x11D, generator 2), byte by byte: a secret of L bytes becomes n shares of
// 2L bytes, any k of which give it back. Fewer than k shares tell nothing
// about the secret: every coefficient above the constant one is drawn
// uniformly from all 256 field elements.
//
// Share format: the pairs (x_j, y_j) for every secret byte j in order. x_j is
// an odd abscissa from 1 to 127, fresh for every byte and every share and
// different from the other shares' abscissas for the same byte; y_j =
// P_j(x_j) with P_j of degree below k and P_j(0) the secret byte. A pair
// whose x is 0 is a filler that readers skip.
//
// Limits, refused with a failure: n from 1 to 64 (there are 64 odd
// abscissas), k from 1 to n, at most 1000 shares to a join, shares of even
// length only. There is no integrity check: joining fewer shares than the
// threshold gives a wrong secret without an error.
//
// Random bytes come from randpool_bytes_md5_internal; a failing entropy
// source makes a split fail rather than spin or reuse bytes.
//
// Shamir's (k, n) scheme over GF(2^8) (0x11D), byte by byte: `secret_split`
// and `secret_join` over flat buffers, the DER share list, the point text
// "(x,y)" and a toolkit of field elements, points, polynomials and Lagrange
// interpolation. A share is the pairs (x, y) of every secret byte, with an
// odd abscissa from 1 to 127 that no other share uses for that byte; a pair
// with x 0 is a filler that readers skip. The coefficients above the secret
// byte are uniform over all 256 field elements, so fewer than k shares say
// nothing about it. n above 64, k outside 1 to n, a join of no or more than
// 1000 shares, shares of odd length and a failing entropy source are
// refused; the join reads within each share and has no integrity check (too
// few shares give a wrong secret). Nothing in the library calls it yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum : int {
  SHARE_MAX_SHARES = 64,    // odd abscissas from 1 to 127
  SHARE_MAX_JOIN = 1000,    // shares one join reads
  SHARE_STAGE_SIZE = 4096,  // bytes staged per share before delivery
  GF256_MAX_COEFFICIENTS = 1000,
  GF256_MAX_POINTS = 1000,
  GFPOINT_TEXT_SIZE = 32,  // "(%d,%d)" of any two ints, with its zero
};

// ---- Records ----

struct Gf256Point {
  int x;
  int y;
};

// `degree` is the maximum degree after gfpoly_init and, once a coefficient
// is set, the index of the highest non-zero coefficient (0 for the zero
// polynomial). Coefficient i belongs to x^i.
struct Gf256Poly {
  int degree;
  int maxDegree;
  int coeff[GF256_MAX_COEFFICIENTS];
};

struct Gf256PointList {
  Gf256Point points[GF256_MAX_POINTS];
  int count;
};

// A byte buffer: for an input its bytes and length; for an output its room
// on entry and the bytes produced on return.
struct ShareItem {
  uint8_t* data;
  int length;
};

// The state of one split or join. A split stages the points of each share
// and delivers them to the caller's buffers in bulk; `delivered` counts the
// bytes already written to each share (for a join, the secret bytes
// written so far, in delivered[0]).
struct ShareContext {
  int shareCount = 0;
  int threshold = 0;
  int stageSize = 0;
  std::vector<uint8_t> stage;  // shareCount x stageSize bytes, wiped when freed
  std::vector<int> staged;     // bytes waiting per share
  std::vector<int> delivered;  // bytes delivered per share
};

// ---- Entry functions ----

// Splits `secret` (L bytes) into n shares written one after another to
// `out`, which holds n x 2L bytes; sets the total and the share length.
// `reserved` is not read. 0 success, 1 failure.
int secret_split(uint8_t* out, int* totalLength, int* shareLength, void* reserved, const uint8_t* secret,
                 int secretLength, int n, int k);
// Joins `count` shares of equal length laid one after another in `shares`
// (total bytes in all); `out` must hold total / count / 2 bytes. `reserved`
// is not read. 0 success (out and its length set), 1 failure.
int secret_join(uint8_t* out, int* secretLength, void* reserved, const uint8_t* shares, int totalLength, int count);

// The DER SEQUENCE OF OCTET STRING of the shares: its length, and with an
// output also the bytes. 0 for a missing array or a negative count, -1 when
// the work buffer cannot be had or the list cannot be encoded.
int share_list_encode(const ShareItem* shares, int count, uint8_t* out);

// ---- Drivers ----

// 1 ok, 0 bad arguments or no memory. The context is empty again after
// share_stage_free (which the drivers call themselves).
int share_context_init(ShareContext* ctx, int n, int k, int stageSize);
// Splits into ctx->shareCount buffers; 1 ok, 0 failure.
int share_split(ShareContext* ctx, const ShareItem* secret, ShareItem* shares);
// Joins ctx->shareCount shares with ctx->threshold equal to that count; a
// share that ends, or ends within filler pairs, ends the secret. 1 ok, 0
// failure (duplicate abscissas, an odd share length, no room).
int share_join(ShareContext* ctx, const ShareItem* shares, ShareItem* out);
int share_stage_alloc(ShareContext* ctx);
int share_stage_flush(ShareContext* ctx, ShareItem* shares);
void share_stage_free(ShareContext* ctx);

// The engine interface's entries. Unlike every other ECSP function they
// return 1 on success and 0 on failure.
int ECSP_SplitSecret(const ShareItem* secret, ShareItem* shares, int n, int k);
int ECSP_CombineSecret(const ShareItem* shares, int count, ShareItem* out);

// ---- Field elements ----

// Any int to 0..255 (the value modulo 256, taken non-negative).
int gf256_from_int(int value);
int gf256_add(int a, int b);
int gf256_sub(int a, int b);
int gf256_mul(int a, int b);
// 0 for a dividend of 0, and also for a divisor of 0, which has no quotient.
int gf256_div(int a, int b);
// The discrete logarithm to base 2; -1 for 0.
int gf256_log(int a);
int gf256_min(int a, int b);
int gf256_max(int a, int b);
int gf256_equal(int a, int b);

// ---- Points ----

Gf256Point gfpoint_zero();
// Both coordinates through gf256_from_int.
Gf256Point gfpoint_set(int x, int y);
int gfpoint_x(Gf256Point p);
int gfpoint_y(Gf256Point p);
Gf256Point gfpoint_min(Gf256Point a, Gf256Point b);
Gf256Point gfpoint_max(Gf256Point a, Gf256Point b);
Gf256Point gfpoint_add(Gf256Point a, Gf256Point b);
Gf256Point gfpoint_sub(Gf256Point a, Gf256Point b);
Gf256Point gfpoint_mul(Gf256Point a, Gf256Point b);
Gf256Point gfpoint_div(Gf256Point a, Gf256Point b);
void gfpoint_add_to(Gf256Point* a, Gf256Point b);
void gfpoint_sub_from(Gf256Point* a, Gf256Point b);
void gfpoint_mul_by(Gf256Point* a, Gf256Point b);
Gf256Point gfpoint_scale(Gf256Point p, int s);
Gf256Point gfpoint_unscale(Gf256Point p, int s);
int gfpoint_equal(Gf256Point a, Gf256Point b);
// "(x,y)" in decimal into text (room `size`, GFPOINT_TEXT_SIZE is always
// enough); the characters written, or -1 when they do not fit.
int gfpoint_to_text(Gf256Point p, char* text, size_t size);
// Reads "(x,y)", "x,y" or "xxy" from zero-terminated text: anything before
// a number is skipped, a byte of 128 or more ends the scan, and each number
// (sign, digits, a fraction that is dropped) goes through gf256_from_int.
// 1 with *p set when both numbers were found, else 0 and *p the zero point.
int gfpoint_from_text(const char* text, Gf256Point* p);

// ---- Polynomials ----

// The zero polynomial with room up to maxDegree (clamped to 0..999).
Gf256Poly gfpoly_init(int maxDegree);
Gf256Poly gfpoly_copy(Gf256Poly p);
// Ignored outside 0..maxDegree; renormalises the degree.
void gfpoly_set_coeff(Gf256Poly* p, int i, int value);
// 0 outside 0..maxDegree.
int gfpoly_coeff(Gf256Poly p, int i);
int gfpoly_degree(Gf256Poly p);
int gfpoly_eval(Gf256Poly p, int x);
Gf256Poly gfpoly_add(Gf256Poly a, Gf256Poly b);
Gf256Poly gfpoly_sub(Gf256Poly a, Gf256Poly b);
// Terms above degree 999 do not fit the record and are dropped.
Gf256Poly gfpoly_mul(Gf256Poly a, Gf256Poly b);
// The quotient of long division; the zero polynomial for a zero divisor.
Gf256Poly gfpoly_div(Gf256Poly a, Gf256Poly b);
// A - (A / B) x B.
Gf256Poly gfpoly_mod(Gf256Poly a, Gf256Poly b);
void gfpoly_normalize(Gf256Poly* p);

// ---- Point lists ----

// Lists are large (8 KB): they are passed by address.
void gfpoints_init(Gf256PointList* list);
// 1 ok, 0 when the list is full.
int gfpoints_append(Gf256PointList* list, Gf256Point p);
// 1 when no two points share an abscissa.
int gfpoints_distinct_x(const Gf256PointList* list);
// y_i times the product over j != i of (x - x_j) / (x_i - x_j); the zero
// polynomial for an index outside the list.
Gf256Poly gfpoints_basis(const Gf256PointList* list, int i);
// The polynomial through the points (their abscissas distinct).
Gf256Poly gfpoints_interpolate(const Gf256PointList* list);
// The basis polynomial of point i evaluated at x, computed directly.
int gfpoints_term_at(const Gf256PointList* list, int i, int x);
// The interpolating polynomial evaluated at x, computed directly.
int gfpoints_eval_at(const Gf256PointList* list, int x);
