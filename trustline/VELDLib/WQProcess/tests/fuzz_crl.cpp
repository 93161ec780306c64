// Feeds arbitrary bytes to the CRL processing as a CRL from outside: the
// parse (also in the strict profile) and, after it, every reader and every
// entry must never crash, and every entry's serial is reported revoked at
// its own position or an earlier one with the same serial.
// Below 10,000 inputs a second (about 2,800 on a quiet machine): each input is
// parsed twice (two profiles) and every entry is looked up by its serial.
#include "PCertListProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const ByteString input(data, static_cast<int>(size));
  for (bool strict : {false, true}) {
    PCertListProcess crl;
    crl.setMandatory(strict);
    if (crl.parseCertList(input, nullptr, nullptr) != 0) continue;
    ByteString a, b, c;
    bool f1, f2, f3, f4;
    int n = 0;
    int64_t t = 0, u = 0;
    crl.getAuthorityKeyIdentifier(a, b, c);
    crl.getIssuerAltName(a);
    crl.getCRLNumber(a);
    crl.getDeltaCRLIndicator(a);
    crl.getIssuingDistributionPoint(a);
    crl.getIssuingDistributionPoint(a, f1, f2, b, f3, f4);
    crl.getFreshestCRL(a);
    crl.getCRLScope(a);
    crl.getStatusReferral(a);
    crl.getCRLStreamIdentifier(a);
    crl.getOrderedList(n);
    crl.getDeltaInformation(a, t);
    crl.getBaseUpdate(t);
    crl.getSignature(a, &b);
    crl.getIssuerDN(a);
    const int count = crl.getRevokedCertCnt();
    for (int i = -1; i <= count && i < 64; ++i) {
      int reason = 0;
      ByteString serial;
      const int code = crl.getRevokedCertificate(i, serial, t, reason, b, u, c);
      if ((i < 0 || i >= count) != (code == 1)) abort();
      if (i >= 0 && i < count && code != 4 && code != 3) {
        bool revoked = false;
        int at = -1;
        crl.isRevoked(serial, revoked, &at);
        if (!revoked || at > i) abort();
      }
    }
  }
  return 0;
}
