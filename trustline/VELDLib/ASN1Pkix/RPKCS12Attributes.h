// A list of Attribute encodings (the attributes of a PrivateKeyInfo and of
// PKCS#12 bags), in the order added; elements are read with RAttribute.
#pragma once

#include "RAttribute.h"
#include "internal/RecordList.h"

class RPKCS12Attributes : public veld::record::RSequenceOf<RAttribute> {
 public:
  RPKCS12Attributes();
  explicit RPKCS12Attributes(const ByteString& der);
};
