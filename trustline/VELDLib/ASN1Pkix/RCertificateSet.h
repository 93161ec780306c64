// CertificateSet ::= SET OF CertificateChoices
// Elements are held as their encodings in the order added (never sorted)
// and read with RCertificateChoices; an empty set is accepted.
#pragma once

#include "RCertificateChoices.h"
#include "internal/RecordList.h"

class RCertificateSet : public veld::record::RSetOf<RCertificateChoices> {
 public:
  RCertificateSet();
  explicit RCertificateSet(const ByteString& der);

  // Appends the element's encoding untagged; 1 "data" when it does not encode.
  int addCertificateChoices(RCertificateChoices& element);
  // The encoding of element `index` (from 0); 1 "m_SET" outside the list.
  ByteString& getCertificateChoices(int index);
};
