// A certificate-and-key set as the stores save and read it: signing
// certificate, signing private key, key-management certificate,
// key-management private key.
#pragma once

#include "CByteBlob.h"

struct CCertKeySet {
  CByteBlob signCert;
  CByteBlob signKey;
  CByteBlob kmCert;
  CByteBlob kmKey;
};
