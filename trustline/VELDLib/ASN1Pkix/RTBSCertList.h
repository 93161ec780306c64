// TBSCertList ::= SEQUENCE {
//   version              Version OPTIONAL,
//   signature            AlgorithmIdentifier,
//   issuer               Name,
//   thisUpdate           Time,
//   nextUpdate           Time OPTIONAL,
//   revokedCertificates  SEQUENCE OF entry OPTIONAL,
//   crlExtensions        [0] EXPLICIT Extensions OPTIONAL }
// The entries stay encoded: the list is split once and an entry is decoded
// with RRevokedCertificate only when a caller reads it. Empty entry and
// extension lists are accepted and written when marked present.
#pragma once

#include "ASN1Integer.h"
#include "ASN1Sequence.h"
#include "RAlgorithmIdentifier.h"
#include "RExtensions.h"
#include "RObject.h"
#include "RRDNSequence.h"
#include "RRevokedCertificate.h"
#include "RTime.h"

class RTBSCertList : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char {
    kVersion = 0x01,
    kNextUpdate = 0x02,
    kRevokedCertificates = 0x04,
    kCrlExtensions = 0x08,
  };

  RTBSCertList();
  explicit RTBSCertList(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // 0 to 2; anything else is 1 "Wrong version!" and changes nothing.
  int setVersion(int version);
  // Through DER: 1 "data" when the argument does not encode, 2 under the
  // member's label.
  int setSignature(RAlgorithmIdentifier& signature);
  int setIssuer(RRDNSequence& issuer);
  int setThisUpdate(RTime& time);
  int setNextUpdate(RTime& time);
  int setCrlExtensions(RExtensions& extensions);
  // Appends an entry's encoding; 1 "data" when the entry does not encode.
  int addRevokedCertificate(RRevokedCertificate& entry);
  // Appends one encoded entry without a test.
  int addRevokedCertificate(const ByteString& entryDer);

  // 0 when never set or decoded; a value an int cannot hold gives 0 and
  // error code 1.
  int getVersion();
  RAlgorithmIdentifier& getSignature() { return m_signature; }
  RRDNSequence& getIssuer() { return m_issuer; }
  RTime& getThisUpdate() { return m_thisUpdate; }
  RTime& getNextUpdate() { return m_nextUpdate; }
  RExtensions& getCrlExtensions() { return m_crlExtensions; }
  // The encoding of entry `index`; outside the list 1 with an empty result.
  ByteString& getRevokedCertificate(int index);
  int getRevokedCertificateCount() const { return m_revokedCertificates.getComponentCount(); }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RAlgorithmIdentifier m_signature;
  RRDNSequence m_issuer;
  RTime m_thisUpdate;
  RTime m_nextUpdate;
  ASN1Sequence m_revokedCertificates;
  RExtensions m_crlExtensions;
};
