/*
 * Turns DER GeneralName values, and the structures inside them, into captioned display text with
 * CRLF line breaks. parseGeneralName decodes the choice and passes X.400 addresses to
 * parseX400Address and EDI party names to parseEDIPartyName. parseX400Address walks the built-in
 * standard attributes, then the optional domain-defined and extension attributes. parseOtherName
 * is called on its own and renders an otherName, with a special layout for the identifyData type.
 * A failure returns a per-method code and records a trace through SET_ERROR; a nesting caller
 * forwards the callee's trace from m_bsErrorMsg. The blank and line intervals given at
 * construction set the spacing of all hex output.
 */
#include "PGeneralNameUtil.h"

#include <cstdio>

#include "ASN1Object.h"
#include "ByteCursor.h"
#include "RBuiltInDomainDefinedAttributes.h"
#include "RBuiltInStandardAttributes.h"
#include "REDIPartyName.h"
#include "RExtensionAttributes.h"
#include "RAnotherName.h"
#include "RGeneralName.h"
#include "RORAddress.h"
#include "PIdentifyDataUtil.h"
#include "RAlgorithmIdentifier.h"
#include "RVID.h"
#include "UUniCode.h"

namespace {

// Class name written into every SET_ERROR trace from this file.
constexpr const char kClass[] = "PGeneralNameUtil";
// Dotted identifier text compared with an otherName's type id; a match selects the realName/VID
// layout in parseOtherName.
constexpr const char kIdentifyData[] = "1 2 410 200004 10 1 1";

// Captions in code page 949.
constexpr const char kDirectoryCaption[] =
    "\xB5\xF0\xB7\xBA\xC5\xE4\xB8\xAE \xC1\xD6\xBC\xD2:\r\n\t";  // directory address
constexpr const char kRealName[] = "\xBD\xC7\xB8\xED=";              // real name
// Caption for the VID's hash algorithm line in parseOtherName; the next constant captions type 2 5
// 4 5 in its caption table.
constexpr const char kHashAlg[] = "\xC7\xD8\xBD\xAC \xBE\xCB\xB0\xED\xB8\xAE\xC1\xF2=";
constexpr const char kSerialNumber[] = "\xC0\xCF\xB7\xC3\xB9\xF8\xC8\xA3=";

// An encoding with its first octet made a SEQUENCE tag, so that an
// IMPLICIT-tagged structure reads as its own type.
ByteString asSequence(const ByteString& encoding) {
  ByteString copy = encoding;
  // Only the tag octet changes and the length octets stay, so a context tag such as 0xA0 becomes
  // 0x30 and the contents read as a SEQUENCE.
  copy.setAt(0, 0x30);
  return copy;
}

// A structure that a general name carries under a context tag: stored
// names hold the tag around the whole SEQUENCE, the PKIX module tags it
// IMPLICIT, and a caller may pass the bare SEQUENCE. The record's trace is
// that of the form as given when no form reads.
int decodeTagged(RObject& record, const ByteString& encoding) {
  // The bare SEQUENCE form is tried first and returns at once when it reads.
  if (record.fromASN1Object(encoding) == 0) return 0;
  ASN1Object outer;
  // The mask 0xC0 selects the class bits, so only context-class tags (0x80 to 0xBF) try the tagged
  // forms.
  if (encoding.getLength() > 0 && (encoding.getBytes()[0] & 0xC0) == 0x80 &&
      outer.fromASN1Object(asSequence(encoding)) == 0) {
    // Explicit form: the contents under the context tag are the full SEQUENCE.
    if (record.fromASN1Object(outer.getValue()) == 0) return 0;
    // Implicit form: the tag octet itself stands in for the SEQUENCE tag.
    if (record.fromASN1Object(asSequence(encoding)) == 0) return 0;
  }
  // Decoding the given form once more leaves the record's error message describing the input as
  // passed.
  return record.fromASN1Object(encoding);
}

// Four octets as dotted decimal, sixteen as RFC 5952 text (lower-case
// groups without leading zeros, the first longest run of two or more zero
// groups as "::"); any other length stays for the caller to show as hex.
bool addressText(const ByteString& octets, ByteString& text) {
  const unsigned char* b = octets.getBytes();
  char buffer[48];
  if (octets.getLength() == 4) {
    // Each octet prints as 0 to 255, so the text is at most 15 characters and fits the 48-octet
    // buffer.
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    text = buffer;
    return true;
  }
  if (octets.getLength() != 16) return false;
  trustline_base::ByteCursor in(octets);
  unsigned groups[8];
  for (unsigned& group : groups) {
    uint16_t word = 0;
    // Big-endian 16-bit groups, so octets 0x20 0x01 give group 0x2001.
    in.takeU16(&word);
    group = word;
  }
  // Starting bestLength at 1 means a run must have at least two zero groups to become "::". The
  // strict > in the loop keeps the earliest run when two are equally long.
  int bestStart = -1, bestLength = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    // Steps past a whole zero run, or by one past a non-zero group, so every group is visited
    // once.
    i = (j == i) ? i + 1 : j;
  }
  text.clear();
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      text += "::";
      // Jumps to the last group of the run; the loop's ++i then lands just after it. Example:
      // 2001:db8:0:0:0:0:0:1 gives bestStart 2 and bestLength 5, so the text is "2001:db8::1".
      i += bestLength - 1;
      continue;
    }
    // No colon follows "::". Example: all eight groups zero give bestStart 0 and bestLength 8, so
    // the text is just "::".
    if (i > 0 && i != bestStart + bestLength) text += ":";
    std::snprintf(buffer, sizeof buffer, "%x", groups[i]);
    text += buffer;
  }
  return true;
}

}  // namespace

// With a blank interval of 0, hexText uses plain toHex.
PGeneralNameUtil::PGeneralNameUtil() : m_nBlankInterval(0), m_nLineInterval(0) {}
PGeneralNameUtil::PGeneralNameUtil(int blankInterval, int lineInterval)
    : m_nBlankInterval(blankInterval), m_nLineInterval(lineInterval) {}
PGeneralNameUtil::~PGeneralNameUtil() = default;

ByteString PGeneralNameUtil::hexText(const ByteString& bytes) const {
  // Any positive blank interval switches to the spaced form, with the line interval passed along.
  return m_nBlankInterval > 0 ? bytes.toHexString(m_nBlankInterval, m_nLineInterval)
                              : bytes.toHex();
}

int PGeneralNameUtil::parseGeneralName(const ByteString& der, unsigned char& choice,
                                       ByteString& caption, ByteString& value) {
  const char* method = "parseGeneralName";
  RGeneralName name;
  if (name.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, method, "generalName", 1, name.getErrorMessage().getString());
  }
  // The choice is returned even on later failure, and caption and value may already be overwritten
  // when code 5 is returned.
  choice = name.getBitMask();
  ByteString text;
  switch (choice) {
    case RGeneralName::kOtherName:
      caption = "Other Name:\r\n";
      // Left as the record returns it; parseOtherName renders an otherName separately.
      value = name.getOtherName();
      break;
    case RGeneralName::kRFC822Name:
      caption = "RFC822 Name=";
      value = name.getRFC822Name();
      break;
    case RGeneralName::kDNSName:
      caption = "DNS Name=";
      value = name.getDNSName();
      break;
    case RGeneralName::kX400Address:
      caption = "X400 Address=";
      if (parseX400Address(name.getX400Address(), text) != 0) {
        return SET_ERROR(kClass, method, "this", 2, m_bsErrorMsg.getString());
      }
      value = text;
      break;
    case RGeneralName::kDirectoryName:
      caption = kDirectoryCaption;
      value = name.getDNformDirectoryName();
      break;
    case RGeneralName::kEdiPartyName:
      caption = "EDIParty Name=";
      if (parseEDIPartyName(name.getEdiPartyName(), text) != 0) {
        return SET_ERROR(kClass, method, "this", 3, m_bsErrorMsg.getString());
      }
      value = text;
      break;
    case RGeneralName::kUniformResourceIdentifier:
      caption = "URL=";
      value = name.getUniformResourceIdentifier();
      break;
    case RGeneralName::kIPAddress: {
      caption = "IP Address=";
      const ByteString octets = name.getIPAddress();
      // Addresses of length 4 or 16 are shown as text, any other length as hex. When the getter
      // failed, value is left as it was and the check after the switch reports code 5.
      if (name.getError() == 0 && !addressText(octets, value)) value = hexText(octets);
      break;
    }
    case RGeneralName::kRegisteredID:
      caption = "Registered ID=";
      value = name.getRegisteredID();
      break;
    default: {
      ByteString message;
      message.format("GeneralName Choice(%d) is UNKNOWN", choice);
      return SET_ERROR(kClass, method, "generalName", 4, message.getString());
    }
  }
  // A single check after the switch covers every getter's failure, since each getter records its
  // error on the RGeneralName.
  if (name.getError() != 0) return SET_ERROR(kClass, method, "generalName", 5, name.getErrorMessage().getString());
  return 0;
}

int PGeneralNameUtil::parseOtherName(const ByteString& otherName, ByteString& text) {
  const char* method = "parseOtherName";
  RAnotherName another;
  // The otherName arrives with its context tag; rewriting the tag octet lets it read as the
  // AnotherName SEQUENCE.
  if (another.fromASN1Object(asSequence(otherName)) != 0) {
    return SET_ERROR(kClass, method, "anotherName", 1, another.getErrorMessage().getString());
  }
  ASN1Object wrapper;
  // The value is still wrapped in its explicit tag; rewriting that tag as a SEQUENCE lets the
  // wrapper's contents be the inner encoding.
  if (wrapper.fromASN1Object(asSequence(another.getValue())) != 0) {
    return SET_ERROR(kClass, method, "asnObj", 2, wrapper.getErrorMessage().getString());
  }
  const ByteString inner = wrapper.getValue();
  const ByteString type = another.getTypeId();
  ByteString out;
  ByteString realName, vid;
  PIdentifyDataUtil identify;
  // If identifyData does not parse, the else branch still shows it, as "identifyData=" followed by
  // the hex of the inner encoding.
  if (type == kIdentifyData && identify.parseIdentifyData(inner, realName, vid) == 0) {
    out = "     identifyData:\r\n          ";
    out += kRealName;
    out += realName;
    if (vid.getLength() > 0) {
      // Read as the record, not through parseVID: a hash it does not name
      // is shown by its identifier.
      RVID record;
      if (record.fromASN1Object(vid) != 0) {
        return SET_ERROR(kClass, method, "vid", 3, record.getErrorMessage().getString());
      }
      RAlgorithmIdentifier& algorithm = record.getHashAlg();
      const ByteString hashAlg = algorithm.getAlgorithm();
      if (algorithm.getError() != 0) {
        return SET_ERROR(kClass, method, "vid", 4, algorithm.getErrorMessage().getString());
      }
      const ByteString virtualID = record.getVirtualID();
      // Only these three identifiers are named; any other hash is shown by its dotted identifier
      // text.
      const char* hashName = hashAlg == "1 3 14 3 2 26"        ? "SHA1"
                             : hashAlg == "1 2 840 113549 2 5" ? "MD5"
                             : hashAlg == "1 2 410 200004 1 2" ? "HAS160"
                                                                : hashAlg.getString();
      out += "\r\n          VID:\r\n             ";
      out += kHashAlg;
      out += hashName;
      out += "\r\n             virtualID=";
      out += hexText(virtualID);
    }
  } else {
    struct Caption {
      const char* oid;
      const char* caption;
    };
    static const Caption kCaptions[] = {{kIdentifyData, "identifyData="},
                                        {"2 5 4 3", "cn="},
                                        {"2 5 4 5", kSerialNumber},
                                        {"2 5 4 6", "c="},
                                        {"2 5 4 10", "o="},
                                        {"2 5 4 11", "ou="}};
    out = "     ";
    const char* caption = nullptr;
    for (const Caption& c : kCaptions) {
      // The identifiers in the table are distinct, so at most one caption matches. A type missing
      // from the table is shown as its identifier followed by "=".
      if (type == c.oid) caption = c.caption;
    }
    if (caption != nullptr) {
      out += caption;
    } else {
      out += type;
      out += "=";
    }
    out += hexText(inner);
  }
  text = out;
  return 0;
}

int PGeneralNameUtil::parseX400Address(const ByteString& address, ByteString& text) {
  const char* method = "parseX400Address";
  RORAddress record;
  // The address may come explicitly tagged, implicitly tagged or as a bare SEQUENCE; decodeTagged
  // accepts all three.
  if (decodeTagged(record, address) != 0) {
    return SET_ERROR(kClass, method, "orAddress", 1, record.getErrorMessage().getString());
  }
  // The standard attributes are always present and are written to text first. If a later step
  // fails with code 3 or 4, text already holds them.
  if (parseBuiltInStandardAttributes(record.getBuilt_in_standard_attributes(), text) != 0) {
    return SET_ERROR(kClass, method, "this", 2, m_bsErrorMsg.getString());
  }
  ByteString part;
  if (record.getBitMask() & RORAddress::kBuiltInDomainDefinedAttributes) {
    if (parseBuiltInDomainDefinedAttributes(record.getBuilt_in_domain_defined_attributes(), part) !=
        0) {
      return SET_ERROR(kClass, method, "this", 3, m_bsErrorMsg.getString());
    }
    text += "\r\n";
    text += part;
  }
  if (record.getBitMask() & RORAddress::kExtensionAttributes) {
    if (parseExtensionAttributes(record.getExtension_attributes(), part) != 0) {
      return SET_ERROR(kClass, method, "this", 4, m_bsErrorMsg.getString());
    }
    text += "\r\n";
    text += part;
  }
  return 0;
}

namespace {

// A name of numeric or printable choice: 0 with its text, the code of the
// choice whose text does not read, or -1 for any other choice.
template <class Choice>
int choiceText(Choice& member, ByteString& value, int numericCode, int printableCode) {
  // The member must be exactly one of the two choices. If neither matches, value is left unchanged
  // and -1 tells the caller to report an unknown choice.
  if (member.getBitMask() == Choice::kNumeric) {
    value = member.getNumeric();
    // The getter is called before its error is checked, so the error seen belongs to this read.
    return member.getError() != 0 ? numericCode : 0;
  }
  if (member.getBitMask() == Choice::kPrintable) {
    value = member.getPrintable();
    return member.getError() != 0 ? printableCode : 0;
  }
  return -1;
}

}  // namespace

int PGeneralNameUtil::parseBuiltInStandardAttributes(RBuiltInStandardAttributes& attrs,
                                                     ByteString& text) {
  const char* method = "parseBuiltInStandardAttributes";
  ByteString out = "\tBuilt in standard attributes :";
  ByteString value;
  // Each optional attribute appears only when its bit is set in the mask. Attributes appear in a
  // fixed order, each on its own CRLF-started line.
  const uint32_t mask = attrs.getBitMask();
  auto unknown = [&](const char* what, int choice, int code) {
    ByteString message;
    message.format("Unknown %s(%d) chosen.", what, choice);
    // Whatever SET_ERROR returns for the given code becomes this method's result.
    return SET_ERROR(kClass, method, "ucBitMask", code, message.getString());
  };
  if (mask & RBuiltInStandardAttributes::kCountryName) {
    RCountryName& country = attrs.getCountry_name();
    if (country.getBitMask() == RCountryName::kNumeric) {
      value = country.getX121_dcc_code();
      // The getter runs before appendAttribute, which checks the owner's error state left by that
      // getter.
      if (appendAttribute(out, "\t\tCountry name=", value, 1, country, "pCountryName") != 0) return 1;
    } else if (country.getBitMask() == RCountryName::kPrintable) {
      value = country.getIso_3166_alpha2_code();
      if (appendAttribute(out, "\t\tCountry name=", value, 2, country, "pCountryName") != 0) return 2;
    } else {
      return unknown("countryName", country.getBitMask(), 3);
    }
  }
  if (mask & RBuiltInStandardAttributes::kAdministrationDomainName) {
    RAdministrationDomainName& admin = attrs.getAdministration_domain_name();
    const int code = choiceText(admin, value, 4, 5);
    if (code < 0) return unknown("administrationDomainName", admin.getBitMask(), 6);
    if (code > 0) return SET_ERROR(kClass, method, "pAdminDomainName", code, admin.getErrorMessage().getString());
    out += "\r\n\t\tAdministration domain name=";
    out += value;
  }
  if (mask & RBuiltInStandardAttributes::kNetworkAddress) {
    value = attrs.getNetwork_address();
    if (appendAttribute(out, "\t\tNetwork address=", value, 7, attrs, "pBuiltInStandardAttrs") != 0) return 7;
  }
  if (mask & RBuiltInStandardAttributes::kTerminalIdentifier) {
    value = attrs.getTerminal_identifier();
    if (appendAttribute(out, "\t\tTerminal identifier=", value, 8, attrs, "pBuiltInStandardAttrs") != 0) return 8;
  }
  if (mask & RBuiltInStandardAttributes::kPrivateDomainName) {
    RPrivateDomainName& priv = attrs.getPrivate_domain_name();
    const int code = choiceText(priv, value, 9, 10);
    if (code < 0) return unknown("privateDomainName", priv.getBitMask(), 11);
    if (code > 0) return SET_ERROR(kClass, method, "pPrivateDomainName", code, priv.getErrorMessage().getString());
    out += "\r\n\t\tPrivate domain name=";
    out += value;
  }
  // The user-name attributes carry codes 12 to 18; a non-zero code is returned as is, and text
  // stays untouched.
  if (const int code = appendUserNames(attrs, out)) return code;
  // The output is written only here, after every attribute has read.
  text = out;
  return 0;
}

int PGeneralNameUtil::appendUserNames(RBuiltInStandardAttributes& attrs, ByteString& out) {
  const uint32_t mask = attrs.getBitMask();
  ByteString value;
  if (mask & RBuiltInStandardAttributes::kOrganizationName) {
    value = attrs.getOrganization_name();
    if (appendAttribute(out, "\t\tOrganization name=", value, 12, attrs, "pBuiltInStandardAttrs") != 0) return 12;
  }
  if (mask & RBuiltInStandardAttributes::kNumericUserIdentifier) {
    value = attrs.getNumeric_user_identifier();
    if (appendAttribute(out, "\t\tNumeric user identifier=", value, 13, attrs, "pBuiltInStandardAttrs") != 0) {
      return 13;
    }
  }
  if (mask & RBuiltInStandardAttributes::kPersonalName) {
    RPersonalName& person = attrs.getPersonal_name();
    out += "\r\n\t\tPersonal name:";
    value = person.getSurName();
    // Surname is read without a mask check; only the given name, initials and generation qualifier
    // are optional.
    if (appendAttribute(out, "\t\t\tSurname=", value, 14, person, "pPersonalName") != 0) return 14;
    if (person.getBitMask() & RPersonalName::kGivenName) {
      value = person.getGiven_name();
      if (appendAttribute(out, "\t\t\tGiven name=", value, 15, person, "pPersonalName") != 0) return 15;
    }
    if (person.getBitMask() & RPersonalName::kInitials) {
      value = person.getInitials();
      if (appendAttribute(out, "\t\t\tInitials=", value, 16, person, "pPersonalName") != 0) return 16;
    }
    if (person.getBitMask() & RPersonalName::kGenerationQualifier) {
      value = person.getGeneration_qualifier();
      if (appendAttribute(out, "\t\t\tGeneration qualifier=", value, 17, person, "pPersonalName") != 0) return 17;
    }
  }
  if (mask & RBuiltInStandardAttributes::kOrganizationalUnitNames) {
    ROrganizationalUnitNames& units = attrs.getOrganizational_unit_names();
    out += "\r\n\t\tOrganizational unit names:";
    for (int i = 0; i < units.getCount(); ++i) {
      value = units.getOrganizationalUnitName(i);
      // Each unit goes on its own line, and the error state of units is checked after each read.
      if (appendAttribute(out, "\t\t\t", value, 18, units, "pOrgUnitNames") != 0) return 18;
    }
  }
  return 0;
}

int PGeneralNameUtil::appendAttribute(ByteString& out, const char* caption, const ByteString& value, int code,
                                      RObject& owner, const char* label) {
  if (owner.getError() != 0) {
    // The trace always names parseBuiltInStandardAttributes, including for calls from
    // appendUserNames, since the two together render one structure.
    return SET_ERROR(kClass, "parseBuiltInStandardAttributes", label, code, owner.getErrorMessage().getString());
  }
  out += "\r\n";
  out += caption;
  out += value;
  return 0;
}

int PGeneralNameUtil::parseBuiltInDomainDefinedAttributes(RBuiltInDomainDefinedAttributes& attrs,
                                                          ByteString& text) {
  const char* method = "parseBuiltInDomainDefinedAttributes";
  ByteString out = "\tBuilt in domain defined attributes:";
  ByteString line;
  // With a count of zero, only the header line is produced.
  for (int i = 0; i < attrs.getCount(); ++i) {
    const ByteString encoded = attrs.getExtAttr(i);
    if (attrs.getError() != 0) {
      return SET_ERROR(kClass, method, "pBuiltInDomainDefinedAttrs", 1, attrs.getErrorMessage().getString());
    }
    RBuiltInDomainDefinedAttribute attr;
    // Each step runs only while code is 0, so the first failing step (2 decode, 3 type, 4 value)
    // decides the code reported.
    int code = attr.fromASN1Object(encoded) != 0 ? 2 : 0;
    ByteString type, value;
    if (code == 0) {
      type = attr.getType();
      if (attr.getError() != 0) code = 3;
    }
    if (code == 0) {
      value = attr.getValue();
      if (attr.getError() != 0) code = 4;
    }
    if (code != 0) {
      return SET_ERROR(kClass, method, "builtInDomainDefinedAttr", code, attr.getErrorMessage().getString());
    }
    // The index in brackets pairs each Type line with its Value line, for example Type[0] and
    // Value[0].
    line.format("\r\n\t\tType[%d]=", i);
    out += line;
    out += type;
    line.format("\r\n\t\tValue[%d]=", i);
    out += line;
    out += value;
  }
  text = out;
  return 0;
}

int PGeneralNameUtil::parseExtensionAttributes(RExtensionAttributes& attrs, ByteString& text) {
  const char* method = "parseExtensionAttributes";
  ByteString out = "\tExtension attributes:";
  ByteString line;
  for (int i = 0; i < attrs.getCount(); ++i) {
    const ByteString encoded = attrs.getExtAttr(i);
    if (attrs.getError() != 0) return SET_ERROR(kClass, method, "pExtAttrs", 1, attrs.getErrorMessage().getString());
    RExtensionAttribute attr;
    if (attr.fromASN1Object(encoded) != 0) {
      return SET_ERROR(kClass, method, "extAttr", 2, attr.getErrorMessage().getString());
    }
    ByteString type;
    if (attr.getExtension_attribute_type(type) != 0) {
      return SET_ERROR(kClass, method, "builtInDomainDefinedAttr", 3, attr.getErrorMessage().getString());
    }
    // The value is the tagged encoding; the wrapper below strips its tag so that only the inner
    // encoding is shown as hex.
    const ByteString value = attr.getExtension_attribute_value();
    if (attr.getError() != 0) {
      return SET_ERROR(kClass, method, "builtInDomainDefinedAttr", 4, attr.getErrorMessage().getString());
    }
    ASN1Object wrapper;
    if (wrapper.fromASN1Object(asSequence(value)) != 0) {
      return SET_ERROR(kClass, method, "asnObj", 5, wrapper.getErrorMessage().getString());
    }
    line.format("\r\n\t\tType[%d]=", i);
    out += line;
    out += hexText(type);
    line.format("\r\n\t\tValue[%d]=", i);
    out += line;
    out += hexText(wrapper.getValue());
  }
  text = out;
  return 0;
}

namespace {

// A DirectoryString as code page 949 text: 0, 1 for a UTF8String that does
// not convert, 2 for a choice that is not shown.
int directoryText(RDirectoryString& name, ByteString& text) {
  ByteString ucs2;
  switch (name.getBitMask()) {
    case RDirectoryString::kTeletexString:
      // Teletex, Printable and Universal strings are copied as their octets, with no conversion.
      text = name.getTeletexString();
      return 0;
    case RDirectoryString::kPrintableString:
      text = name.getPrintableString();
      return 0;
    case RDirectoryString::kUniversalString:
      text = name.getUniversalString();
      return 0;
    case RDirectoryString::kUTF8String:
      ucs2 = name.getUtf8String();
      break;
    case RDirectoryString::kBMPString: {
      // Big-endian units, as the string type holds them.
      const ByteString units = name.getBmpString();
      // An odd length cannot hold whole 16-bit units and is reported as a conversion failure.
      if (units.getLength() % 2 != 0) return 1;
      for (int i = 0; i < units.getLength(); i += 2) {
        // Each unit is byte-swapped before conversion, so the octets 0xAC 0x00 are passed on as
        // 0x00 0xAC.
        ucs2 += static_cast<char>(units.getBytes()[i + 1]);
        ucs2 += static_cast<char>(units.getBytes()[i]);
      }
      break;
    }
    default:
      return 2;
  }
  return UUniCode::Unicode2KSC(ucs2, text) == 0 ? 0 : 1;
}

}  // namespace

int PGeneralNameUtil::parseEDIPartyName(const ByteString& name, ByteString& text) {
  const char* method = "parseEDIPartyName";
  REDIPartyName record;
  // Accepts the same three tag forms as the X.400 address.
  if (decodeTagged(record, name) != 0) {
    return SET_ERROR(kClass, method, "ediPartyName", 1, record.getErrorMessage().getString());
  }
  ByteString out, part;
  struct Member {
    RDirectoryString* name;
    const char* caption;
    int code;
  };
  // The name assigner is optional and is filled in only when its bit is set; the party name is
  // always present. Codes 2 and 3 tell which member failed, and the label tells whether it was the
  // conversion or the choice.
  Member members[2] = {{nullptr, "\tName Assigner=", 2}, {&record.getPartyName(), "\tParty Name=", 3}};
  if (record.getBitMask() & REDIPartyName::kNameAssigner) members[0].name = &record.getNameAssigner();
  for (const Member& m : members) {
    if (m.name == nullptr) continue;
    const int got = directoryText(*m.name, part);
    if (got == 1) return SET_ERROR(kClass, method, "UUniCode::Unicode2KSC", m.code, "UUniCode::Unicode2KSC is failed.");
    if (got == 2) return SET_ERROR(kClass, method, "pDirString", m.code, "Unknown type chosen.");
    out += m.caption;
    out += part;
    // A CRLF separates the name assigner line from the party name line that follows it.
    if (m.code == 2) out += "\r\n";
  }
  text = out;
  return 0;
}
