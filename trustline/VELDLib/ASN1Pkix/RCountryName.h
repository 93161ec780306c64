// CountryName ::= [APPLICATION 1] CHOICE { x121-dcc-code NumericString,
//                                         iso-3166-alpha2-code PrintableString }
// The country of an X.400 address; the APPLICATION tag rides on the string.
#pragma once

#include "internal/StringChoice.h"

class RCountryName : public veld::record::StringChoice {
 public:
  RCountryName();
  explicit RCountryName(const ByteString& der);
  int fromASN1Object(const ByteString& der) override;

  // Chooses the numeric or the printable form; 1 when the string type
  // refuses the text (the record is left as it was).
  int setX121_dcc_code(const ByteString& text);
  int setIso_3166_alpha2_code(const ByteString& text);
  // The texts held; empty for a form not held. They do not look at the choice.
  ByteString& getX121_dcc_code();
  ByteString& getIso_3166_alpha2_code();
};
