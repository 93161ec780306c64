// ECParameters ::= SEQUENCE { version INTEGER, fieldID FieldID, curve Curve,
//                             base INTEGER, order INTEGER,
//                             cofactor INTEGER OPTIONAL }
// Departures kept as callers know them: the base point is an INTEGER (X9.62
// has an OCTET STRING there, so explicit parameters written by other tools
// fail on it with 14) and any version is read.
#pragma once

#include "ASN1Integer.h"
#include "RCurve.h"
#include "RFieldID.h"
#include "RObject.h"

class RECParameters : public RObject {
 public:
  // Bit of getBitMask: the cofactor is present.
  enum : unsigned char { kCofactor = 0x01 };

  // No version is set.
  RECParameters();
  R_RECORD_INTERFACE(RECParameters);

  // 1 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data" when the argument does not encode, 2 the member.
  int setFieldID(RFieldID& fieldID);
  int setCurve(RCurve& curve);
  // Unsigned big-endian magnitudes or ints; 1 under the member when refused.
  int setBase(const ByteString& octets);
  int setBase(int value);
  int setOrder(const ByteString& octets);
  int setOrder(int value);
  // Also marks the cofactor present.
  void setCofactor(const ByteString& octets);
  void setCofactor(int value);

  // As ints: 0 when empty, 0 with error code 1 when an int cannot hold it.
  int getVersion();
  int getBaseInt();
  int getOrderInt();
  int getCofactorInt();
  RFieldID& getFieldID() { return m_fieldID; }
  RCurve& getCurve() { return m_curve; }
  // They clear the error code first: the octets without one leading sign
  // octet; a negative value is 1 under the member.
  ByteString& getBase();
  ByteString& getOrder();
  ByteString& getCofactor();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RFieldID m_fieldID;
  RCurve m_curve;
  ASN1Integer m_base;
  ASN1Integer m_order;
  ASN1Integer m_cofactor;
};
