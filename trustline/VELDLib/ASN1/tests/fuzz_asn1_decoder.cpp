// Feeds arbitrary bytes to every decoder of the ASN.1 layer, to the
// sequence split and its components, and to the text parsers of the
// identifier and time types; then encodes what was decoded and decodes into
// the same objects again.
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

void decodeAll(const ByteString& der) {
  ASN1Object bare;
  exercise(bare, der);
  ASN1Integer integer;
  exercise(integer, der);
  integer.getInteger();
  ByteString big;
  integer.getBigInteger(big, false);
  ASN1Enumerated enumerated;
  exercise(enumerated, der);
  ASN1Boolean boolean;
  exercise(boolean, der);
  boolean.getBoolean();
  ASN1Null null;
  exercise(null, der);
  ASN1BitString bits;
  exercise(bits, der);
  int unused = 0;
  bits.getBitString(unused);
  ASN1OctetString octets;
  exercise(octets, der);
  ASN1ObjectIdentifier oid;
  exercise(oid, der);
  oid.getOID(' ');
  ASN1PrintableString printable;
  exercise(printable, der);
  ASN1IA5String ia5;
  exercise(ia5, der);
  ASN1NumericString numeric;
  exercise(numeric, der);
  ASN1VisibleString visible;
  exercise(visible, der);
  ASN1T61String t61;
  exercise(t61, der);
  ASN1BMPString bmp;
  exercise(bmp, der);
  ASN1UTF8String utf8;
  exercise(utf8, der);
  utf8.getUnicode();
  ASN1UTCTime utc;
  exercise(utc, der);
  ASN1GeneralizedTime generalized;
  if (generalized.fromASN1Object(der, 1) == 0) generalized.toASN1Object();
  generalized.fromASN1Object(der, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const ByteString der(data, static_cast<int>(size));
  decodeAll(der);

  // The split, and every component through every decoder.
  ASN1Sequence seq;
  ASN1Set set;
  ASN1Sequence* containers[] = {&seq, &set};
  for (ASN1Sequence* c : containers) {
    if (c->fromASN1Object(der) != 0) continue;
    const int count = c->getComponentCount();
    for (int i = 0; i <= count; ++i) {
      c->getComponentType(i);
      c->getOptionNo(i);
      const ByteString component = c->getComponent(i);
      if (i < count) decodeAll(component);
    }
    c->getOptionComponent(0);
    c->toASN1Object();
  }

  // The text parsers see the bytes as text.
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
  return 0;
}
