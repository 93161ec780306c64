// ExtensionAttribute ::= SEQUENCE {
//     extension-attribute-type [0] IMPLICIT INTEGER,
//     extension-attribute-value [1] ANY DEFINED BY extension-attribute-type }
// The value is held with its [1] wrapper and is the caller's business.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"

class RExtensionAttribute : public RObject {
 public:
  RExtensionAttribute();
  explicit RExtensionAttribute(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // The type as an int or as unsigned big-endian octets, tagged [0].
  int setExtension_attribute_type(int type);
  int setExtension_attribute_type(const ByteString& octets);
  // One complete encoding, held as [1] around it (not checked). 0, or 2
  // "asnObj" when the wrapper cannot be built.
  int setExtension_attribute_value(const ByteString& der);

  // The type as an int (error 1 when it does not fit one).
  int getExtension_attribute_type();
  // The type's octets without a leading sign octet; 0, or 1 for a
  // negative type.
  int getExtension_attribute_type(ByteString& octets);
  // The held [1] encoding.
  ByteString& getExtension_attribute_value();

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  ASN1Integer m_extension_attribute_type;
  ByteString m_bsValue;
};
