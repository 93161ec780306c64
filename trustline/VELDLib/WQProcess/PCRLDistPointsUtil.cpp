/*
 * Decodes a CRL distribution points extension value into readable text, one block per point
 * separated by CRLF. While it walks the points, showNames keeps the first full names, sorts URIs
 * into an HTTP or an LDAP slot, and keeps the CRL issuer's directory name as a Name's DER. getURL
 * splits the held address afterwards, and getFullName and getCRLIssuer write into the shared
 * m_bsResult. A reference returned by one of those two is therefore overwritten by the next call
 * to either.
 */
#include "PCRLDistPointsUtil.h"

#include <cstring>

#include "ASN1Object.h"
#include "AsciiText.h"
#include "PGeneralNameUtil.h"
#include "RCRLDistPointsSyntax.h"
#include "RDistributionPoint.h"
#include "RGeneralName.h"
#include "RRDNSequence.h"
#include "UDNSettings.h"

namespace {

constexpr const char kClass[] = "PCRLDistPointsUtil";

// One reason bit: which octet of the ReasonFlags BIT STRING holds it, the mask within that octet,
// and the text appended when it is set.
struct Reason {
  int octet;
  unsigned char bit;
  const char* name;
};
constexpr Reason kReasons[] = {
    {0, 0x80, " unused,"},           {0, 0x40, " keyCompromise,"},
    {0, 0x20, " cACompromise,"},     {0, 0x10, " affiliationChanged,"},
    {0, 0x08, " superseded,"},       {0, 0x04, " cessationOfOperation,"},
    {0, 0x02, " certificateHold,"},  {0, 0x01, " privilegeWithdrawn,"},
    {1, 0x80, " aACompromise,"},
};

}  // namespace

PCRLDistPointsUtil::PCRLDistPointsUtil() : m_nFullNameCnt(0) {}
PCRLDistPointsUtil::~PCRLDistPointsUtil() = default;

int PCRLDistPointsUtil::parseCRLDistributionPoint(const ByteString& value, ByteString& text) {
  const char* method = "parseCRLDistributionPoint";
  // No result may depend on an earlier value.
  m_nFullNameCnt = 0;
  // Clears every slot, including the spare one past the three that are filled.
  for (ByteString& name : m_bsFullNames) name.clear();
  m_bsHttpURL.clear();
  m_bsLdapURL.clear();
  m_bsCRLIssuer.clear();
  RCRLDistPointsSyntax points;
  if (points.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, method, "crlDistributionPointsSyntax", 1, points.getErrorMessage().getString());
  }
  text.clear();
  ByteString one;
  // Each point's text replaces `one`, and CRLF separates points, so the last point has no trailing
  // break.
  for (int i = 0; i < points.getCount(); ++i) {
    const ByteString point = points.get(i);
    if (points.getError() != 0) {
      return SET_ERROR(kClass, method, "crlDistributionPointsSyntax", 2, points.getErrorMessage().getString());
    }
    if (makeDistributionPointMessage(i + 1, point, one) != 0) {
      return SET_ERROR(kClass, method, "tihs", 3, m_bsErrorMsg.getString());
    }
    text += one;
    if (i + 1 < points.getCount()) text += "\r\n";
  }
  return 0;
}

void PCRLDistPointsUtil::keepAddress(unsigned char choice, const ByteString& value) {
  if (choice == RGeneralName::kUniformResourceIdentifier) setURL(value);
}

int PCRLDistPointsUtil::makeDistributionPointMessage(int number, const ByteString& pointDer,
                                                     ByteString& text) {
  const char* method = "makeDistributionPointMessage";
  RDistributionPoint point;
  if (point.fromASN1Object(pointDer) != 0) {
    return SET_ERROR(kClass, method, "distributionPoint", 1, point.getErrorMessage().getString());
  }
  // format replaces whatever `text` held, so the caller's buffer starts with this point's header.
  text.format("[%d] CRL Distribution Point\r\n", number);
  if (point.getBitMask() & RDistributionPoint::kDistributionPoint) {
    text += "     Distribution Point Name:\r\n";
    RDistributionPointName& name = point.getDistributionPoint();
    if (name.getBitMask() == RDistributionPointName::kFullName) {
      text += "\t     Full Name: \r\n";
      const int code = showNames(name.getFullName(), "\t          ", false, text);
      if (code != 0) return code;
    } else if (name.getBitMask() == RDistributionPointName::kNameRelativeToCRLIssuer) {
      text += "\t     Issuer RDN \r\n";
    }
  }
  if (point.getBitMask() & RDistributionPoint::kReasons) {
    text += "\r\n     CRL Reason=";
    ByteString flags;
    int unused = 0;
    if (point.getReasons(flags, &unused) != 0) {
      return SET_ERROR(kClass, method, "distributionPoint", 4, point.getErrorMessage().getString());
    }
    bool any = false;
    for (const Reason& r : kReasons) {
      // The octet bound stops a one-octet BIT STRING from reading aACompromise's octet.
      if (r.octet < flags.getLength() && (flags.getBytes()[r.octet] & r.bit) != 0) {
        text += r.name;
        any = true;
      }
    }
    // Turns the last name's trailing comma into a space: flags 0x60 give " keyCompromise,
    // cACompromise ".
    if (any) text.setAt(text.getLength() - 1, ' ');
  }
  if (point.getBitMask() & RDistributionPoint::kCRLIssuer) {
    text += "\r\n     CRL Issuer:\r\n";
    const int code = showNames(point.getCRLIssuer(), "\t     ", true, text);
    if (code != 0) return code;
    // A CRL issuer list with no directory name leaves m_bsCRLIssuer empty, and that is refused
    // with 5.
    if (m_bsCRLIssuer.getLength() == 0) return SET_ERROR(kClass, method, "m_bsCRLIssuer", 5, "The ");
  }
  return 0;
}

int PCRLDistPointsUtil::showNames(RGeneralNames& names, const char* indent, bool isIssuer, ByteString& text) {
  // Its trace carries the caller's method name, since its codes are that method's codes 2 to 4.
  const char* method = "makeDistributionPointMessage";
  PGeneralNameUtil util;
  unsigned char choice = 0;
  ByteString label, value;
  for (int i = 0; i < names.getCount(); ++i) {
    const ByteString name = names.get(i);
    if (names.getError() != 0) {
      return SET_ERROR(kClass, method, "pGeneralNames", 2, names.getErrorMessage().getString());
    }
    if (util.parseGeneralName(name, choice, label, value) != 0) {
      return SET_ERROR(kClass, method, "generalNameUtil", 3, util.getErrorMessage().getString());
    }
    if (!isIssuer) {
      keepAddress(choice, value);
      // Every full name counts as an address candidate, but only the first three are kept as full
      // names; further ones are dropped silently.
      if (m_nFullNameCnt < kMaxFullNames) m_bsFullNames[m_nFullNameCnt++] = value;
    }
    // The label comes only from the first name, and later names show their value alone.
    if (i == 0) {
      text += indent;
      text += label;
    }
    if (choice == RGeneralName::kOtherName) {
      text += value.toHex();
    } else if (choice == RGeneralName::kDirectoryName) {
      text += isIssuer ? "          " : "               ";
      text += value;
      if (isIssuer) {
        RGeneralName record;
        if (record.fromASN1Object(name) != 0) {
          return SET_ERROR(kClass, method, "generalNameUtil", 4, record.getErrorMessage().getString());
        }
        // The Name inside the [4] tag, kept as a plain Name's DER.
        ByteString held = record.getDirectoryName();
        // Rewriting the first octet to a SEQUENCE tag lets ASN1Object read the element; its value,
        // the inner Name, is checked as an RDN sequence and then kept.
        held.setAt(0, 0x30);
        ASN1Object outer;
        RRDNSequence dn;
        if (outer.fromASN1Object(held) != 0 || dn.fromASN1Object(outer.getValue()) != 0) {
          return SET_ERROR(
              kClass, method, "generalNameUtil", 4,
              outer.getError() != 0 ? outer.getErrorMessage().getString() : dn.getErrorMessage().getString());
        }
        // A later directory name in the same issuer list replaces an earlier one.
        m_bsCRLIssuer = outer.getValue();
      }
    } else {
      text += value;
    }
    if (i + 1 < names.getCount()) text += "\r\n";
  }
  return 0;
}

ByteString& PCRLDistPointsUtil::getDistributionPointURL() {
  return m_bsHttpURL.getLength() > 0 ? m_bsHttpURL : m_bsLdapURL;
}

void PCRLDistPointsUtil::setURL(const ByteString& address) {
  // Only a leading 'h' marks HTTP, and every other URI goes to the LDAP slot; a later URI of the
  // same kind replaces the earlier one.
  if (address.getLength() > 0 && address.getBytes()[0] == 'h') {
    m_bsHttpURL = address;
  } else {
    m_bsLdapURL = address;
  }
}

int PCRLDistPointsUtil::getURL(int& transport, ByteString& host, int& port, ByteString& path) {
  const char* method = "getURL";
  transport = 0;
  host.clear();
  port = 0;
  path.clear();
  const ByteString address = getDistributionPointURL();
  // No held address is no error: 0 with transport 0 and empty outputs.
  if (address.getLength() == 0) return 0;
  const int schemeEnd = address.find("://");
  if (schemeEnd < 0) return SET_ERROR(kClass, method, "pszTransPort", 1, "Transport is NOT Specified");
  ByteString scheme = address.subString(0, schemeEnd);
  for (int i = 0; i < scheme.getLength(); ++i) {
    scheme.setAt(i, ascii::Lower(scheme.getBytes()[i]));
  }
  int kind = 0;
  if (scheme == "http") kind = 1;
  if (scheme == "ldap") kind = 2;
  if (kind == 0) {
    ByteString message;
    message.format("Not Supplied Transport : %s", scheme.getString());
    return SET_ERROR(kClass, method, "pszTransPort", 2, message.getString());
  }
  // The authority runs to the first '/'; a ':' after it belongs to the
  // path and never names a port.
  const int start = schemeEnd + 3;
  const char* rest = address.getString() + start;
  const int restLength = address.getLength() - start;
  int slash = 0;
  while (slash < restLength && rest[slash] != '/') ++slash;
  int hostEnd = 0;
  if (slash > 0 && rest[0] == '[') {
    while (hostEnd < slash && rest[hostEnd] != ']') ++hostEnd;
    if (hostEnd < slash) ++hostEnd;
  }
  while (hostEnd < slash && rest[hostEnd] != ':') ++hostEnd;
  int number = kind == 1 ? 80 : 389;
  if (hostEnd < slash) {
    const int digits = slash - hostEnd - 1;
    long value = 0;
    // At most five digits keeps `value` small before the range test; an empty port as in "h:/" has
    // 0 digits and is refused.
    bool ok = digits > 0 && digits <= 5;
    for (int i = 0; ok && i < digits; ++i) {
      const char c = rest[hostEnd + 1 + i];
      ok = c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    if (!ok || value < 1 || value > 65535) {
      ByteString message;
      ByteString portText(rest + hostEnd + 1, digits);
      message.format("Port(%s) is not a number from 1 to 65535", portText.getString());
      return SET_ERROR(kClass, method, "pszPort", 3, message.getString());
    }
    number = static_cast<int>(value);
  }
  transport = kind;
  host = ByteString(rest, hostEnd);
  port = number;
  if (slash < restLength) {
    path = kind == 1 ? ByteString(rest + slash, restLength - slash)
                     : ByteString(rest + slash + 1, restLength - slash - 1);
  }
  return 0;
}

ByteString& PCRLDistPointsUtil::getFullName(int index) {
  m_bsResult.clear();
  if (index >= 0 && index < m_nFullNameCnt) m_bsResult = m_bsFullNames[index];
  return m_bsResult;
}

ByteString& PCRLDistPointsUtil::getCRLIssuer(bool asText) {
  if (m_bsCRLIssuer.getLength() == 0 || !asText) return m_bsCRLIssuer;
  const char* method = "getCRLIssuer";
  RRDNSequence name;
  if (name.fromASN1Object(m_bsCRLIssuer) != 0) {
    // Sets the kept error code, because the return value is the result string.
    m_nErrorCode = SET_ERROR(kClass, method, "rdnSequence", 2, name.getErrorMessage().getString());
    m_bsResult.clear();
    return m_bsResult;
  }
  if (UDNSettings::RDN2Str(name, m_bsResult) != 0) {
    m_nErrorCode = SET_ERROR(kClass, method, "UDNSettings::RDN2Str", 3, "Making DN string is failed.");
    m_bsResult.clear();
    return m_bsResult;
  }
  return m_bsResult;
}
