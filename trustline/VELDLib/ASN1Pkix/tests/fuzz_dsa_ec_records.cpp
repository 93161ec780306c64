// Feeds arbitrary bytes to the ten DSA, KCDSA and elliptic-curve key,
// parameter and signature decoders (and through them to the records they
// hold), reads every member, and checks that what a record that decoded
// writes decodes again and comes out the same a second time. Keys and
// signatures come from certificates, files and signed data, so every
// malformed input must end in a code, never a crash.
// Below 10,000 inputs a second (about 1,600 on a quiet machine): each input is
// decoded by ten records, each written and read a second time.
#include "RCurve.h"
#include "RDSAPrivateKey.h"
#include "RDSAPublicKey.h"
#include "RECDSA_Sig_Value.h"
#include "RECParameters.h"
#include "RECPrivateKey.h"
#include "RFieldID.h"
#include "RKCDSAParameters.h"
#include "RKCDSASignatureValue.h"
#include "RecpkParameters.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzzrec::stable;

void readCurve(RCurve& curve) {
  curve.getFieldElement_a();
  curve.getFieldElement_b();
  curve.getSeed();
}

void readFieldID(RFieldID& field) {
  field.getFieldType();
  field.getParameters();
}

void readECParameters(RECParameters& p) {
  p.getVersion();
  readFieldID(p.getFieldID());
  readCurve(p.getCurve());
  p.getBase();
  p.getOrder();
  p.getCofactor();
  p.getBaseInt();
  p.getOrderInt();
  p.getCofactorInt();
}

void readEcpk(RecpkParameters& p) {
  p.getNamedCurve();
  readECParameters(p.getECParameters());
}

template <class R, class Read>
void check(const ByteString& der, Read&& read) {
  R record(der);
  const bool decoded = record.getError() == 0;
  read(record);
  stable(record, decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const ByteString der(data, static_cast<int>(size));
  check<RDSAPrivateKey>(der, [&der](RDSAPrivateKey& k) {
    k.getParam_p();
    k.getKey_x();
    k.getKey_y();
    k.getParam();
    k.getKey();
    RDSAPrivateKey other;
    other.setParam(der);
    other.setKey(der, der);
  });
  check<RDSAPublicKey>(der, [&der](RDSAPublicKey& k) {
    k.getParam_g();
    k.getKey_y();
    k.getParam();
    k.getKey();
    RDSAPublicKey other;
    other.setParam(der);
    other.setKey(der);
  });
  check<RKCDSAParameters>(der, [](RKCDSAParameters& p) {
    p.getOddPrime();
    p.getParam_j();
    p.getParam_count();
    p.getSeed();
    p.getJInt();
    p.getCountInt();
  });
  check<RKCDSASignatureValue>(der, [](RKCDSASignatureValue& s) {
    s.getR();
    s.getS();
    s.getSInt();
  });
  check<RECPrivateKey>(der, [](RECPrivateKey& k) {
    k.getVersion();
    k.getPrivateKey();
    k.getPublicKey();
    readEcpk(k.getParameters());
  });
  check<RecpkParameters>(der, [](RecpkParameters& p) { readEcpk(p); });
  check<RECParameters>(der, [](RECParameters& p) { readECParameters(p); });
  check<RCurve>(der, [](RCurve& c) { readCurve(c); });
  check<RFieldID>(der, [](RFieldID& f) { readFieldID(f); });
  check<RECDSA_Sig_Value>(der, [](RECDSA_Sig_Value& s) {
    s.getParam_r();
    s.getParam_s();
    s.getRInt();
    s.getSInt();
  });
  return 0;
}
