// Encoded points from untrusted bytes through both point decoders, on each
// of the three curves. The bytes are the octet string (held as a number,
// as ECDSA and ECDH keep it). A point that is accepted must be reduced and
// on its curve, encode and decode back to itself, and double the same way
// by addition and by the scalar multiplication; anything else is refused
// without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ECCurve.h"
#include "ECPoint.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

struct Curves {
  ECCurve list[3];
  Curves() {
    ECCurve_InitSect163k1(&list[0]);
    ECCurve_InitC2pnb163v1(&list[1]);
    ECCurve_InitSecp160r1(&list[2]);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Curves curves;
  BigInt encoded;
  if (!BigInt_FromBytes(&encoded, data, size)) return 0;
  for (const ECCurve& curve : curves.list) {
    const bool binary = curve.decodePoint == EC2m_DecodePoint;
    ECPoint P;
    if (!curve.decodePoint(&curve, &P, &encoded)) continue;
    Check(BigInt_BitLength(&P.x) <= curve.fieldBits && BigInt_BitLength(&P.y) <= curve.fieldBits);
    if (!binary)
      Check(BigInt_CompareMagnitude(&P.x, &curve.modulus) < 0 && BigInt_CompareMagnitude(&P.y, &curve.modulus) < 0);
    Check(binary ? EC2m_IsOnCurve(&curve, &P) : ECp_IsOnCurve(&curve, &P));
    BigInt again;
    Check(curve.encodePoint(&curve, &again, &P) == 1);
    ECPoint Q;
    Check(curve.decodePoint(&curve, &Q, &again) == 1 && EC_PointEqual(&P, &Q));
    ECPoint sum, product;
    BigInt two;
    BigInt_SetWord(&two, 2);
    curve.add(&curve, &sum, &P, &P);
    curve.scalarMul(&curve, &product, &two, &P);
    Check(EC_PointEqual(&sum, &product));
  }
  return 0;
}
