// The one place where the library's numeric algorithm codes (AlgID, EncMode)
// become object identifiers and AlgorithmIdentifier values, and back.
// Identifiers are blank-separated text compared whole. Every operation
// returns 0 or the code of its failing step, with the trace in the error
// text; a failed lookup writes nothing. The error code member is not used.
//
// `PAlgorithmUtil` turns hash and cipher codes into identifier texts and
// AlgorithmIdentifier values (signature, SignerInfo, content-encryption and
// digest forms) and back; every mapping is one table of data. Triple DES
// and RC2 have only their CBC identifiers, so another mode is refused
// rather than labelled CBC; the OFB identifiers it writes are not read
// back, and ARIA reads back as 3091.
#pragma once

#include "ByteString.h"
#include "PObject.h"
#include "RAlgorithmIdentifier.h"

class PAlgorithmUtil : public PObject {
 public:
  PAlgorithmUtil();
  ~PAlgorithmUtil() override;

  // The identifier of a hash or cipher code. The mode matters for DES,
  // SEED, ARIA, Triple DES and RC2 (the last three have only CBC); hashes
  // take any. 1 DES, 2 SEED, 3 Triple DES, 4 ARIA, 5 RC2 in another mode;
  // 6 an unknown code.
  int code2oid(int algId, ByteString& oid, int mode);
  // The code (and, for a cipher, the mode) of an identifier; an RC2
  // identifier takes its code from the RC2 parameter version. A hash never
  // touches *mode, which may then be null.
  int oid2code(const char* oid, int* algId, int* mode, int rc2ParamVersion);

  // The signature algorithm of a key algorithm and hash (certificate style),
  // and the SignerInfo form, which names rsaEncryption itself for RSA.
  int makeSignAlgID(const ByteString& keyAlg, int hashAlg, RAlgorithmIdentifier& signAlg);
  int makeDigestEncAlgID(const ByteString& keyAlg, int hashAlg, RAlgorithmIdentifier& digestEncAlg);
  int getHashAlgFromSignAlg(RAlgorithmIdentifier& signAlg, int* hashAlg);

  // The content-encryption identifier with its parameters: the RC2
  // parameter (8-octet IV) for RC2, the IV as an OCTET STRING otherwise.
  int makeSymmetricAlgID(int algId, int mode, const ByteString& iv, RAlgorithmIdentifier& symmetricAlg);
  // A digest algorithm from a hash code, or from its identifier text.
  int makeAlgorithmID(int hashAlg, RAlgorithmIdentifier& digestAlg);
  int makeDigestAlgID(const ByteString& hashOid, RAlgorithmIdentifier& digestAlg);
  int parseHashAlgID(RAlgorithmIdentifier& hashAlgId, int* hashAlg);
};
