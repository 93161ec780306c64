// EcpkParameters ::= CHOICE { ecParameters ECParameters,     -- 1
//                             namedCurve OBJECT IDENTIFIER,  -- 2
//                             implicitlyCA NULL }            -- 3
// m_ucBitMask holds the choice as a number. The decoder chooses by the
// universal tag alone (inside an EXPLICIT tag, the tag of the element it
// wraps), so any SEQUENCE is taken as ECParameters. A record tagged by its
// container (ECPrivateKey's [0]) writes the chosen alternative under that
// tag; an alternative read from a tagged element keeps the tag it came with.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RECParameters.h"
#include "RObject.h"

class RecpkParameters : public RObject {
 public:
  enum : unsigned char { kNone = 0, kECParameters = 1, kNamedCurve = 2, kImplicitlyCA = 3 };

  RecpkParameters();
  // Encoding: 1 "m_ecParameters", 2 "m_namedCurve", 3 nothing chosen.
  // Decoding: 1 "asnObj" the element, 2 "m_namedCurve", 3 "asnImplicitlyCA",
  // 4 "m_ecParameters", 5 a tag of no alternative. A failed decode leaves
  // the record as it was, earlier choice included; the record's own tag is
  // never taken from the input.
  R_RECORD_INTERFACE(RecpkParameters);

  // Through DER: 1 "data" when the argument does not encode, 2
  // "m_ecParameters"; chooses 1 on success.
  int setECParameters(RECParameters& parameters);
  // The identifier from its text; 1 "m_namedCurve" when it is none, the
  // choice unchanged. Chooses 2 on success.
  int setNamedCurve(const ByteString& oid);
  int setNamedCurve(const char* oid);
  void setImplicitlyCA() { m_ucBitMask = kImplicitlyCA; }

  RECParameters& getECParameters() { return m_ecParameters; }
  // Clears the error code first: the identifier as blank-separated text; 1
  // "m_namedCurve" when it is none.
  ByteString& getNamedCurve();
  // The chosen alternative's number.
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  unsigned char m_ucBitMask;
  RECParameters m_ecParameters;
  ASN1ObjectIdentifier m_namedCurve;
};
