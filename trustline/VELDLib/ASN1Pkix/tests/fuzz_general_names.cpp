// Feeds arbitrary bytes to the general-name, X.400 address and key purpose
// records, as the values of alternative-name and key-usage extensions and
// the alternatives inside them arrive: every record is decoded, every
// member and getter read, and what decoded is written again; a second pass
// over what a record wrote must give the same bytes.
// Below 10,000 inputs a second (about 3,800 on a quiet machine): each input is
// decoded by every name record, each written and read a second time.
#include "RAnotherName.h"
#include "RBuiltInDomainDefinedAttribute.h"
#include "RExtKeyUsageSyntax.h"
#include "RExtensionAttribute.h"
#include "REDIPartyName.h"
#include "RGeneralName.h"
#include "RGeneralNames.h"
#include "RORAddress.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using fuzzrec::stable;

void readAddress(const ByteString& der) {
  RORAddress address;
  const bool decoded = address.fromASN1Object(der) == 0;
  RBuiltInStandardAttributes& s = address.getBuilt_in_standard_attributes();
  s.getCountry_name().getX121_dcc_code();
  s.getCountry_name().getIso_3166_alpha2_code();
  s.getAdministration_domain_name().getNumeric();
  s.getPrivate_domain_name().getPrintable();
  s.getNetwork_address();
  s.getTerminal_identifier();
  s.getOrganization_name();
  s.getNumeric_user_identifier();
  s.getPersonal_name().getSurName();
  s.getPersonal_name().getGeneration_qualifier();
  ROrganizationalUnitNames& units = s.getOrganizational_unit_names();
  for (int i = 0; i < units.getCount(); ++i) units.getOrganizationalUnitName(i);
  RBuiltInDomainDefinedAttributes& domains = address.getBuilt_in_domain_defined_attributes();
  for (int i = 0; i < domains.getCount(); ++i) {
    RBuiltInDomainDefinedAttribute a(domains.getExtAttr(i));
    const bool read = a.getError() == 0;  // before the getters reset it
    a.getType();
    a.getValue();
    stable(a, read);
  }
  RExtensionAttributes& extensions = address.getExtension_attributes();
  for (int i = 0; i < extensions.getCount(); ++i) {
    RExtensionAttribute a(extensions.getExtAttr(i));
    const bool read = a.getError() == 0;  // before the getters reset it
    ByteString octets;
    a.getExtension_attribute_type();
    a.getExtension_attribute_type(octets);
    a.getExtension_attribute_value();
    stable(a, read);
  }
  stable(address, decoded);
}

void readName(const ByteString& der) {
  RGeneralName name(der);
  const bool decoded = name.getError() == 0;
  ByteString type;
  name.getRFC822Name();
  name.getIPAddress();
  name.getRegisteredID();
  name.getOtherName(type);
  name.getDNformDirectoryName();
  switch (name.getBitMask()) {
    case RGeneralName::kX400Address:
      readAddress(name.getX400Address());
      break;
    case RGeneralName::kEdiPartyName: {
      REDIPartyName party(name.getEdiPartyName());
      party.getNameAssigner().getUtf8String();
      party.getPartyName().getBmpString();
      break;
    }
    case RGeneralName::kOtherName: {
      ByteString copy = name.getOtherName();
      copy.setAt(0, 0x30);
      RAnotherName other(copy);
      const bool read = other.getError() == 0;
      other.getTypeId();
      stable(other, read);
      break;
    }
    default:
      break;
  }
  stable(name, decoded);
  // The same bytes as the alternative inside a container's [0] tag.
  RGeneralName tagged;
  tagged.setImplicit(0, 0x80);
  if (tagged.fromASN1Object(der) == 0) tagged.toASN1Object();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const ByteString der(data, static_cast<int>(size));
  RGeneralNames names(der);
  const bool listRead = names.getError() == 0;
  for (int i = 0; i < names.getCount(); ++i) readName(names.get(i));
  stable(names, listRead);
  readName(der);
  readAddress(der);
  REDIPartyName party(der);
  stable(party, party.getError() == 0);
  RExtKeyUsageSyntax purposes(der);
  const bool read = purposes.getError() == 0;
  for (int i = 0; i < purposes.getCount(); ++i) purposes.get(i);
  stable(purposes, read);
  return 0;
}
