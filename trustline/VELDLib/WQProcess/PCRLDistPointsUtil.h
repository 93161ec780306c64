// The value of a certificate's CRL distribution points extension: a
// readable text of every point, the HTTP and LDAP addresses given as URIs,
// the first full names, the CRL issuer's directory name, and an address
// split into transport, host, port and path.
//
// `PCRLDistPointsUtil` writes the text of each distribution point and keeps
// its HTTP and LDAP URIs, the first three full names and the CRL issuer's
// directory name (as a plain Name); each parse starts clean. `getURL` takes
// the host up to the first "/" after "://" and a port only inside that part
// ("http://h/a:b" is host h, port 80, path /a:b); a port text that is no
// number from 1 to 65535 is refused with 3.
#pragma once

#include "PObject.h"

class RGeneralNames;

class PCRLDistPointsUtil : public PObject {
 public:
  PCRLDistPointsUtil();
  ~PCRLDistPointsUtil() override;

  // Starts clean: addresses, full names and CRL issuer of an earlier value
  // are dropped. `text` is emptied first and on failure keeps the points
  // before the failing one. 1 the value does not decode, 2 a point cannot
  // be taken, 3 a point's text cannot be made.
  int parseCRLDistributionPoint(const ByteString& value, ByteString& text);
  // The text of point `number` (replaces `text`). 1 the point does not
  // decode, 2 a name cannot be taken, 3 a name cannot be shown, 4 the
  // reasons or a CRL issuer name do not read, 5 no CRL issuer name is a
  // directory name.
  int makeDistributionPointMessage(int number, const ByteString& point, ByteString& text);
  // The HTTP address when one is held, else the LDAP one.
  ByteString& getDistributionPointURL();
  // Splits that address: transport 1 HTTP, 2 LDAP; the host runs to the
  // first ':' or '/' after "://", a port is read only there (1 to 65535;
  // 80 or 389 when absent) and the path is what follows the '/' (with its
  // '/' for HTTP). 0 with transport 0 when no address is held; 1 no "://",
  // 2 another transport, 3 a port text that is no number from 1 to 65535.
  int getURL(int& transport, ByteString& host, int& port, ByteString& path);
  int getFullNameCnt() const { return m_nFullNameCnt; }
  // Empty outside 0 to count - 1.
  ByteString& getFullName(int index);
  void setURL(const ByteString& address);
  // The DER of the CRL issuer's directory name, or with `asText` its DN
  // text (kept error code 2 when it does not decode, 3 when it cannot be
  // written).
  ByteString& getCRLIssuer(bool asText);

 private:
  static constexpr int kMaxFullNames = 3;

  void keepAddress(unsigned char choice, const ByteString& value);
  // One list of names of a point appended to `text`, the label once before
  // the first name: the full names (kept as addresses and full names) or
  // the CRL issuer (its directory name kept). Codes 2 to 4 of
  // makeDistributionPointMessage.
  int showNames(RGeneralNames& names, const char* indent, bool isIssuer, ByteString& text);

  ByteString m_bsHttpURL;
  ByteString m_bsLdapURL;
  int m_nFullNameCnt;
  ByteString m_bsFullNames[kMaxFullNames + 1];
  ByteString m_bsCRLIssuer;
};
