// CRLDistributionPoints ::= SEQUENCE OF DistributionPoint
// Held as the points' encodings; a caller decodes one it takes out. The
// list may be empty.
#pragma once

#include "RDistributionPoint.h"
#include "internal/RecordList.h"

class RCRLDistPointsSyntax : public veld::record::RSequenceOf<RDistributionPoint> {
 public:
  RCRLDistPointsSyntax();
  explicit RCRLDistPointsSyntax(const ByteString& der);
};
