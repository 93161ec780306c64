// Feeds arbitrary bytes to the decoders of the ASN.1 layer, to the sequence
// split and its components, and to the text parsers of the identifier and
// time types; then encodes what was decoded and decodes into the same
// objects again.
#include "ASN1BMPString.h"
#include "ASN1BitString.h"
#include "ASN1Boolean.h"
#include "ASN1Enumerated.h"
#include "ASN1GeneralizedTime.h"
#include "ASN1IA5String.h"
#include "ASN1Integer.h"
#include "ASN1Null.h"
#include "ASN1NumericString.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "ASN1PrintableString.h"
#include "ASN1Sequence.h"
#include "ASN1Set.h"
#include "ASN1T61String.h"
#include "ASN1UTCTime.h"
#include "ASN1UTF8String.h"
#include "ASN1VisibleString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void exercise(ASN1Object& o, const ByteString& der) {
  if (o.fromASN1Object(der) == 0) {
    o.getValue();
    o.toASN1Object();
    // Reused: its own value (often another element) and then the input again.
    o.fromASN1Object(o.getValue());
    o.fromASN1Object(der);
    o.toASN1Object();
  }
}

// One decoder of the layer, with the reads its type adds.
void decodeWith(unsigned which, const ByteString& der) {
  switch (which % 19) {
    case 0: { ASN1Object o; exercise(o, der); break; }
    case 1: {
      ASN1Integer o;
      exercise(o, der);
      o.getInteger();
      ByteString big;
      o.getBigInteger(big, false);
      break;
    }
    case 2: { ASN1Enumerated o; exercise(o, der); break; }
    case 3: { ASN1Boolean o; exercise(o, der); o.getBoolean(); break; }
    case 4: { ASN1Null o; exercise(o, der); break; }
    case 5: {
      ASN1BitString o;
      exercise(o, der);
      int unused = 0;
      o.getBitString(unused);
      break;
    }
    case 6: { ASN1OctetString o; exercise(o, der); break; }
    case 7: { ASN1ObjectIdentifier o; exercise(o, der); o.getOID(' '); break; }
    case 8: { ASN1PrintableString o; exercise(o, der); break; }
    case 9: { ASN1IA5String o; exercise(o, der); break; }
    case 10: { ASN1NumericString o; exercise(o, der); break; }
    case 11: { ASN1VisibleString o; exercise(o, der); break; }
    case 12: { ASN1T61String o; exercise(o, der); break; }
    case 13: { ASN1BMPString o; exercise(o, der); break; }
    case 14: { ASN1UTF8String o; exercise(o, der); o.getUnicode(); break; }
    case 15: { ASN1UTCTime o; exercise(o, der); break; }
    case 16: {
      ASN1GeneralizedTime o;
      if (o.fromASN1Object(der, 1) == 0) o.toASN1Object();
      o.fromASN1Object(der, 0);
      break;
    }
    case 17: { ASN1Sequence o; exercise(o, der); break; }
    default: { ASN1Set o; exercise(o, der); break; }
  }
}

// The split of a SEQUENCE or SET, and each component through a decoder.
void split(ASN1Sequence& c, unsigned which, const ByteString& der) {
  if (c.fromASN1Object(der) != 0) return;
  const int count = c.getComponentCount();
  for (int i = 0; i <= count; ++i) {
    c.getComponentType(i);
    c.getOptionNo(i);
    const ByteString component = c.getComponent(i);
    if (i < count) decodeWith(which + static_cast<unsigned>(i), component);
  }
  c.getOptionComponent(0);
  c.toASN1Object();
}

// The text parsers see the bytes as text.
void parseText(const uint8_t* data, size_t size, const ByteString& der) {
  const char* text = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);
  ASN1ObjectIdentifier oid;
  if (oid.setOID(text, length) == 0) oid.getOID('.');
  ASN1UTCTime utc;
  utc.checkUTCTime(text, length);
  ASN1GeneralizedTime generalized;
  generalized.checkGMTTime(text, length, 0);
  ASN1PrintableString printable;
  printable.setValue(data, length);
  ASN1BitString bits;
  bits.setBitString(data, length, 1);
  ASN1UTF8String utf8;
  utf8.setUnicode(der);
}

}  // namespace

// The first byte chooses the work, the rest is the element: its low two bits
// pick one decoder, the split of a SEQUENCE, of a SET, or the text parsers;
// the other bits pick the decoder. One decoder an input keeps each run
// short, and the fuzzer tries every choice on what it finds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const unsigned choice = data[0];
  const ByteString der(data + 1, static_cast<int>(size - 1));
  switch (choice & 3) {
    case 0: decodeWith(choice >> 2, der); break;
    case 1: { ASN1Sequence seq; split(seq, choice >> 2, der); break; }
    case 2: { ASN1Set set; split(set, choice >> 2, der); break; }
    default: parseText(data + 1, size - 1, der); break;
  }
  return 0;
}
