#include "internal/BagValue.h"

#include "ASN1Sequence.h"

namespace veld {
namespace record {

int readBagValue(Decoder& d, const BagValueTexts& texts, ByteString& value) {
  const int take = d.site();
  d.skipSites(4);
  // The tag is tested before anything is taken out.
  if (!d.matches(Context(0))) return d.fail(take + 3, texts.line, "asnSeq", texts.notTagged0);
  ByteString component = d.sequence().getComponent(d.index());
  if (d.sequence().getError() != 0) {
    return d.fail(take, texts.line, "asnSeq", d.sequence().getErrorMessage().getString());
  }
  // [0] EXPLICIT read as the SEQUENCE it is built like.
  component.setAt(0, 0x30);
  ASN1Sequence inside;
  if (inside.fromASN1Object(component) != 0) {
    return d.fail(take + 1, texts.line, texts.label, inside.getErrorMessage().getString());
  }
  if (inside.getComponentCount() != 1) return d.fail(take + 2, texts.line, texts.label, texts.notOneInside);
  value = inside.getComponent(0);
  d.skipComponent();
  return 0;
}

void writeBagValue(Encoder& e, const BagValueTexts& texts, const ByteString& value) {
  // 0xA0, the length, the value: nothing here can fail but the encoder's
  // own SEQUENCE, whose site comes later.
  static_cast<void>(texts);
  e.skipSites(1);
  e.addEncoded(wrapConstructed(0x80, 0, value));
}

int decodeBag(RObject& self, uint32_t* bits, const Layout& layout, const BagValueTexts& texts,
              ByteString& value, const ByteString& der) {
  Decoder d(self, layout, bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  if (code == 0) code = d.step(layout.first[0]);
  if (code == 0) code = readBagValue(d, texts, value);
  for (const Field* f = layout.first + 1; code == 0 && f != layout.last; ++f) code = d.step(*f);
  if (code == 0) code = d.finish();
  return code;
}

ByteString& encodeBag(RObject& self, uint32_t bits, const Layout& layout, const BagValueTexts& texts,
                      const ByteString& value) {
  Encoder e(self, layout);
  e.step(layout.first[0], bits);
  writeBagValue(e, texts, value);
  for (const Field* f = layout.first + 1; f != layout.last; ++f) e.step(*f, bits);
  return e.finish();
}

}  // namespace record
}  // namespace veld
