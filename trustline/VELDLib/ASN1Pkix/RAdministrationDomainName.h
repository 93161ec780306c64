// AdministrationDomainName ::= [APPLICATION 2] CHOICE { numeric NumericString,
//                                                      printable PrintableString }
// The APPLICATION tag rides on the string.
#pragma once

#include "internal/StringChoice.h"

class RAdministrationDomainName : public veld::record::StringChoice {
 public:
  RAdministrationDomainName();
  explicit RAdministrationDomainName(const ByteString& der);
  int fromASN1Object(const ByteString& der) override;

  // Chooses the numeric or the printable form; 1 when the string type
  // refuses the text (the record is left as it was).
  int setNumeric(const ByteString& text);
  int setPrintable(const ByteString& text);
  // The texts held; empty for a form not held. They do not look at the choice.
  ByteString& getNumeric();
  ByteString& getPrintable();
};
