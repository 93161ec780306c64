// CertificateRevocationLists ::= SET OF CertificateList
// Elements are held as their encodings in the order added (never sorted)
// and read with RCertificateList; an empty set is accepted.
#pragma once

#include "RCertificateList.h"
#include "internal/RecordList.h"

class RCertificateRevocationLists : public veld::record::RSetOf<RCertificateList> {
 public:
  RCertificateRevocationLists();
  explicit RCertificateRevocationLists(const ByteString& der);

  // Appends the element's encoding untagged; 1 "data" when it does not encode.
  int addCertificateRevocationList(RCertificateList& element);
  // The encoding of element `index` (from 0); 1 "m_SET" outside the list.
  ByteString& getCertificateRevocationList(int index);
};
