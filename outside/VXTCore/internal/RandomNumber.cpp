#include "internal/RandomNumber.h"

#include "internal/Der.h"

#include <algorithm>
#include <cstring>

namespace vxtcore {
namespace {

// 1.2.410.200004.10.1.1.3, the randomNum attribute of Korean certificate keys.
constexpr uint8_t kRandomNumOid[] = {0x2A, 0x83, 0x1A, 0x8C, 0x9A, 0x44, 0x0A, 0x01, 0x01, 0x03};
constexpr uint8_t kAttributes = 0xA0;   // [0] IMPLICIT SET OF Attribute
constexpr size_t kMaxRandomNumber = 1024;

// The parts of a PrivateKeyInfo that the split and the join work on: every
// element of the outer SEQUENCE, and the attributes when there are any.
struct KeyInfoParts {
  std::vector<DerElement> children;
  int attributes_at = -1;              // index into children, or -1
  std::vector<DerElement> attributes;  // each a whole Attribute SEQUENCE
  int random_at = -1;                  // index into attributes, or -1
  pki::Bytes random_number;
};

bool IsRandomNum(const DerElement& attribute, pki::Bytes* value, bool& malformed) {
  DerCursor in(attribute.content, attribute.content_size);
  DerElement oid, values;
  if (attribute.tag != kSequence || !in.Next(oid) || !in.Next(values) || !in.AtEnd() || oid.tag != kOid ||
      values.tag != kSet) {
    malformed = true;
    return false;
  }
  if (oid.content_size != sizeof kRandomNumOid || std::memcmp(oid.content, kRandomNumOid, sizeof kRandomNumOid) != 0)
    return false;
  // One BIT STRING of whole octets.
  DerCursor v(values.content, values.content_size);
  DerElement bits;
  if (!v.Next(bits) || !v.AtEnd() || bits.tag != kBitString || bits.content_size < 2 || bits.content[0] != 0 ||
      bits.content_size - 1 > kMaxRandomNumber) {
    malformed = true;
    return false;
  }
  value->assign(bits.content + 1, bits.content + bits.content_size);
  return true;
}

int Dissect(const pki::SecretBytes& plain, KeyInfoParts& parts) {
  DerElement outer;
  if (!ReadOnly(plain.data(), plain.size(), outer) || outer.tag != kSequence) return Fail(QX_ERR_KEY_DECODE);
  DerCursor in(outer.content, outer.content_size);
  DerElement e;
  while (in.Next(e)) parts.children.push_back(e);
  // version, algorithm, privateKey at least.
  if (!in.AtEnd() || parts.children.size() < 3) return Fail(QX_ERR_KEY_DECODE);
  for (size_t i = 3; i < parts.children.size(); ++i) {
    if (parts.children[i].tag != kAttributes) continue;
    if (parts.attributes_at >= 0) return Fail(QX_ERR_KEY_DECODE);
    parts.attributes_at = static_cast<int>(i);
    DerCursor attrs(parts.children[i].content, parts.children[i].content_size);
    DerElement a;
    while (attrs.Next(a)) {
      bool malformed = false;
      pki::Bytes value;
      const bool random = IsRandomNum(a, &value, malformed);
      if (malformed) return Fail(QX_ERR_KEY_DECODE);
      if (random) {
        if (parts.random_at >= 0) return Fail(QX_ERR_KEY_DECODE);
        parts.random_at = static_cast<int>(parts.attributes.size());
        parts.random_number = std::move(value);
      }
      parts.attributes.push_back(a);
    }
    if (!attrs.AtEnd()) return Fail(QX_ERR_KEY_DECODE);
  }
  return 0;
}

// The PrivateKeyInfo again with `attributes` (whole encodings, in DER set
// order) in place of the ones it had; none leaves the field out.
pki::SecretBytes Assemble(const KeyInfoParts& parts, const std::vector<pki::Bytes>& attributes) {
  pki::Bytes set_content;
  for (const pki::Bytes& a : attributes) set_content.insert(set_content.end(), a.begin(), a.end());
  pki::Bytes content;
  bool placed = false;
  const auto place_attributes = [&] {
    if (!placed && !attributes.empty()) AppendDer(kAttributes, set_content.data(), set_content.size(), content);
    placed = true;
  };
  for (size_t i = 0; i < parts.children.size(); ++i) {
    const DerElement& c = parts.children[i];
    if (static_cast<int>(i) == parts.attributes_at) {
      place_attributes();
      continue;
    }
    // Attributes come before the optional [1] public key.
    if (i >= 3 && c.tag != kAttributes) place_attributes();
    content.insert(content.end(), c.whole, c.whole + c.whole_size);
  }
  place_attributes();
  pki::Bytes der;
  AppendDer(kSequence, content.data(), content.size(), der);
  pki::SecretBytes out(der.data(), der.size());
  std::fill(content.begin(), content.end(), 0);
  std::fill(der.begin(), der.end(), 0);
  return out;
}

pki::Bytes RandomNumAttribute(const unsigned char* r, size_t size) {
  pki::Bytes bits{0};
  bits.insert(bits.end(), r, r + size);
  pki::Bytes bit_string, value_set, oid, content, attribute;
  AppendDer(kBitString, bits.data(), bits.size(), bit_string);
  AppendDer(kSet, bit_string.data(), bit_string.size(), value_set);
  AppendDer(kOid, kRandomNumOid, sizeof kRandomNumOid, oid);
  content = oid;
  content.insert(content.end(), value_set.begin(), value_set.end());
  AppendDer(kSequence, content.data(), content.size(), attribute);
  return attribute;
}

}  // namespace

int SplitRandomNumber(const pki::SecretBytes& plain, pki::Bytes& r, pki::SecretBytes& stripped) {
  KeyInfoParts parts;
  if (int rc = Dissect(plain, parts)) return rc;
  if (parts.random_at < 0) return Fail(QX_ERR_NO_RANDOM_NUMBER);
  std::vector<pki::Bytes> others;
  for (size_t i = 0; i < parts.attributes.size(); ++i)
    if (static_cast<int>(i) != parts.random_at)
      others.emplace_back(parts.attributes[i].whole, parts.attributes[i].whole + parts.attributes[i].whole_size);
  stripped = Assemble(parts, others);
  r = std::move(parts.random_number);
  return 0;
}

int JoinRandomNumber(const pki::SecretBytes& plain, const uint8_t* r, size_t size, pki::SecretBytes& joined) {
  if (!r || size == 0 || size > kMaxRandomNumber) return Fail(QX_ERR_ARGUMENT);
  KeyInfoParts parts;
  if (int rc = Dissect(plain, parts)) return rc;
  if (parts.random_at >= 0) return Fail(QX_ERR_NO_RANDOM_NUMBER);
  std::vector<pki::Bytes> attributes;
  for (const DerElement& a : parts.attributes) attributes.emplace_back(a.whole, a.whole + a.whole_size);
  // DER orders the members of a SET OF by their encodings; the others keep
  // the order they came in.
  pki::Bytes random = RandomNumAttribute(r, size);
  const auto at = std::find_if(attributes.begin(), attributes.end(), [&](const pki::Bytes& a) { return random < a; });
  attributes.insert(at, std::move(random));
  joined = Assemble(parts, attributes);
  return 0;
}

}  // namespace vxtcore
