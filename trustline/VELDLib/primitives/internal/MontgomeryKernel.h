// The kernels of the Montgomery exponentiations, by name: the exponentiations
// pick the fastest this processor runs (kBest); the tests also run each
// kernel on its own and compare them.
#pragma once

#include "BigInt.h"

enum class MontgomeryKernel {
  kBest,      // the IFMA digits where they serve, else MULX rows, else portable rows
  kPortable,  // 64-bit rows in portable C++
  kMulx,      // 64-bit rows through MULX, ADCX and ADOX
  kIfma,      // 52-bit digits through AVX-512 IFMA (1024- and 2048-bit moduli)
};

// Whether this processor runs the kernel.
bool MontgomeryKernelAvailable(MontgomeryKernel kernel);

// BigInt_ModExpSecret and BigInt_ModExpMontgomery through the named kernel;
// 0 when the processor lacks it or (for kIfma) the modulus is not of a
// length it serves, or for anything the public functions refuse.
int ModExpSecretWith(MontgomeryKernel kernel, BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m,
                     int exponentBits);
int ModExpMontgomeryWith(MontgomeryKernel kernel, BigInt* out, const BigInt* base, const BigInt* e, const BigInt* m);
