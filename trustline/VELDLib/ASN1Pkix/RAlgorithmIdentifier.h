// AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER,
//                                    parameters ANY OPTIONAL }
// The parameters are held as their complete encoding and never read here;
// absent parameters are written as absent (a caller that needs NULL sets
// the two octets 05 00).
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RAlgorithmIdentifier : public RObject {
 public:
  RAlgorithmIdentifier();
  R_RECORD_INTERFACE(RAlgorithmIdentifier);

  // The identifier from its text (arcs separated by any non-digit); with
  // dropParameters the parameters are marked absent first, whatever happens
  // next. 1 "m_algorithm" when the text is no identifier.
  int setAlgorithm(const ByteString& oid, bool dropParameters);
  int setAlgorithm(const char* oid, bool dropParameters);
  // One complete encoded element, stored unchanged and marked present.
  int setParameters(const ByteString& der);

  // The identifier as blank-separated text; 1 "m_algorithm" when it is none.
  ByteString& getAlgorithm();
  // The held parameter encoding; it stays held when the bit is cleared, and
  // getBitMask tells whether parameters are present.
  ByteString& getParameters();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_algorithm;
  ByteString m_bsParameters;
};
