/*
 * Encodes and decodes a two-member SEQUENCE. The first member is an INTEGER under implicit context
 * tag [0]. The second is any element under context tag [1], kept as raw bytes in m_bsValue.
 * toASN1Object writes through the static layout, while readFresh drives decoding by hand: the
 * layout reads the type, then the value's tag is checked before its bytes are kept. Each type
 * setter reapplies the [0] implicit tag after changing the integer.
 */
#include "RExtensionAttribute.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RExtensionAttribute";
// The context-specific class bits of an identifier octet, used both for the [0] type tag and for
// the [1] wrapper built around the value.
constexpr unsigned char kContextClass = 0x80;
}  // namespace

const Layout& RExtensionAttribute::layout() {
  // The type field's test rejects any option number but 0. The value field is taken raw, and its
  // tag is checked in readFresh.
  static constexpr Field kFields[] = {
      R_FIELD(RExtensionAttribute, m_extension_attribute_type, "extension_attribute_type",
              Implicit(0), Presence::kRequired)
          .typeTestText("extension_attribute_type component's option number is not 0."),
      R_FIELD(RExtensionAttribute, m_bsValue, "extension_attribute_value", Context(1),
              Presence::kRaw),
  };
  static const Layout kLayout =
      R_LAYOUT(RExtensionAttribute, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RExtensionAttribute::RExtensionAttribute() {
  // Tagged at construction, so the member carries [0] before any setter runs.
  m_extension_attribute_type.setImplicit(0, kContextClass);
}

R_RECORD_BASICS(RExtensionAttribute);

ByteString& RExtensionAttribute::toASN1Object() { return encode(*this, 0, layout()); }

int RExtensionAttribute::readFresh(const ByteString& der) {
  // The layout reads the type (sites 1-5); the value's tag is tested here,
  // after the value was taken (6), at site 7.
  Decoder d(*this, layout(), nullptr);
  if (int code = d.open(der)) return code;
  if (int code = d.checkCount()) return code;
  // Reads the type component at the first index and advances d to the second.
  if (int code = d.step(layout().first[0])) return code;
  const Field& value = layout().first[1];
  // Fetched before its tag is tested. An error from the sequence itself reports at site 6 under
  // "asnSeq".
  const ByteString component = d.sequence().getComponent(d.index());
  if (d.sequence().getError() != 0) {
    return d.fail(6, value.line, "asnSeq", d.sequence().getErrorMessage().getString());
  }
  // Any tag other than context [1] fails at site 7 with its own message, and m_bsValue is left
  // unchanged.
  if (!d.matches(Context(1))) {
    return d.fail(7, value.line, "asnSeq", "extension_attribute_value component's option number is not 1.");
  }
  // Kept whole, [1] tag included, which is the form that setExtension_attribute_value builds.
  m_bsValue = component;
  return 0;
}

int RExtensionAttribute::setExtension_attribute_type(int type) {
  m_extension_attribute_type.setInteger(type);
  // This overload returns 0 in every case.
  m_extension_attribute_type.setImplicit(0, kContextClass);
  return 0;
}

int RExtensionAttribute::setExtension_attribute_type(const ByteString& octets) {
  const int code = m_extension_attribute_type.setBigInteger(octets, 0);
  // Reapplied before the code is tested, so the [0] tag is restored even when setBigInteger fails.
  m_extension_attribute_type.setImplicit(0, kContextClass);
  if (code != 0) {
    return SET_ERROR(kClass, "setExtension_attribute_type", "m_extension_attribute_type", 1,
                     m_extension_attribute_type.getErrorMessage().getString());
  }
  return 0;
}

int RExtensionAttribute::setExtension_attribute_value(const ByteString& der) {
  // der is not parsed; any bytes are placed under a constructed [1] tag.
  const ByteString wrapped = wrapConstructed(kContextClass, 1, der);
  // A failed allocation shows up as the wrapper's last error, and m_bsValue then keeps its earlier
  // value.
  if (wrapped.getLastError() != 0) {
    return SET_ERROR(kClass, "setExtension_attribute_value", "asnObj", 2, "Memory allocation is failed.");
  }
  m_bsValue = wrapped;
  return 0;
}

int RExtensionAttribute::getExtension_attribute_type() {
  return getInt(*this, kClass, R_SITE, "m_extension_attribute_type", m_extension_attribute_type);
}

int RExtensionAttribute::getExtension_attribute_type(ByteString& octets) {
  // Callers' logs have always shown this getter under its member's name.
  ByteString value;
  // A negative result means a negative type: code 1, with octets left untouched.
  if (m_extension_attribute_type.getBigInteger(value, false) < 0) {
    return SET_ERROR(kClass, "m_extension_attribute_type", "m_extension_attribute_type", 1,
                     "The type is negative.");
  }
  // octets is written only on success.
  octets = value;
  return 0;
}

ByteString& RExtensionAttribute::getExtension_attribute_value() {
  m_nErrorCode = 0;
  return m_bsValue;
}
