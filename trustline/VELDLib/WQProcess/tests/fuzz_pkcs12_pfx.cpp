// Whatever a PFX holds, reading it ends in a code: no crash, no read past
// the input, no hang on a count taken from it. The MAC is verified first, so
// the fuzzer reaches the safes only with files allowed to go without one.
// Below 10,000 inputs a second (about 2,200 on a quiet machine): an input that
// reaches the MAC or the safes derives keys with up to 2,048 iterations (the
// seeds' own counts).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PPKCS12.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keep a hostile iteration count from turning one input into minutes.
  setenv("TRUSTLINE_PBE_MAX_ITERATIONS", "2048", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the password and whether a file without MacData
  // is read, so both paths see every input shape.
  const bool allowNoMac = (data[0] & 1) != 0;
  static const char* const kPasswords[] = {"fixture", ""};
  PPKCS12 pkcs12;
  pkcs12.setPassword(kPasswords[(data[0] >> 1) & 1]);
  pkcs12.setAllowNoMac(allowNoMac);
  const ByteString der(data + 1, int(size - 1));
  if (pkcs12.setPKCS12Data(der) == 0) {
    ByteString key, cert;
    for (int i = 0; i < pkcs12.getKeyAndCertCnt(); ++i) pkcs12.getKeyAndCert(i, key, cert);
    for (int i = 0; i < pkcs12.getCertCnt(); ++i) pkcs12.getCert(i);
    for (int i = 0; i < pkcs12.getCrlCnt(); ++i) pkcs12.getCrl(i);
    ByteString out;
    pkcs12.setIteration(1);
    pkcs12.setMacIteration(1);
    pkcs12.makePKCS12Data(out);
  }
  return 0;
}
