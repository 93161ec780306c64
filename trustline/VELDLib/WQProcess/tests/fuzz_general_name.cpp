// Feeds arbitrary bytes to the general-name texts as a name read from a
// certificate: parseGeneralName and, for an otherName, parseOtherName must
// never crash, and a name that reads gives a choice of its alternatives and
// a caption. The same bytes go to the X.400 and EDI readers directly.
// Below 10,000 inputs a second (about 2,400 on a quiet machine): each input
// goes through four readers, each decoding records and formatting texts.
#include "PGeneralNameUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const ByteString input(data, static_cast<int>(size));
  for (int blanks : {0, 2}) {
    PGeneralNameUtil util(blanks, blanks * 8);
    unsigned char choice = 0;
    ByteString caption, value, text;
    if (util.parseGeneralName(input, choice, caption, value) == 0) {
      if (choice < 1 || choice > 9 || caption.getLength() == 0) abort();
      if (choice == 1) util.parseOtherName(value, text);
    }
    util.parseOtherName(input, text);
    util.parseX400Address(input, text);
    util.parseEDIPartyName(input, text);
  }
  return 0;
}
