// The algorithm descriptors behind the ECSP setup functions: one table row
// per internal identifier and use, naming the setup that writes the
// identifier's sizes and binds its functions into a record.
//
// A family joins the engine by adding its rows to the table in
// ECSPDescriptors.cpp and its setup and adapters in a file of its own; the
// setup dispatchers and the ECSP steps need no change. A setup returns 0, or
// ECSP_FAIL after ECSP_SetError with 105 (identifier) or 104 (mode), and
// writes only the fields of its family. The dispatchers set `kind` first:
// 0 for ciphers (a public-key cipher's setup sets 1 itself), 1 for
// key pairs and signatures; the signature dispatcher runs the digest setup
// of the identifier before the family's.
#pragma once

#include "ECSP.h"

enum : unsigned {
  ECSP_USE_CIPHER = 1u << 0,     // ECSP_SetupCipher
  ECSP_USE_KEY_PAIR = 1u << 1,   // ECSP_SetupKeyPair
  ECSP_USE_DIGEST = 1u << 2,     // ECSP_SetupDigest: the hash of the identifier
  ECSP_USE_SIGNATURE = 1u << 3,  // ECSP_SetupSignature
  ECSP_USE_MAC = 1u << 4,        // ECSP_SetupMAC
  ECSP_USE_RANDOM = 1u << 5,     // ECSP_SetupRandom
};

// `mode` is the cipher mode for ECSP_USE_CIPHER rows and 0 for the others.
using ECSP_DescriptorSetup = int (*)(ECSP_CTX* ctx, int algorithm, int mode);

struct ECSP_Descriptor {
  int algorithm;
  unsigned uses;  // ECSP_USE_ flags
  ECSP_DescriptorSetup setup;
};

// The first row of the table that offers `use` for the identifier, or null.
const ECSP_Descriptor* ECSP_FindDescriptor(int algorithm, unsigned use);

// ---- Family setups, each in its family's file ----

// RSA (RSADescriptor.cpp): every RSA identifier, for whichever use its rows
// offer; the mode is checked by the cipher steps.
int ECSP_SetupRsaDescriptor(ECSP_CTX* ctx, int algorithm, int mode);
