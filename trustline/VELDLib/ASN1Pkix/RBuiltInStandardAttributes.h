// BuiltInStandardAttributes ::= SEQUENCE {
//     country-name CountryName OPTIONAL,                         -- [APPLICATION 1]
//     administration-domain-name AdministrationDomainName OPTIONAL, -- [APPLICATION 2]
//     network-address [0] IMPLICIT NumericString OPTIONAL,
//     terminal-identifier [1] IMPLICIT PrintableString OPTIONAL,
//     private-domain-name [2] PrivateDomainName OPTIONAL,        -- EXPLICIT
//     organization-name [3] IMPLICIT PrintableString OPTIONAL,
//     numeric-user-identifier [4] IMPLICIT NumericString OPTIONAL,
//     personal-name [5] IMPLICIT PersonalName OPTIONAL,
//     organizational-unit-names [6] IMPLICIT OrganizationalUnitNames OPTIONAL }
// Decoding takes the context-tagged attributes in tag order only: one that
// comes after a higher tag is passed over, as is anything after [6].
#pragma once

#include "ASN1NumericString.h"
#include "ASN1PrintableString.h"
#include "RAdministrationDomainName.h"
#include "RCountryName.h"
#include "ROrganizationalUnitNames.h"
#include "RPersonalName.h"
#include "RPrivateDomainName.h"

#include <cstdint>

class RBuiltInStandardAttributes : public RObject {
 public:
  // Bits of getBitMask, in member order.
  enum : uint32_t {
    kCountryName = 0x001,
    kAdministrationDomainName = 0x002,
    kNetworkAddress = 0x004,
    kTerminalIdentifier = 0x008,
    kPrivateDomainName = 0x010,
    kOrganizationName = 0x020,
    kNumericUserIdentifier = 0x040,
    kPersonalName = 0x080,
    kOrganizationalUnitNames = 0x100,
  };

  RBuiltInStandardAttributes();
  explicit RBuiltInStandardAttributes(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Record members, copied through DER: 1 "data" when the argument does not
  // encode, 2 when it does not read back; the member is left as it was.
  int setCountry_name(RCountryName& name);
  int setAdministration_domain_name(RAdministrationDomainName& name);
  int setPrivate_domain_name(RPrivateDomainName& name);
  int setPersonal_name(RPersonalName& name);
  int setOrganizational_unit_names(ROrganizationalUnitNames& names);
  // String members: 1 when the string type refuses the text.
  int setNetwork_address(const ByteString& text);
  int setTerminal_identifier(const ByteString& text);
  int setOrganization_name(const ByteString& text);
  int setNumeric_user_identifier(const ByteString& text);

  ByteString& getNetwork_address();
  ByteString& getTerminal_identifier();
  ByteString& getOrganization_name();
  ByteString& getNumeric_user_identifier();
  RCountryName& getCountry_name() { return m_country_name; }
  RAdministrationDomainName& getAdministration_domain_name() { return m_administration_domain_name; }
  RPrivateDomainName& getPrivate_domain_name() { return m_private_domain_name; }
  RPersonalName& getPersonal_name() { return m_personal_name; }
  ROrganizationalUnitNames& getOrganizational_unit_names() { return m_organizational_unit_names; }
  uint32_t getBitMask() const { return m_ulBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();
  int setString(const char* method, ASN1Object& member, const ByteString& text);
  ByteString& text(ASN1Object& member);

  uint32_t m_ulBitMask;
  RCountryName m_country_name;
  RAdministrationDomainName m_administration_domain_name;
  ASN1NumericString m_network_address;
  ASN1PrintableString m_terminal_identifier;
  RPrivateDomainName m_private_domain_name;
  ASN1PrintableString m_organization_name;
  ASN1NumericString m_numeric_user_identifier;
  RPersonalName m_personal_name;
  ROrganizationalUnitNames m_organizational_unit_names;
};
