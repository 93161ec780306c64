// The value of a PKCS#12 bag (SafeBag, CertBag, CRLBag): the whole encoding
// of any value, written inside [0] EXPLICIT and read back out of it. The
// three bags report the same four sites under labels and texts of their own.
#pragma once

#include "ByteString.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {

// What one bag class says when its value cannot be read.
struct BagValueTexts {
  const char* label;         // the inner SEQUENCE's label ("asnBagValue", ...)
  const char* notTagged0;    // the component is not [0]
  const char* notOneInside;  // the [0] does not hold exactly one element
  int line;                  // where the bag's table says so
};

// Reads the value at the decoder's running index and site: the component
// must be context-tagged 0 (else the fourth site, under "asnSeq"), is taken
// out (first site), read as a SEQUENCE (second site) of exactly one element
// (third site), whose whole encoding becomes `value`. Uses four sites.
int readBagValue(Decoder& d, const BagValueTexts& texts, ByteString& value);

// Writes the value as the next component, 0xA0 around the held encoding.
// Uses one site (the bag's own label's), which cannot fail.
void writeBagValue(Encoder& e, const BagValueTexts& texts, const ByteString& value);

// A whole bag whose table holds its identifier first and the members after
// the value (if any) next: the SEQUENCE, the count, the identifier, the
// value, the rest. The bag's readFresh calls it on its fresh record.
int decodeBag(RObject& self, uint32_t* bits, const Layout& layout, const BagValueTexts& texts,
              ByteString& value, const ByteString& der);
ByteString& encodeBag(RObject& self, uint32_t bits, const Layout& layout, const BagValueTexts& texts,
                      const ByteString& value);

}  // namespace record
}  // namespace veld
