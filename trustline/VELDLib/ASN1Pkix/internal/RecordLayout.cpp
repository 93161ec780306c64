/*
 * Runs the table-driven SEQUENCE records and the member plumbing the CHOICE runner shares with
 * them. Decoder::run reads the outer SEQUENCE, checks the component count, then steps through each
 * Field, deciding presence and decoding the member through MemberRef; Encoder::run walks the same
 * fields, encodes the present ones into an ASN1Sequence and tags the result. Both number their
 * failure points as "sites" that callers see as error codes, so the order of steps fixes those
 * numbers. The setters copy arguments through DER into a probe before taking them, and the getters
 * write into the record's shared result buffer and error code.
 */
#include "internal/RecordLayout.h"

#include "ByteCursor.h"
#include "internal/RecordTexts.h"

#include "ASN1BitString.h"
#include "ASN1Integer.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1Texts.h"

#include <climits>
#include <utility>

namespace veld {
namespace record {
namespace {

constexpr const char kDecodeMethod[] = "fromASN1Object";
constexpr const char kEncodeMethod[] = "toASN1Object";
constexpr const char kSequenceLabel[] = "asnSeq";
// The class bits used for every tag MemberRef::tag and a held EXPLICIT wrapper apply.
constexpr unsigned char kContextClass = 0x80;

// kRaw counts as required, so requiredAfter reserves a component for it even though it is held as
// bytes.
bool isRequired(const Field& f) {
  return f.presence == Presence::kRequired || f.presence == Presence::kRaw;
}

// Only these presences get a bit in the optional mask (see bitOf).
bool isOptional(const Field& f) {
  return f.presence == Presence::kOptional || f.presence == Presence::kRawOptional;
}

bool isHeld(const Field& f) {
  return f.presence == Presence::kRaw || f.presence == Presence::kRawOptional;
}

// The ASN.1 names of the universal tags the records test for.
const char* tagWord(int tag) {
  // Used only by Decoder::typeText; any tag without a case here is named "UNKNOWN".
  switch (tag) {
    case ASN1_TAG_BOOLEAN: return "BOOLEAN";
    case ASN1_TAG_INTEGER: return "INTEGER";
    case ASN1_TAG_BITSTRING: return "BITSTRING";
    case ASN1_TAG_OCTETSTRING: return "OCTETSTRING";
    case ASN1_TAG_NULLTAG: return "NULLTAG";
    case ASN1_TAG_OID: return "OID";
    case ASN1_TAG_ENUMERATED: return "ENUMERATED";
    case ASN1_TAG_UTF8STRING: return "UTF8STRING";
    case ASN1_TAG_SEQUENCE: return "SEQUENCE";
    case ASN1_TAG_SET: return "SET";
    case ASN1_TAG_NUMERICSTRING: return "NUMERICSTRING";
    case ASN1_TAG_PRINTABLESTRING: return "PRINTABLESTRING";
    case ASN1_TAG_T61STRING: return "T61STRING";
    case ASN1_TAG_IA5STRING: return "IA5STRING";
    case ASN1_TAG_UTCTIME: return "UTCTIME";
    case ASN1_TAG_GENERALIZEDTIME: return "GENERALIZEDTIME";
    case ASN1_TAG_VISIBLESTRING: return "VISIBLESTRING";
    case ASN1_TAG_BMPSTRING: return "BMPSTRING";
    default: return "UNKNOWN";
  }
}

int writeFailure(RObject& self, const char* file, int line, const char* cls, const char* method,
                 const char* label, int code, const char* detail) {
  // Callers return this result as their own code, so a failure path's value comes from setError.
  return self.setError(file, line, cls, method, label, code, detail);
}

}  // namespace

void Access::takeTagging(RObject& r, const ASN1Object& from) {
  r.m_ucTaggedType = from.getTaggedType();
  // Number and class are copied only for a tagged source; an untagged one leaves the record's
  // previous number and class as they were.
  if (r.m_ucTaggedType != ASN1_UNTAGGED) {
    r.m_nOptionTagNo = from.getOptionTagNo();
    r.m_ucTagClass = from.getTagClass();
  }
}

void Access::startLike(RObject& fresh, const RObject& caller) {
  // A fresh record started this way carries the caller's error code and tagging.
  fresh.m_nErrorCode = caller.m_nErrorCode;
  fresh.m_ucTaggedType = caller.m_ucTaggedType;
  fresh.m_nOptionTagNo = caller.m_nOptionTagNo;
  fresh.m_ucTagClass = caller.m_ucTagClass;
}

void Access::applyTagging(const RObject& r, ASN1Object& to, bool clearUntagged) {
  switch (r.m_ucTaggedType) {
    case ASN1_IMPLICIT:
      to.setImplicit(r.m_nOptionTagNo, r.m_ucTagClass);
      break;
    case ASN1_EXPLICIT:
      to.setExplicit(r.m_nOptionTagNo, r.m_ucTagClass);
      break;
    default:
      // Only with clearUntagged does an untagged record strip a tag already on `to`;
      // Encoder::finish passes false, keeping the sequence's own tag.
      if (clearUntagged) to.clearTag();
      break;
  }
}

// MemberRef.

const void* MemberRef::address() const {
  // Layout::find compares this address with a member's address to find its Field.
  switch (m_kind) {
    case Kind::kRecord: return m_record;
    case Kind::kHeld: return m_held;
    default: return m_object;
  }
}

void MemberRef::tag(Tagging tagging, int tagNo) {
  // Held bytes are never retagged here; kExplicit tags explicitly and every other tagging
  // (kImplicit and the two implicit SEQUENCE/SET forms) implicitly, always with the context class.
  if (tagging == Tagging::kNone || m_kind == Kind::kHeld) return;
  const bool isExplicit = tagging == Tagging::kExplicit;
  if (m_kind == Kind::kRecord) {
    if (isExplicit) {
      m_record->setExplicit(tagNo, kContextClass);
    } else {
      m_record->setImplicit(tagNo, kContextClass);
    }
  } else if (isExplicit) {
    m_object->setExplicit(tagNo, kContextClass);
  } else {
    m_object->setImplicit(tagNo, kContextClass);
  }
}

// Gives null on failure; otherwise a pointer into the member's own buffer or m_scratch, which the
// next encode of this MemberRef can overwrite.
const ByteString* MemberRef::encode(Tagging tagging, int tagNo) {
  switch (m_kind) {
    case Kind::kRecord: {
      tag(tagging, tagNo);
      const ByteString& out = m_record->toASN1Object();
      return m_record->getError() == 0 ? &out : nullptr;
    }
    case Kind::kHeld: {
      // Held bytes are written as stored under any tagging but EXPLICIT; IMPLICIT tagging does not
      // rewrite them.
      if (tagging != Tagging::kExplicit) return m_held;
      // A held element under an EXPLICIT tag.
      m_scratch = wrapConstructed(kContextClass, tagNo, *m_held);
      return &m_scratch;
    }
    default: {
      tag(tagging, tagNo);
      const ByteString& out = m_object->toASN1Object();
      return m_object->getError() == 0 ? &out : nullptr;
    }
  }
}

int MemberRef::decode(const ByteString& der, Tagging tagging, int tagNo, bool tagTested, bool keptWhole) {
  // An IMPLICIT SEQUENCE or SET is read by giving the element back its universal first octet and
  // decoding it untagged.
  if (tagging == Tagging::kImplicitSequence) return decodeImplicit(*this, der, 0x30, keptWhole);
  if (tagging == Tagging::kImplicitSet) return decodeImplicit(*this, der, 0x31, keptWhole);
  switch (m_kind) {
    case Kind::kRecord:
      // keptWhole goes through the record's fromASN1Object; otherwise readFresh.
      return keptWhole ? m_record->fromASN1Object(der) : Access::readFresh(*m_record, der);
    case Kind::kHeld:
      // A held EXPLICIT member keeps only the wrapper's first inner element; the parse text lands
      // in m_text.
      if (tagging == Tagging::kExplicit) return takeWrapped(der, *m_held, m_text);
      *m_held = der;
      return 0;
    default:
      break;
  }
  // The caller has already matched the component's context tag (see Decoder::matches), so no tag
  // is imposed.
  if (tagTested) return readObject(der);
  // A typed member takes the tag its entry declares and no other.
  tag(tagging, tagNo);
  // The guard object lives until the function returns, so it covers readObject below.
  const ASN1Object::DeclaredTagsOnly declared(*m_object);
  return readObject(der);
}

int MemberRef::readObject(const ByteString& der) {
  // A generalized-time member is the only kind read with the extra argument 1.
  if (m_kind == Kind::kGeneralizedTime) return static_cast<ASN1GeneralizedTime*>(m_object)->fromASN1Object(der, 1);
  return m_object->fromASN1Object(der);
}

const char* MemberRef::errorText() const {
  switch (m_kind) {
    case Kind::kRecord: return m_record->getErrorMessage().getString();
    case Kind::kHeld: return m_text.getString();
    default: return m_object->getErrorMessage().getString();
  }
}

ByteString wrapConstructed(unsigned char classBits, int tagNo, const ByteString& inner) {
  uint8_t header[trustline_base::kMaxBerIdentifierOctets + trustline_base::kMaxBerLengthOctets];
  // The top two bits of classBits plus the constructed bit: 0xA0 for the context class; a negative
  // tag number is written as 0.
  const uint8_t first = static_cast<uint8_t>((classBits & 0xC0) | 0x20);
  size_t n = trustline_base::PutBerIdentifier(first, static_cast<uint32_t>(tagNo < 0 ? 0 : tagNo), header);
  n += trustline_base::PutBerLength(static_cast<size_t>(inner.getLength()), header + n);
  ByteString out(header, static_cast<int>(n));
  out += inner;
  return out;
}

int decodeImplicit(MemberRef member, const ByteString& der, unsigned char first, bool keptWhole) {
  // The rewrite works on a copy, so `der` is left unchanged; e.g. an element starting A1 under
  // kImplicitSequence is read as one starting 30.
  ByteString copy(der);
  copy.setAt(0, first);
  return member.decode(copy, Tagging::kNone, 0, false, keptWhole);
}

// Reads a constructed wrapper of any tag as a SEQUENCE and takes its first component; on failure
// `inner` is untouched and `why` holds the reason, with 4 for an empty wrapper.
int takeWrapped(const ByteString& wrapper, ByteString& inner, ByteString& why) {
  ByteString copy(wrapper);
  copy.setAt(0, 0x30);
  ASN1Sequence sequence;
  const int code = sequence.fromASN1Object(copy);
  if (code != 0) {
    why = sequence.getErrorMessage();
    return code;
  }
  if (sequence.getComponentCount() == 0) {
    why = rtext::kEmptyWrapper;
    return 4;
  }
  inner = sequence.getComponent(0);
  return 0;
}

// Layout.

uint32_t bitOf(const Layout& layout, const Field& f) {
  // An explicit bit wins; otherwise the bit doubles for each optional field before f. E.g. fields
  // [required, optional A, optional B] give A 1 and B 2.
  if (f.bit != 0) return f.bit;
  uint32_t bit = 1;
  for (const Field* p = layout.first; p != layout.last && p != &f; ++p) {
    if (isOptional(*p)) bit <<= 1;
  }
  return bit;
}

// Linear search by member address; null when the member belongs to no field, and callers then set
// no bit and apply no tag.
const Field* Layout::find(RObject& self, const void* member) const {
  for (const Field* f = first; f != last; ++f) {
    if (f->member(self).address() == member) return f;
  }
  return nullptr;
}

// Sites a field reserves while decoding: taking the component, decoding the member, and (typed and
// tested only) the type test at the third site. Held fields fail only at the first.
int decodeSites(const Field& f) {
  switch (f.presence) {
    case Presence::kRequired:
    case Presence::kByCount:
      return f.type.tested() ? 3 : 2;
    case Presence::kOptional:
      return 2;
    default:
      return 1;
  }
}

// Decoder.

Decoder::Decoder(RObject& self, const Layout& layout, uint32_t* bitMask)
    : m_self(self), m_layout(layout), m_bitMask(bitMask) {}

int Decoder::fail(int code, int line, const char* label, const char* detail) {
  return writeFailure(m_self, m_layout.file, line, m_layout.cls, kDecodeMethod, label, code, detail);
}

int Decoder::run(const ByteString& der) {
  // Cleared first so the mask shows only the optional fields this read found; the first failing
  // step ends the run.
  if (m_bitMask != nullptr) *m_bitMask = 0;
  if (int code = open(der)) return code;
  if (int code = checkCount()) return code;
  for (const Field* f = m_layout.first; f != m_layout.last; ++f) {
    if (int code = step(*f)) return code;
  }
  return finish();
}

void Decoder::passOver(const Field& f) {
  // Kept only when components remained, so finish can blame this field's type test when its
  // component stays unread.
  m_passedOver = &f;
  m_passedOverIndex = m_index;
}

int Decoder::finish() {
  // The leftover check always takes the next site, even when it passes.
  const int site = m_site++;
  if (m_index >= count()) return 0;
  // When the unread component sits where an optional field was passed over, the failure names that
  // field's expected type; otherwise it names the unread index.
  if (m_passedOver != nullptr && m_passedOverIndex == m_index) {
    const Field& f = *m_passedOver;
    return fail(site, f.line, f.typeLabel != nullptr ? f.typeLabel : kSequenceLabel, typeText(f).c_str());
  }
  return fail(site, m_layout.line, kSequenceLabel, veld::textf(rtext::kReadByNoMember, m_index).c_str());
}

int Decoder::open(const ByteString& der) {
  m_index = 0;
  m_site = 1;
  // Site 1 is reading the outer SEQUENCE; the tagging found on it is copied to the record and the
  // fields start at site 2.
  if (m_sequence.fromASN1Object(der) != 0) {
    return fail(1, m_layout.line, kSequenceLabel, m_sequence.getErrorMessage().getString());
  }
  Access::takeTagging(m_self, m_sequence);
  m_site = 2;
  return 0;
}

int Decoder::checkCount() {
  const Count& c = m_layout.count;
  // Takes a site only when the layout has a count rule; e.g. kBetween with low 2 and high 3 fails
  // on 4 components.
  if (c.kind == Count::Kind::kNone) return 0;
  const int site = m_site++;
  const int n = count();
  bool ok = true;
  switch (c.kind) {
    case Count::Kind::kExact: ok = n == c.low; break;
    case Count::Kind::kAtLeast: ok = n >= c.low; break;
    case Count::Kind::kBetween: ok = n >= c.low && n <= c.high; break;
    default: break;
  }
  return ok ? 0 : fail(site, m_layout.line, c.label, c.text);
}

bool Decoder::matches(Expect type) const {
  // Past the end never matches; an untested type matches any component.
  if (m_index >= count()) return false;
  if (!type.tested()) return true;
  const int universal = m_sequence.getComponentType(m_index);
  // A context type matches a component the sequence reports as type -2 whose option number equals
  // the context number.
  if (type.context >= 0) return universal == -2 && m_sequence.getOptionNo(m_index) == type.context;
  return universal == type.first || (type.second != 0 && universal == type.second);
}

int Decoder::requiredAfter(const Field& f) const {
  int n = 0;
  // Components reserved for the required fields after f; 0 for a field outside the layout.
  if (&f < m_layout.first || &f >= m_layout.last) return 0;
  for (const Field* p = &f + 1; p != m_layout.last; ++p) n += isRequired(*p) ? 1 : 0;
  return n;
}

std::string Decoder::typeText(const Field& f) const {
  // A field's own typeText wins; otherwise the text is built from its context number or one or two
  // tag words.
  if (f.typeText != nullptr) return f.typeText;
  std::string words;
  if (f.type.context >= 0) {
    words = veld::textf(rtext::kContextWord, f.type.context);
  } else {
    words = veld::textf(rtext::kTagWord, tagWord(f.type.first));
    if (f.type.second != 0) {
      words += rtext::kOr;
      words += veld::textf(rtext::kTagWord, tagWord(f.type.second));
    }
  }
  return veld::textf(rtext::kTypeTest, f.asnName, words.c_str(), m_layout.typeTextEnd);
}

int Decoder::decodeMember(const Field& f, int takeSite) {
  const ByteString& component = m_sequence.getComponent(m_index);
  if (m_sequence.getError() != 0) {
    return fail(takeSite, f.line, kSequenceLabel, m_sequence.getErrorMessage().getString());
  }
  MemberRef member = f.member(m_self);
  // Held non-EXPLICIT components are taken as they came, so their only failure is at the take
  // site.
  if (isHeld(f) && f.tagging() != Tagging::kExplicit) {
    // The component is taken as it came; nothing can fail past taking it.
    if (member.decode(component, Tagging::kNone) != 0) {
      return fail(takeSite, f.line, kSequenceLabel, member.errorText());
    }
  } else if (member.decode(component, f.tagging(), f.tagNo(), f.tagging() == Tagging::kNone && f.type.context >= 0) != 0) {
    // Member decode failures are reported one site past the take site under the field's label,
    // except for held EXPLICIT members.
    return fail(isHeld(f) ? takeSite : takeSite + 1, f.line, f.label, member.errorText());
  }
  // The index advances only when the component was read.
  ++m_index;
  return 0;
}

int Decoder::step(const Field& f) {
  // The field's sites are reserved before presence is decided, so later fields keep the same site
  // numbers whether or not this one is present.
  const int site = m_site;
  m_site += decodeSites(f);
  const int remaining = count() - m_index;
  bool present = false;
  switch (f.presence) {
    case Presence::kRequired:
    case Presence::kRaw:
      present = true;
      break;
    case Presence::kByCount:
      present = remaining > requiredAfter(f);
      break;
    case Presence::kOptional:
    case Presence::kRawOptional:
      // E.g. with 3 components left and 1 required field after, an optional field is present only
      // if the next component matches its type; a mismatch passes it over.
      present = remaining > requiredAfter(f) && matches(f.type);
      if (!present && remaining > requiredAfter(f)) passOver(f);
      break;
  }
  if (!present) {
    // whenAbsent runs for every absent field, letting the record reset that member.
    if (f.whenAbsent != nullptr) f.whenAbsent(m_self);
    return 0;
  }
  const bool typed = f.presence == Presence::kRequired || f.presence == Presence::kByCount;
  // Optional fields were already matched, so only typed fields take the type test at their third
  // site.
  if (typed && f.type.tested() && !matches(f.type)) {
    return fail(site + 2, f.line, f.typeLabel != nullptr ? f.typeLabel : kSequenceLabel,
                typeText(f).c_str());
  }
  if (int code = decodeMember(f, site)) return code;
  // The bit is set only after the member read, so a failed read leaves it clear.
  if (m_bitMask != nullptr && isOptional(f)) *m_bitMask |= bitOf(m_layout, f);
  return 0;
}

// Encoder.

Encoder::Encoder(RObject& self, const Layout& layout) : m_self(self), m_layout(layout) {
  // Reset so a failed encode leaves an empty result and the site of the failure.
  Access::error(m_self) = 0;
  Access::result(m_self).clear();
}

ByteString& Encoder::run(uint32_t bitMask, bool ownTag) {
  for (const Field* f = m_layout.first; f != m_layout.last; ++f) step(*f, bitMask);
  return finish(ownTag);
}

void Encoder::step(const Field& f, uint32_t bitMask) {
  if (m_failed) return;
  // Held fields take no encoding site number.
  const int site = isHeld(f) ? 0 : m_site++;
  bool present = true;
  MemberRef member = f.member(m_self);
  switch (f.presence) {
    case Presence::kOptional:
    case Presence::kRawOptional:
      present = (bitMask & bitOf(m_layout, f)) != 0;
      break;
    case Presence::kRaw:
      // A kRaw member counts as present unless it is held and empty; writeIf can still drop any
      // present field.
      present = member.kind() != MemberRef::Kind::kHeld ||
                static_cast<const ByteString*>(member.address())->getLength() > 0;
      break;
    default:
      break;
  }
  if (present && f.writeIf != nullptr) present = f.writeIf(m_self);
  if (!present) return;
  const ByteString* der = member.encode(f.tagging(), f.tagNo());
  if (der == nullptr) {
    // m_failed makes every later step, add and finish do nothing beyond clearing the result.
    m_failed = true;
    Access::error(m_self) = site;
    writeFailure(m_self, m_layout.file, f.line, m_layout.cls, kEncodeMethod, f.label, site,
                 member.errorText());
    return;
  }
  addEncoded(*der);
}

void Encoder::fail(int line, const char* label, const char* detail) {
  // The site is taken even after a failure, so later site numbers stay fixed; only the first
  // failure is written.
  const int site = m_site++;
  if (m_failed) return;
  m_failed = true;
  Access::error(m_self) = site;
  writeFailure(m_self, m_layout.file, line, m_layout.cls, kEncodeMethod, label, site, detail);
}

void Encoder::addEncoded(const ByteString& der) {
  if (m_failed) return;
  // A component the sequence refuses is reported at the current site under "asnSeq".
  if (m_sequence.addComponent(der, -1) != 0) {
    m_failed = true;
    Access::error(m_self) = m_site;
    writeFailure(m_self, m_layout.file, m_layout.line, m_layout.cls, kEncodeMethod,
                 kSequenceLabel, m_site, m_sequence.getErrorMessage().getString());
  }
}

ByteString& Encoder::finish(bool ownTag) {
  ByteString& result = Access::result(m_self);
  if (m_failed) {
    result.clear();
    return result;
  }
  // ownTag writes the record's own tagging onto the sequence; an untagged record leaves it as
  // built.
  if (ownTag) Access::applyTagging(m_self, m_sequence, false);
  ByteString& der = m_sequence.toASN1Object();
  if (m_sequence.getError() != 0) {
    m_failed = true;
    Access::error(m_self) = m_site;
    writeFailure(m_self, m_layout.file, m_layout.line, m_layout.cls, kEncodeMethod,
                 kSequenceLabel, m_site, m_sequence.getErrorMessage().getString());
    result.clear();
    return result;
  }
  // Moved out of the sequence's buffer into the record's result.
  result = std::move(der);
  return result;
}

// Setters.

int copyThroughDer(RObject& self, const char* cls, Site site, const char* label, RObject& argument,
                   RObject& copy, int firstCode) {
  // Codes: firstCode under "data" when the argument does not encode, firstCode + 1 under `label`
  // when the copy does not read it.
  const ByteString& der = argument.toASN1Object();
  if (argument.getError() != 0) {
    return writeFailure(self, site.file, site.line, cls, site.method, "data", firstCode,
                        argument.getErrorMessage().getString());
  }
  // Through the record's scratch buffer: the argument may be the record's own member.
  ByteString& scratch = Access::result(self);
  scratch = der;
  if (copy.fromASN1Object(scratch) != 0) {
    return writeFailure(self, site.file, site.line, cls, site.method, label, firstCode + 1,
                        copy.getErrorMessage().getString());
  }
  return 0;
}

int setMemberCore(RObject& self, const Layout& layout, Site site, RObject& member, RObject& probe,
                  RObject& argument, uint32_t& bits, void (*take)(RObject& member, RObject& probe)) {
  // The probe takes the copy, and the member is replaced only after it reads, so a failure leaves
  // the member as it was.
  const Field* f = layout.find(self, &member);
  if (int code = copyThroughDer(self, layout.cls, site, f != nullptr ? f->label : "", argument, probe)) {
    return code;
  }
  take(member, probe);
  if (f != nullptr) {
    if (isOptional(*f)) bits |= bitOf(layout, *f);
    // Setting an optional member turns its bit on and retags it as its field declares.
    MemberRef(member).tag(f->tagging(), f->tagNo());
  }
  return 0;
}

int setPrimitiveCore(RObject& self, const Layout& layout, Site site, ASN1Object& member, int code,
                     uint32_t& bits) {
  const Field* f = layout.find(self, &member);
  // `code` is the member's own setter result; any nonzero value becomes code 1 with the member's
  // trace.
  if (code != 0) {
    return writeFailure(self, site.file, site.line, layout.cls, site.method, f != nullptr ? f->label : "",
                        1, member.getErrorMessage().getString());
  }
  if (f != nullptr) {
    if (isOptional(*f)) bits |= bitOf(layout, *f);
    MemberRef(member).tag(f->tagging(), f->tagNo());
  }
  return 0;
}

int holdValue(RObject& self, const char* cls, Site site, const char* label, ASN1Object& value, int code,
              ByteString& held) {
  // Code 1 when the value was refused, 2 when it does not encode; `held` changes only on success.
  if (code != 0) {
    return writeFailure(self, site.file, site.line, cls, site.method, label, 1, value.getErrorMessage().getString());
  }
  const ByteString& der = value.toASN1Object();
  if (value.getError() != 0) {
    return writeFailure(self, site.file, site.line, cls, site.method, label, 2, value.getErrorMessage().getString());
  }
  held = der;
  return 0;
}

// Getters.

namespace {

// A getter's result taken from a member's own byte-string getter: the
// record's result buffer and error code, or 1 under the label with the
// member's trace when the member reports an error.
ByteString& resultOf(RObject& self, const char* cls, Site site, const char* label,
                     ASN1Object& member, const ByteString& value) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  result = value;
  if (member.getError() != 0) {
    Access::error(self) = 1;
    result.clear();
    writeFailure(self, site.file, site.line, cls, site.method, label, 1,
                 member.getErrorMessage().getString());
  }
  return result;
}

}  // namespace

ByteString& getBits(RObject& self, const char* cls, Site site, const char* label,
                    ASN1BitString& member) {
  // The count of unused bits is dropped; only the bit string's octets reach the result.
  int unused = 0;
  return resultOf(self, cls, site, label, member, member.getBitString(unused));
}

ByteString& getOidText(RObject& self, const char* cls, Site site, const char* label,
                       ASN1ObjectIdentifier& member) {
  return resultOf(self, cls, site, label, member, member.getOID(' '));
}

ByteString& readHeldAs(RObject& self, const char* cls, Site site, const char* label,
                       ASN1Object& reader, const ByteString& held) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  // Cleared first, so a held encoding that does not read gives an empty result with error 1.
  result.clear();
  if (reader.fromASN1Object(held) != 0) {
    Access::error(self) = 1;
    writeFailure(self, site.file, site.line, cls, site.method, label, 1,
                 reader.getErrorMessage().getString());
    return result;
  }
  result = reader.getValue();
  return result;
}

// Reads big-endian two's-complement octets into an int; empty reads as 0. E.g. FF 7F keeps both
// octets (0x7F has no sign bit) and gives 0xFFFFFF7F, -129; 00 80 gives 128.
bool intFromOctets(const ByteString& octets, int& out) {
  const unsigned char* p = octets.getBytes();
  size_t n = static_cast<size_t>(octets.getLength() > 0 ? octets.getLength() : 0);
  if (n == 0) {
    out = 0;
    return true;
  }
  const bool negative = (p[0] & 0x80) != 0;
  // Sign octets in front carry no value of their own.
  const unsigned char pad = negative ? 0xFF : 0x00;
  while (n > 1 && p[0] == pad && ((p[1] & 0x80) != 0) == negative) {
    ++p;
    --n;
  }
  // More than four significant octets do not fit and give false.
  if (n > 4) return false;
  uint32_t value = negative ? 0xFFFFFFFFu : 0;
  for (size_t i = 0; i < n; ++i) value = (value << 8) | p[i];
  out = static_cast<int>(value);
  return true;
}

int setVersionUpTo4(RObject& self, const char* cls, Site site, const char* label, ASN1Integer& member,
                    int version) {
  // Versions 0 to 4 only, else code 1 under "version"; code 2 when the integer setter fails.
  if (version < 0 || version > 4) {
    return self.setError(site.file, site.line, cls, site.method, "version", 1, rtext::kDataVersionIncorrect);
  }
  if (member.setInteger(version) != 0) {
    // The message is copied before setError writes the record's own trace.
    const ByteString detail(member.getErrorMessage());
    return self.setError(site.file, site.line, cls, site.method, label, 2, detail.getString());
  }
  return 0;
}

int getInt(RObject& self, const char* cls, Site site, const char* label, ASN1Integer& member) {
  Access::error(self) = 0;
  int value = 0;
  if (!intFromOctets(member.getValue(), value)) {
    Access::error(self) = 1;
    writeFailure(self, site.file, site.line, cls, site.method, label, 1, rtext::kDoesNotFitInt);
    // A returned 0 is also the failure value, so callers tell the cases apart by the error code.
    return 0;
  }
  return value;
}

ByteString& getIntOctets(RObject& self, ASN1Integer& member, bool keepSignOctet) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  // The error code is always reset to 0; keepSignOctet is passed on to getBigInteger as given.
  member.getBigInteger(result, keepSignOctet);
  return result;
}

}  // namespace record
}  // namespace veld
