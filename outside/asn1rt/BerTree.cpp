// Reading BER into a tree that keeps every element's bytes, and writing the
// tree back with only the changed elements rebuilt.
#include <cstring>

#include "Asn1rt.h"
#include "ByteIO.h"

namespace asn1rt {

namespace {

constexpr uint8_t kConstructedBit = 0x20;
constexpr uint8_t kHighTagForm = 0x1F;
constexpr uint8_t kIndefiniteLength = 0x80;
constexpr uint8_t kLongLengthForm = 0x80;
constexpr uint8_t kReservedLength = 0xFF;

// Universal types that BER allows only in one form.
bool AlwaysPrimitive(uint32_t tag) {
  switch (tag) {
    case kTagBoolean: case kTagInteger: case kTagNull: case kTagObjectIdentifier:
    case 9:   // REAL
    case 10:  // ENUMERATED
    case 13:  // RELATIVE-OID
      return true;
    default:
      return false;
  }
}

bool AlwaysConstructed(uint32_t tag) { return tag == kTagSequence || tag == kTagSet; }

DecodeStatus DecodeElement(const uint8_t* base, size_t available, unsigned depth, Element& out,
                           size_t& used);

// The identifier octets at the start of [base, base + available): class,
// form and number into `out`, `pos` left after them.
DecodeStatus DecodeIdentifier(const uint8_t* base, size_t available, Element& out, size_t& pos) {
  if (available < 1) return DecodeStatus::kTruncated;
  const uint8_t first = base[pos++];
  out.tagClass = static_cast<TagClass>(first >> 6);
  out.constructed = (first & kConstructedBit) != 0;
  uint32_t number = first & kHighTagForm;
  if (number == kHighTagForm) {
    number = 0;
    for (bool leading = true;; leading = false) {
      if (pos >= available) return DecodeStatus::kTruncated;
      const uint8_t octet = base[pos++];
      // A leading 0x80 would pad the number; X.690 forbids it.
      if (leading && octet == 0x80) return DecodeStatus::kBadIdentifier;
      if (number > (UINT32_MAX >> 7)) return DecodeStatus::kBadIdentifier;
      number = (number << 7) | (octet & 0x7F);
      if (!(octet & 0x80)) break;
    }
    if (number < kHighTagForm) return DecodeStatus::kBadIdentifier;
  }
  // Tag 0 of the universal class only ends an indefinite length.
  if (out.tagClass == kUniversal && number == 0) return DecodeStatus::kBadIdentifier;
  out.tagNumber = number;
  out.identifierSize = static_cast<uint8_t>(pos);
  return DecodeStatus::kOk;
}

// The length octets from `pos`: the length (or out.indefinite), `pos` left
// after them.
DecodeStatus DecodeLength(const uint8_t* base, size_t available, Element& out, size_t& pos, size_t& length) {
  if (pos >= available) return DecodeStatus::kTruncated;
  const uint8_t lengthOctet = base[pos++];
  length = 0;
  out.indefinite = lengthOctet == kIndefiniteLength;
  if (out.indefinite) {
    if (!out.constructed) return DecodeStatus::kBadForm;
  } else if (lengthOctet & kLongLengthForm) {
    if (lengthOctet == kReservedLength) return DecodeStatus::kBadLength;
    const size_t count = lengthOctet & 0x7F;
    if (count > available - pos) return DecodeStatus::kTruncated;
    for (size_t i = 0; i < count; ++i) {
      if (length > (SIZE_MAX >> 8)) return DecodeStatus::kBadLength;
      length = (length << 8) | base[pos++];
    }
  } else {
    length = lengthOctet;
  }
  return DecodeStatus::kOk;
}

// One child of `out` read from the start of [base, base + available) and
// added to its children; `used` tells how many bytes it took.
DecodeStatus DecodeChild(const uint8_t* base, size_t available, unsigned depth, Element& out, size_t& used) {
  Element child;
  const DecodeStatus status = DecodeElement(base, available, depth + 1, child, used);
  if (status == DecodeStatus::kOk) out.children.push_back(std::move(child));
  return status;
}

// The contents from `pos`: the children up to the end-of-contents octets of
// an indefinite length, else `length` bytes (children when constructed);
// `pos` left after them.
DecodeStatus DecodeContents(const uint8_t* base, size_t available, unsigned depth, size_t length, Element& out,
                            size_t& pos) {
  out.children.clear();
  if (out.indefinite) {
    for (;;) {
      if (available - pos < 2) return DecodeStatus::kTruncated;
      if (base[pos] == 0 && base[pos + 1] == 0) {
        pos += 2;
        break;
      }
      size_t childUsed = 0;
      const DecodeStatus status = DecodeChild(base + pos, available - pos, depth, out, childUsed);
      if (status != DecodeStatus::kOk) return status;
      pos += childUsed;
    }
    return DecodeStatus::kOk;
  }
  if (length > available - pos) return DecodeStatus::kTruncated;
  if (out.constructed) {
    const uint8_t* contents = base + pos;
    size_t offset = 0;
    while (offset < length) {
      size_t childUsed = 0;
      const DecodeStatus status = DecodeChild(contents + offset, length - offset, depth, out, childUsed);
      if (status != DecodeStatus::kOk) return status;
      offset += childUsed;
    }
  }
  pos += length;
  return DecodeStatus::kOk;
}

// Reads one element from the start of [base, base + available) into `out`
// and tells in `used` how many bytes it took.
DecodeStatus DecodeElement(const uint8_t* base, size_t available, unsigned depth, Element& out,
                           size_t& used) {
  if (depth >= kMaxDepth) return DecodeStatus::kTooDeep;
  size_t pos = 0;
  DecodeStatus status = DecodeIdentifier(base, available, out, pos);
  if (status != DecodeStatus::kOk) return status;
  size_t length = 0;
  status = DecodeLength(base, available, out, pos, length);
  if (status != DecodeStatus::kOk) return status;
  out.headerSize = static_cast<uint8_t>(pos);

  if (out.tagClass == kUniversal) {
    if (out.constructed && AlwaysPrimitive(out.tagNumber)) return DecodeStatus::kBadForm;
    if (!out.constructed && AlwaysConstructed(out.tagNumber)) return DecodeStatus::kBadForm;
  }
  status = DecodeContents(base, available, depth, length, out, pos);
  if (status != DecodeStatus::kOk) return status;
  out.whole = {base, pos};
  out.changed = false;
  used = pos;
  return DecodeStatus::kOk;
}

size_t LengthOctets(size_t length) {
  if (length < 0x80) return 1;
  size_t count = 1;
  for (size_t rest = length; rest; rest >>= 8) ++count;
  return count;
}

void AppendLength(std::vector<uint8_t>& out, size_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<uint8_t>(length));
    return;
  }
  const size_t count = LengthOctets(length) - 1;
  out.push_back(static_cast<uint8_t>(kLongLengthForm | count));
  byteio::Writer(&out).Uint(length, count);
}

void Append(std::vector<uint8_t>& out, ByteView bytes) {
  if (bytes.size) out.insert(out.end(), bytes.data, bytes.data + bytes.size);
}

bool Rebuilt(const Element& element) { return element.changed && element.constructed; }

size_t ChildrenSize(const Element& element) {
  size_t total = 0;
  for (const Element& child : element.children) total += EncodedSize(child);
  return total;
}

void EncodeInto(const Element& element, std::vector<uint8_t>& out) {
  if (!Rebuilt(element)) {
    Append(out, element.whole);
    return;
  }
  Append(out, {element.whole.data, element.identifierSize});
  if (element.indefinite) {
    out.push_back(kIndefiniteLength);
  } else {
    AppendLength(out, ChildrenSize(element));
  }
  for (const Element& child : element.children) EncodeInto(child, out);
  if (element.indefinite) out.insert(out.end(), {0, 0});
}

bool IsStringType(uint32_t tag) {
  switch (tag) {
    case kTagBitString: case kTagOctetString:
    case 7:   // ObjectDescriptor
    case 12:  // UTF8String
    case 18: case 19: case 20: case 21: case 22:  // Numeric .. IA5String
    case 23: case 24:                             // UTCTime, GeneralizedTime
    case 25: case 26: case 27: case 28: case 30:  // Graphic .. BMPString
      return true;
    default:
      return false;
  }
}

bool DerForm(const Element& element) {
  if (element.indefinite) return false;
  const ByteView contents = element.Contents();
  if (element.headerSize != element.identifierSize + LengthOctets(contents.size)) return false;
  if (element.tagClass == kUniversal) {
    if (element.constructed && IsStringType(element.tagNumber)) return false;
    const uint8_t* c = contents.data;
    switch (element.tagNumber) {
      case kTagBoolean:
        if (contents.size != 1 || (c[0] != 0x00 && c[0] != 0xFF)) return false;
        break;
      case kTagInteger:
        if (contents.size == 0) return false;
        if (contents.size > 1 && ((c[0] == 0x00 && !(c[1] & 0x80)) || (c[0] == 0xFF && (c[1] & 0x80))))
          return false;
        break;
      case kTagNull:
        if (contents.size != 0) return false;
        break;
      default:
        break;
    }
  }
  for (const Element& child : element.children) {
    if (!DerForm(child)) return false;
  }
  return true;
}

}  // namespace

bool operator==(ByteView a, ByteView b) {
  return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

ByteView Element::Contents() const {
  const size_t trailer = indefinite ? 2 : 0;
  return {whole.data + headerSize, whole.size - headerSize - trailer};
}

DecodeStatus Decode(ByteView input, Element& out) {
  if (!input.data) return DecodeStatus::kTruncated;
  size_t used = 0;
  const DecodeStatus status = DecodeElement(input.data, input.size, 0, out, used);
  if (status != DecodeStatus::kOk) return status;
  return used == input.size ? DecodeStatus::kOk : DecodeStatus::kTrailingData;
}

size_t EncodedSize(const Element& element) {
  if (!Rebuilt(element)) return element.whole.size;
  const size_t children = ChildrenSize(element);
  if (element.indefinite) return element.identifierSize + 1 + children + 2;
  return element.identifierSize + LengthOctets(children) + children;
}

std::vector<uint8_t> Encode(const Element& element) {
  std::vector<uint8_t> out;
  out.reserve(EncodedSize(element));
  EncodeInto(element, out);
  return out;
}

bool IsDer(ByteView input) {
  Element element;
  return Decode(input, element) == DecodeStatus::kOk && DerForm(element);
}

void AppendHeader(std::vector<uint8_t>& out, uint8_t identifier, size_t length) {
  out.push_back(identifier);
  AppendLength(out, length);
}

bool DerSetOrderBefore(ByteView a, ByteView b) {
  // X.690 compares the encodings padded with zero octets at their end. Plain
  // lexicographic order agrees: a proper prefix sorts first there, and with
  // zero padding it sorts first or ties, and two encodings of single elements
  // never tie.
  const size_t common = a.size < b.size ? a.size : b.size;
  const int order = common ? std::memcmp(a.data, b.data, common) : 0;
  if (order != 0) return order < 0;
  return a.size < b.size;
}

bool OidIs(const Element& element, ByteView contents) {
  return element.Is(kUniversal, kTagObjectIdentifier) && !element.constructed &&
         element.Contents() == contents;
}

}  // namespace asn1rt
