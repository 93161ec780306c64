// Name, held as its only alternative RDNSequence ::= SEQUENCE OF
// RelativeDistinguishedName: the RDNs' encodings, most significant first.
// The issuer and subject of certificates and CRLs; an empty name is
// accepted and written (30 00).
#pragma once

#include "RRelativeDistinguishedName.h"
#include "internal/RecordList.h"

class RRDNSequence : public veld::record::RSequenceOf<RRelativeDistinguishedName> {
 public:
  RRDNSequence();
  explicit RRDNSequence(const ByteString& der);

  bool isEmpty() const { return m_SEQ.getComponentCount() == 0; }
  // Both remove every RDN and the sequence's tagging.
  void clear();
  void reset();
};
