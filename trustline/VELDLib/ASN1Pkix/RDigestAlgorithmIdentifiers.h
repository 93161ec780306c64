// DigestAlgorithmIdentifiers ::= SET OF DigestAlgorithmIdentifier
// Elements are held as their encodings in the order added (never sorted)
// and read with RAlgorithmIdentifier; an empty set is accepted.
#pragma once

#include "RAlgorithmIdentifier.h"
#include "internal/RecordList.h"

class RDigestAlgorithmIdentifiers : public veld::record::RSetOf<RAlgorithmIdentifier> {
 public:
  RDigestAlgorithmIdentifiers();
  explicit RDigestAlgorithmIdentifiers(const ByteString& der);

  // Appends the element's encoding untagged; 1 "data" when it does not encode.
  int addDigestAlgorithmIdentifier(RAlgorithmIdentifier& element);
  // The encoding of element `index` (from 0); 1 "m_SET" outside the list.
  ByteString& getDigestAlgorithmIdentifier(int index);
};
