/*
 * Encodes and decodes the built-in standard attributes with hand-written loops over the shared
 * layout. Two APPLICATION-tagged names come first, then the context-tagged members [0] to [6].
 * m_ulBitMask records which members are present. toASN1Object writes only the set members, in
 * layout order, and readFresh sets a bit for each member it reads.
 */
#include "RBuiltInStandardAttributes.h"

#include "ASN1Sequence.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {

constexpr const char kClass[] = "RBuiltInStandardAttributes";
constexpr unsigned char kContextClass = 0x80;
constexpr unsigned char kApplicationClass = 0x40;
// The failure of the SEQUENCE itself when encoding; it has always shared
// its code with the terminal identifier's.
constexpr int kSequenceSite = 4;

}  // namespace

const Layout& RBuiltInStandardAttributes::layout() {
  using R = RBuiltInStandardAttributes;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_country_name, "country_name", kNoTypeTest, Presence::kOptional),
      R_FIELD(R, m_administration_domain_name, "administration_domain_name", kNoTypeTest,
              Presence::kOptional),
      R_FIELD(R, m_network_address, "network_address", Implicit(0), Presence::kOptional),
      R_FIELD(R, m_terminal_identifier, "terminal_identifier", Implicit(1), Presence::kOptional),
      R_FIELD(R, m_private_domain_name, "private_domain_name", Explicit(2), Presence::kOptional),
      R_FIELD(R, m_organization_name, "organization_name", Implicit(3), Presence::kOptional),
      R_FIELD(R, m_numeric_user_identifier, "numeric_user_identifier", Implicit(4),
              Presence::kOptional),
      R_FIELD(R, m_personal_name, "personal_name", ImplicitSet(5), Presence::kOptional),
      R_FIELD(R, m_organizational_unit_names, "organizational_unit_names", ImplicitSequence(6),
              Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RBuiltInStandardAttributes, NoCountTest(), kFields);
  return kLayout;
}

RBuiltInStandardAttributes::RBuiltInStandardAttributes() : m_ulBitMask(0) {}

R_RECORD_BASICS(RBuiltInStandardAttributes);

int RBuiltInStandardAttributes::readFresh(const ByteString& der) {
  const Layout& l = layout();
  ASN1Sequence seq;
  if (seq.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, "fromASN1Object", "asnSeq", 1, seq.getErrorMessage().getString());
  }
  // The input's outer tagging is recorded on the record, and toASN1Object applies it to the
  // SEQUENCE again.
  Access::takeTagging(*this, seq);
  const int n = seq.getComponentCount();
  int index = 0;
  // The two APPLICATION-tagged names lead, each when its tag is there.
  struct Leading {
    int applicationTag;
    int takeSite;  // then reading it generically, then decoding it (+3)
  };
  // The take sites are 3 for the country name and 7 for the administration domain name. A failed
  // member decode adds 3, giving 6 or 10.
  const Leading leading[] = {{1, 3}, {2, 7}};
  for (int k = 0; k < 2 && index < n; ++k) {
    const Field& f = l.first[k];
    const ByteString component = seq.getComponent(index);
    if (seq.getError() != 0) {
      return SET_ERROR(kClass, "fromASN1Object", "asnSeq", leading[k].takeSite,
                       seq.getErrorMessage().getString());
    }
    ASN1Object element;
    if (element.fromASN1Object(component) != 0) {
      return SET_ERROR(kClass, "fromASN1Object", "asnObj", leading[k].takeSite + 1,
                       element.getErrorMessage().getString());
    }
    // A component that is not a tagged APPLICATION element with the expected number is skipped
    // without advancing index. The next leading name, or else the context loop, then tests the
    // same component; for example, an administration name at index 0 is read on the second pass.
    if (element.getTagClass() != kApplicationClass || element.getTaggedType() == ASN1_UNTAGGED ||
        element.getOptionTagNo() != leading[k].applicationTag) {
      continue;
    }
    MemberRef member = f.member(*this);
    // No tagging is passed, because the APPLICATION tag is part of the member's own encoding.
    if (member.decode(component, Tagging::kNone) != 0) {
      return SET_ERROR(kClass, "fromASN1Object", f.label, leading[k].takeSite + 3, member.errorText());
    }
    m_ulBitMask |= bitOf(layout(), f);
    ++index;
  }
  // Then the context-tagged attributes, in tag order.
  int expected = 0;
  for (; index < n && expected <= 6; ++index) {
    const ByteString component = seq.getComponent(index);
    // takeSite is fixed before expected advances, so a failure to take a component reports the
    // slot after the last member read: 13 once [0] has been read.
    const int takeSite = 11 + 2 * expected;
    if (seq.getError() != 0) {
      return SET_ERROR(kClass, "fromASN1Object", "asnSeq", takeSite, seq.getErrorMessage().getString());
    }
    // A component counts as context-tagged only when getComponentType returns -2 and the top two
    // bits of its first octet equal 0x80 (an octet A2 gives A2 & C0 = 80). A component that is not
    // context-tagged gets number -1.
    const bool context = seq.getComponentType(index) == -2 && (component.getBytes()[0] & 0xC0) == kContextClass;
    const int number = context ? seq.getOptionNo(index) : -1;
    while (expected <= 6 && expected != number) ++expected;
    // A number of -1, a number above 6, or a number below expected runs expected past 6. That
    // component and every later one are then left unread, and the decode still returns 0; with
    // tags [3] then [1], the [1] ends the loop.
    if (expected > 6) break;
    // Slot expected maps to field 2 + expected: [0] is the network address, and so on through [6],
    // the organizational unit names.
    const Field& f = l.first[2 + expected];
    MemberRef member = f.member(*this);
    // A decode failure reports 12 + 2 * expected, for example 18 for the organization name at [3].
    if (member.decode(component, f.tagging(), f.tagNo(), f.tagging() == Tagging::kNone) != 0) {
      return SET_ERROR(kClass, "fromASN1Object", f.label, 12 + 2 * expected, member.errorText());
    }
    // The field's tagging is set on the member after decoding, so it is in place when toASN1Object
    // encodes the member.
    member.tag(f.tagging(), f.tagNo());
    m_ulBitMask |= bitOf(layout(), f);
    // Moving past the slot just filled means a repeated tag number ends the loop.
    ++expected;
  }
  return 0;
}

ByteString& RBuiltInStandardAttributes::toASN1Object() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  const Layout& l = layout();
  ASN1Sequence seq;
  int site = 1;
  // site counts every field, present or not, so a failure code is the field's position in the
  // layout: 1 for the country name up to 9 for the organizational unit names.
  for (const Field* f = l.first; f != l.last; ++f, ++site) {
    if ((m_ulBitMask & bitOf(l, *f)) == 0) continue;
    MemberRef member = f->member(*this);
    const ByteString* der = member.encode(f->tagging(), f->tagNo());
    // A member that fails to encode or to join the SEQUENCE stops the encode, with code site and
    // an empty result.
    if (der == nullptr || seq.addComponent(*der, -1) != 0) {
      m_nErrorCode = site;
      SET_ERROR(kClass, "toASN1Object", f->label, site,
                der == nullptr ? member.errorText() : seq.getErrorMessage().getString());
      return m_bsResult;
    }
  }
  Access::applyTagging(*this, seq, false);
  const ByteString& der = seq.toASN1Object();
  if (seq.getError() != 0) {
    m_nErrorCode = kSequenceSite;
    SET_ERROR(kClass, "toASN1Object", "asnSeq", kSequenceSite, seq.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = der;
  return m_bsResult;
}

int RBuiltInStandardAttributes::setCountry_name(RCountryName& name) {
  return setMember(*this, layout(), R_SITE, m_country_name, name, &m_ulBitMask);
}
int RBuiltInStandardAttributes::setAdministration_domain_name(RAdministrationDomainName& name) {
  return setMember(*this, layout(), R_SITE, m_administration_domain_name, name, &m_ulBitMask);
}
int RBuiltInStandardAttributes::setPrivate_domain_name(RPrivateDomainName& name) {
  return setMember(*this, layout(), R_SITE, m_private_domain_name, name, &m_ulBitMask);
}
int RBuiltInStandardAttributes::setPersonal_name(RPersonalName& name) {
  return setMember(*this, layout(), R_SITE, m_personal_name, name, &m_ulBitMask);
}
int RBuiltInStandardAttributes::setOrganizational_unit_names(ROrganizationalUnitNames& names) {
  return setMember(*this, layout(), R_SITE, m_organizational_unit_names, names, &m_ulBitMask);
}

// The method text only becomes the label under which a failure is logged; setPrimitive receives
// m_ulBitMask for the member's bit.
int RBuiltInStandardAttributes::setString(const char* method, ASN1Object& member,
                                          const ByteString& text) {
  // The string refuses a text it cannot hold and keeps its value then.
  return setPrimitive(*this, layout(), Site{__FILE__, __LINE__, method}, member,
                      member.setValue(text), &m_ulBitMask);
}
int RBuiltInStandardAttributes::setNetwork_address(const ByteString& text) {
  return setString("setNetwork_address", m_network_address, text);
}
// Callers' logs have always shown this setter under the member before it.
int RBuiltInStandardAttributes::setTerminal_identifier(const ByteString& text) {
  return setString("m_network_address", m_terminal_identifier, text);
}
int RBuiltInStandardAttributes::setOrganization_name(const ByteString& text) {
  return setString("setOrganization_name", m_organization_name, text);
}
int RBuiltInStandardAttributes::setNumeric_user_identifier(const ByteString& text) {
  return setString("setNumeric_user_identifier", m_numeric_user_identifier, text);
}

// Copies the member's value whatever m_ulBitMask says and resets the error code to 0. The returned
// reference is the shared m_bsResult.
ByteString& RBuiltInStandardAttributes::text(ASN1Object& member) {
  m_nErrorCode = 0;
  m_bsResult = member.getValue();
  return m_bsResult;
}
ByteString& RBuiltInStandardAttributes::getNetwork_address() { return text(m_network_address); }
ByteString& RBuiltInStandardAttributes::getTerminal_identifier() { return text(m_terminal_identifier); }
ByteString& RBuiltInStandardAttributes::getOrganization_name() { return text(m_organization_name); }
ByteString& RBuiltInStandardAttributes::getNumeric_user_identifier() {
  return text(m_numeric_user_identifier);
}
