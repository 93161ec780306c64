// EDIPartyName ::= SEQUENCE { nameAssigner [0] DirectoryString OPTIONAL,
//                             partyName [1] DirectoryString }
// Both strings are written EXPLICIT (a context tag around the string). A
// lone component must be the party name.
#pragma once

#include "RDirectoryString.h"

class REDIPartyName : public RObject {
 public:
  enum : unsigned char { kNameAssigner = 0x01 };

  REDIPartyName();
  R_RECORD_INTERFACE(REDIPartyName);

  // Copied through DER and tagged [0] or [1]: 1 "data" when the argument
  // does not encode, 2 when it does not read back (the member stays).
  int setNameAssigner(RDirectoryString& name);
  int setPartyName(RDirectoryString& name);

  RDirectoryString& getNameAssigner() { return m_nameAssigner; }
  RDirectoryString& getPartyName() { return m_partyName; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RDirectoryString m_nameAssigner;
  RDirectoryString m_partyName;
};
