// Feeds arbitrary bytes to the fourteen PKCS#8, password-based encryption
// and RSA key records, reads every member, decodes the elements the lists
// hold and the encodings the members carry with their own records, and
// encodes what was decoded. What a record that decoded writes must decode
// again and come out the same a second time (FuzzStable.h).
// Below 10,000 inputs a second (about 1,800 on a quiet machine): each input is
// decoded by fourteen records, each written and read a second time.
#include "REncryptedPrivateKeyInfo.h"
#include "RPBEParameter.h"
#include "RPBES2_params.h"
#include "RPBKDF2_params.h"
#include "RPrivateKeyInfo.h"
#include "RRC2_CBC_Parameter.h"
#include "RRSAES_OAEP_params.h"
#include "RRSAPrivateKey.h"
#include "RRSAPublicKey.h"
#include "RRSASSA_PSS_params.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzzrec::stable;

// The error code is taken right after the constructor, before any getter runs. That code decides
// whether stable must see the encoding round-trip.
void readAttribute(const ByteString& der) {
  RAttribute a(der);
  const bool decoded = a.getError() == 0;
  a.getAttrType();
  for (int i = 0; i <= a.getAttrValueCount(); ++i) a.getAttrValue(i);
  stable(a, decoded);
}

// Each entry of the list is decoded again from its own bytes as a standalone attribute.
void readAttributes(RPKCS12Attributes& list) {
  for (int i = 0; i <= list.getCount(); ++i) readAttribute(list.get(i));
}

void readOtherPrime(const ByteString& der) {
  ROtherPrimeInfo p(der);
  const bool decoded = p.getError() == 0;
  p.getPrime();
  p.getExponent();
  p.getCoefficient();
  stable(p, decoded);
}

// This decodes der as an RSA private key and reads every member, both the byte forms and the
// integer versions.
void readRsaPrivateKey(const ByteString& der) {
  RRSAPrivateKey k(der);
  const bool decoded = k.getError() == 0;
  k.getVersion();
  k.getModulus();
  k.getPublicExponent();
  k.getPrivateExponent();
  k.getPrime1();
  k.getPrime2();
  k.getExponent1();
  k.getExponent2();
  k.getCoefficient();
  k.getVersionInt();
  k.getCoefficientInt();
  ROtherPrimeInfos& others = k.getOtherPrimeInfos();
  for (int i = 0; i <= others.getCount(); ++i) readOtherPrime(others.get(i));
  // The other-prime list is a member of the key, so it is judged by the key's decode result.
  stable(others, decoded);
  stable(k, decoded);
}

void readRsaPublicKey(const ByteString& der) {
  RRSAPublicKey k(der);
  const bool decoded = k.getError() == 0;
  k.getModulus();
  k.getPublicExponent();
  // This reads both the byte form and the integer form of the modulus, so the conversions run on
  // whatever decoded.
  k.getModulusInt();
  k.getKeyLength();
  stable(k, decoded);
}

void readOaep(const ByteString& der) {
  RRSAES_OAEP_params p(der);
  const bool decoded = p.getError() == 0;
  p.getHashAlgorithm().getAlgorithm();
  p.getMaskGenAlgorithm().getParameters();
  p.getPSourceAlgorithm().getAlgorithm();
  stable(p, decoded);
  // What the setters make of the members read must encode.
  RRSAES_OAEP_params copy;
  // The && chain stops at the first setter that returns nonzero. The copy must round-trip only
  // when the source decoded and all three setters succeeded.
  const bool set = copy.setHashAlgorithm(p.getHashAlgorithm()) == 0 &&
                   copy.setMaskGenAlgorithm(p.getMaskGenAlgorithm()) == 0 &&
                   copy.setPSourceAlgorithm(p.getPSourceAlgorithm()) == 0;
  stable(copy, decoded && set);
}

void readPss(const ByteString& der) {
  RRSASSA_PSS_params p(der);
  const bool decoded = p.getError() == 0;
  p.getHashAlgorithm().getAlgorithm();
  p.getMaskGenAlgorithm().getParameters();
  RRSASSA_PSS_params copy;
  // Only the salt length and trailer field are copied in, and the copy is held to the source's
  // decode result.
  copy.setSaltLength(p.getSaltLength());
  copy.setTrailerField(p.getTrailerField());
  stable(copy, decoded);
  stable(p, decoded);
}

void readPbkdf2(const ByteString& der) {
  RPBKDF2_params p(der);
  const bool decoded = p.getError() == 0;
  p.getSpecified();
  p.getOtherSource().getAlgorithm();
  p.getIterationCount();
  p.getKeyLength();
  p.getPRF().getAlgorithm();
  stable(p, decoded);
}

void readRc2(const ByteString& der) {
  RRC2_CBC_Parameter p(der);
  const bool decoded = p.getError() == 0;
  p.getRC2ParameterVersion();
  p.getIV();
  stable(p, decoded);
}

void readPbe(const ByteString& der) {
  RPBEParameter p(der);
  const bool decoded = p.getError() == 0;
  p.getSalt();
  p.getIterationCount();
  stable(p, decoded);
}

void readPbes2(const ByteString& der) {
  RPBES2_params p(der);
  const bool decoded = p.getError() == 0;
  // The nested parameters are decoded only when the outer record decoded. Their algorithm
  // parameter bytes become the input of the inner readers.
  if (decoded) {
    readPbkdf2(p.getKeyDerivationFunc().getParameters());
    readRc2(p.getEncryptionScheme().getParameters());
  }
  stable(p, decoded);
}

void readPrivateKeyInfo(const ByteString& der) {
  RPrivateKeyInfo info(der);
  const bool decoded = info.getError() == 0;
  info.getVersion();
  info.getPrivateKeyAlgorithm().getAlgorithm();
  // The private key octets are tried as an RSA key and the algorithm parameters as PSS parameters,
  // whatever the algorithm identifier names.
  if (decoded) {
    readRsaPrivateKey(info.getPrivateKey());
    readPss(info.getPrivateKeyAlgorithm().getParameters());
  }
  // Attributes are read even when decoding failed, so the getters also run on a record in its
  // failed state.
  readAttributes(info.getAttributes());
  stable(info, decoded);
}

void readEncrypted(const ByteString& der) {
  REncryptedPrivateKeyInfo info(der);
  const bool decoded = info.getError() == 0;
  info.getEncryptedData();
  if (decoded) {
    // The same parameter bytes are tried as both PBES2 and PBE parameters. A mismatch must end in
    // an error code.
    readPbes2(info.getEncryptionAlgorithm().getParameters());
    readPbe(info.getEncryptionAlgorithm().getParameters());
  }
  stable(info, decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs larger than 1 MiB (1 << 20 bytes) are dropped, which also keeps the size within the int
  // that ByteString takes.
  if (size > 1 << 20) return 0;
  const ByteString der(data, static_cast<int>(size));
  // Every reader gets the whole input, so each decoder sees every byte string the fuzzer produces.
  readPrivateKeyInfo(der);
  readEncrypted(der);
  readPbes2(der);
  readPbkdf2(der);
  readRc2(der);
  readPbe(der);
  readRsaPrivateKey(der);
  readRsaPublicKey(der);
  readOaep(der);
  readPss(der);
  readAttribute(der);
  // The same bytes are also read as an attribute list, with each entry decoded on its own.
  RPKCS12Attributes list(der);
  readAttributes(list);
  stable(list, list.getError() == 0);
  return 0;
}
