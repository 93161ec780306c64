// PrivateDomainName ::= CHOICE { numeric NumericString, printable PrintableString }
// Untagged itself; inside an address it is written under the record's [2]
// EXPLICIT tag, which decoding takes from the input.
#pragma once

#include "internal/StringChoice.h"

class RPrivateDomainName : public veld::record::StringChoice {
 public:
  RPrivateDomainName();
  explicit RPrivateDomainName(const ByteString& der);
  int fromASN1Object(const ByteString& der) override;

  // Chooses the numeric or the printable form; 1 when the string type
  // refuses the text (the record is left as it was).
  int setNumeric(const ByteString& text);
  int setPrintable(const ByteString& text);
  // The texts held; empty for a form not held. They do not look at the choice.
  ByteString& getNumeric();
  ByteString& getPrintable();
};
