// ORAddress ::= SEQUENCE {
//     built-in-standard-attributes BuiltInStandardAttributes,
//     built-in-domain-defined-attributes BuiltInDomainDefinedAttributes OPTIONAL,
//     extension-attributes ExtensionAttributes OPTIONAL }
// The X.400 address of a general name. The optional lists are known by
// their universal types (SEQUENCE, SET); anything else after the standard
// attributes is passed over.
#pragma once

#include "RBuiltInDomainDefinedAttributes.h"
#include "RBuiltInStandardAttributes.h"
#include "RExtensionAttributes.h"

class RORAddress : public RObject {
 public:
  enum : unsigned char { kBuiltInDomainDefinedAttributes = 0x01, kExtensionAttributes = 0x02 };

  RORAddress();
  R_RECORD_INTERFACE(RORAddress);

  // Copied through DER: 1 "data" when the argument does not encode, 2 when
  // it does not read back (the member is left as it was).
  int setBuilt_in_standard_attributes(RBuiltInStandardAttributes& attributes);
  int setBuilt_in_domain_defined_attributes(RBuiltInDomainDefinedAttributes& attributes);
  int setExtension_attributes(RExtensionAttributes& attributes);

  RBuiltInStandardAttributes& getBuilt_in_standard_attributes() { return m_built_in_standard_attributes; }
  RBuiltInDomainDefinedAttributes& getBuilt_in_domain_defined_attributes() {
    return m_built_in_domain_defined_attributes;
  }
  RExtensionAttributes& getExtension_attributes() { return m_extension_attributes; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RBuiltInStandardAttributes m_built_in_standard_attributes;
  RBuiltInDomainDefinedAttributes m_built_in_domain_defined_attributes;
  RExtensionAttributes m_extension_attributes;
};
