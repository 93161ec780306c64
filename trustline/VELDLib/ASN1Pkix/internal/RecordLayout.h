// The record pattern written once. A SEQUENCE record describes its members
// in a field table (its Layout) and hands encoding and decoding to the runner
// below; the failure sites, member labels and fixed texts of every record
// come out of that table, so no record counts its sites by hand.
//
// Site numbers, as every record reports them:
//   decoding   1 the SEQUENCE, 2 the count test (when the record has one),
//              then per member in table order: a required or count-decided
//              member takes three sites (taking it out, decoding it, its
//              type test), or two when it has no type test; an OPTIONAL
//              member two (taking out, decoding; a component of another
//              type is left to the members after it); a member held as raw
//              bytes one (taking it out); then one site for a component
//              that no member took (see Decoder::finish);
//   encoding   one site per member that is not held as raw bytes, whether
//              or not it is written this time, then the SEQUENCE.
//
// Records that depart from the pattern use the runner's steps (Decoder,
// Encoder) directly, so that they share the numbering and texts. A failed
// decode leaves every record as it was (decodeWhole below). The guide is
// README.md beside this file.
//
// A whole record codec, as RValidity.cpp has it:
//   const Layout& RValidity::layout() {  // a private static member
//     static constexpr Field kFields[] = {
//         R_FIELD(RValidity, m_notBefore, "notBefore", kNoTypeTest, Presence::kRequired),
//         R_FIELD(RValidity, m_notAfter, "notAfter", kNoTypeTest, Presence::kRequired)};
//     static const Layout kLayout =
//         R_LAYOUT(RValidity, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
//     return kLayout;
//   }
//   R_SEQUENCE_RECORD(RValidity);  // the constructor from DER and the codec
// and a setter of a record member: setMember(*this, layout(), R_SITE, m_issuer, issuer,
// &m_ucBitMask), which finds the member's label, bit and tag in the table.
#pragma once

#include "ASN1BitString.h"
#include "ASN1GeneralizedTime.h"
#include "ASN1Integer.h"
#include "ASN1Object.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1Sequence.h"
#include "ByteString.h"
#include "RObject.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace veld {
namespace record {

// The toolkit's door to the fields every record keeps in RObject.
struct Access {
  static int& error(RObject& r) { return r.m_nErrorCode; }
  static ByteString& result(RObject& r) { return r.m_bsResult; }
  // Takes the tagging a decoded container found on the input: the mode, and
  // tag number and class bits when it is tagged.
  static void takeTagging(RObject& r, const ASN1Object& from);
  // Puts the record's own tagging on the container that carries its
  // encoding. `clearUntagged` also takes a stale tag off a container that
  // outlives one encoding.
  static void applyTagging(const RObject& r, ASN1Object& to, bool clearUntagged);
  // The record's reader of a fresh record (see decodeWhole).
  static int readFresh(RObject& r, const ByteString& der) { return r.readFresh(der); }
  // A record made for a decode starts with the caller's error code and
  // tagging, which the decode may read and change as it would in place.
  static void startLike(RObject& fresh, const RObject& caller);
  static void takeTrace(RObject& to, RObject& from) { to.m_bsErrorMsg = std::move(from.m_bsErrorMsg); }
  // The decoded record into the caller's. What the decode did not write
  // stays as the caller had it: the trace of an earlier failure and the
  // result buffer, which a caller may still be holding (the DER just read
  // can be the record's own).
  template <class R>
  static void moveIn(R& caller, R& fresh) {
    RObject& into = caller;
    ByteString trace = std::move(into.m_bsErrorMsg);
    ByteString result = std::move(into.m_bsResult);
    caller = std::move(fresh);
    if (into.m_bsErrorMsg.getLength() == 0) into.m_bsErrorMsg = std::move(trace);
    if (into.m_bsResult.getLength() == 0) into.m_bsResult = std::move(result);
  }
};

// Where a failure is reported from: the source file and line of the failing
// statement and the method's name.
struct Site {
  const char* file;
  int line;
  const char* method;
};
#define R_SITE (::veld::record::Site{__FILE__, __LINE__, __func__})

// How the member is tagged inside the record. The runner puts the tag on the
// member before every encoding; decoding reads it from the component.
enum class Tagging : uint8_t {
  kNone,
  kImplicit,          // [n] IMPLICIT of a primitive type
  kExplicit,          // [n] EXPLICIT
  kImplicitSequence,  // [n] IMPLICIT SEQUENCE: read by turning the first octet into 0x30
  kImplicitSet,       // [n] IMPLICIT SET: read by turning the first octet into 0x31
};

// The type a component must have: one or two universal tags, or a context
// tag number and how the member is tagged under it, as the ASN.1 module
// writes it ([n] EXPLICIT, [n] IMPLICIT ...). Neither: no type test.
struct Expect {
  uint8_t first = 0;
  uint8_t second = 0;
  int16_t context = -1;
  Tagging tagging = Tagging::kNone;
  constexpr bool tested() const { return first != 0 || context >= 0; }
};
constexpr Expect kNoTypeTest{};
constexpr Expect Universal(uint8_t tag, uint8_t orTag = 0) { return Expect{tag, orTag, -1}; }
// A context tag [n] that the member reads as it comes (its own decoder
// takes the tag as the type allows).
constexpr Expect Context(int tagNo) { return Expect{0, 0, static_cast<int16_t>(tagNo)}; }
constexpr Expect Explicit(int tagNo) {
  return Expect{0, 0, static_cast<int16_t>(tagNo), Tagging::kExplicit};
}
constexpr Expect Implicit(int tagNo) {
  return Expect{0, 0, static_cast<int16_t>(tagNo), Tagging::kImplicit};
}
constexpr Expect ImplicitSequence(int tagNo) {
  return Expect{0, 0, static_cast<int16_t>(tagNo), Tagging::kImplicitSequence};
}
constexpr Expect ImplicitSet(int tagNo) {
  return Expect{0, 0, static_cast<int16_t>(tagNo), Tagging::kImplicitSet};
}

enum class Presence : uint8_t {
  kRequired,     // always there
  kOptional,     // there when the next component has its type and more
                 // components remain than required members follow
  kByCount,      // a DEFAULT member that is there when more components remain
                 // than required members follow; its type is then demanded
  kRaw,          // required, held as its encoding without being read
  kRawOptional,  // held as its encoding when a component remains for it
};

// One member as the runner sees it: a primitive object, a record, or bytes
// held as they came.
class MemberRef {
 public:
  enum class Kind : uint8_t { kObject, kGeneralizedTime, kRecord, kHeld };

  MemberRef(ASN1Object& object) : m_kind(Kind::kObject), m_object(&object) {}  // NOLINT
  MemberRef(ASN1GeneralizedTime& time) : m_kind(Kind::kGeneralizedTime), m_object(&time) {}  // NOLINT
  MemberRef(RObject& record) : m_kind(Kind::kRecord), m_record(&record) {}  // NOLINT
  MemberRef(ByteString& held) : m_kind(Kind::kHeld), m_held(&held) {}  // NOLINT

  Kind kind() const { return m_kind; }
  const void* address() const;

  // The member's encoding, or null when it fails (errorText() says why).
  // A held member gives its bytes (wrapped when it is tagged EXPLICIT).
  const ByteString* encode(Tagging tagging, int tagNo);
  // Decodes one component into the member; 0 or the member's code. A
  // typed value takes only the tagging given (the tag [tagNo] of that mode,
  // or none), unless `tagTested`: the caller has tested the component's
  // context tag and the value reads it as its type allows. A generalized
  // time is read with its instant checked; held bytes are kept as they are
  // (the content of an EXPLICIT wrapper). A record is read in place, as its
  // container is (a fresh record that a failure throws away), unless
  // `keptWhole`: the container keeps what a failed decode leaves, so the
  // member keeps its own state through a failure.
  int decode(const ByteString& der, Tagging tagging, int tagNo = 0, bool tagTested = false,
             bool keptWhole = false);
  const char* errorText() const;
  // Puts the member's tag on it (class context-specific).
  void tag(Tagging tagging, int tagNo);

 private:
  int readObject(const ByteString& der);

  Kind m_kind;
  union {
    ASN1Object* m_object;
    RObject* m_record;
    ByteString* m_held;
  };
  ByteString m_scratch;  // a held member's wrapper while it is encoded
  ByteString m_text;     // why a held member could not be read
};

template <class R, class T, T R::*M>
MemberRef memberOf(RObject& self) {
  return MemberRef(static_cast<R&>(self).*M);
}

// One member of a SEQUENCE record.
struct Field {
  const char* label;    // the member's name in traces: "m_notBefore"
  const char* asnName;  // the ASN.1 field in the type-test text: "notBefore"
  Expect type;          // also how the member is tagged
  Presence presence;
  int line;             // the table entry's line, for the traces of this member
  MemberRef (*member)(RObject&);
  uint16_t bit = 0;     // its bit in m_ucBitMask when it is OPTIONAL; 0: by table order
  const char* typeLabel = nullptr;      // the type test's label when not "asnSeq"
  const char* typeText = nullptr;       // the type test's whole text when not the standard one
  void (*whenAbsent)(RObject&) = nullptr;  // gives an absent member its default
  bool (*writeIf)(RObject&) = nullptr;     // writes the member only when it says so

  constexpr Tagging tagging() const { return type.tagging; }
  constexpr int tagNo() const { return type.context < 0 ? 0 : type.context; }

  constexpr Field onBit(uint16_t b) const {
    Field f = *this;
    f.bit = b;
    return f;
  }
  constexpr Field typeTestLabel(const char* name) const {
    Field f = *this;
    f.typeLabel = name;
    return f;
  }
  constexpr Field typeTestText(const char* text) const {
    Field f = *this;
    f.typeText = text;
    return f;
  }
  constexpr Field defaultWhenAbsent(void (*fn)(RObject&)) const {
    Field f = *this;
    f.whenAbsent = fn;
    return f;
  }
  constexpr Field writtenOnlyIf(bool (*fn)(RObject&)) const {
    Field f = *this;
    f.writeIf = fn;
    return f;
  }
};

// A member of record class R: its label is the member's own name. An
// OPTIONAL member takes its bit by table order unless .onBit names it.
#define R_FIELD(R, m, asnName, type, presence)                                       \
  ::veld::record::Field {                                                            \
    #m, asnName, type, presence, __LINE__,                                           \
        &::veld::record::memberOf<R, decltype(R::m), &R::m>                          \
  }

// The test of the number of components.
struct Count {
  enum class Kind : uint8_t { kNone, kExact, kAtLeast, kBetween };
  Kind kind;
  int low;
  int high;
  const char* label;
  const char* text;
};
constexpr Count NoCountTest() { return Count{Count::Kind::kNone, 0, 0, nullptr, nullptr}; }
constexpr Count Exactly(int n, const char* label, const char* text) {
  return Count{Count::Kind::kExact, n, n, label, text};
}
constexpr Count AtLeast(int n, const char* label, const char* text) {
  return Count{Count::Kind::kAtLeast, n, 0, label, text};
}
constexpr Count Between(int low, int high, const char* label, const char* text) {
  return Count{Count::Kind::kBetween, low, high, label, text};
}

// A SEQUENCE record's description.
struct Layout {
  const char* cls;
  const char* file;
  int line;
  Count count;
  const Field* first;
  const Field* last;
  // How the type-test texts end: most records end them with a full stop.
  const char* typeTextEnd = ".";

  constexpr Layout typeTextsEndWith(const char* end) const {
    Layout l = *this;
    l.typeTextEnd = end;
    return l;
  }
  const Field* find(RObject& self, const void* member) const;
};
#define R_LAYOUT(R, count, fields) \
  ::veld::record::Layout { #R, __FILE__, __LINE__, count, std::begin(fields), std::end(fields) }

// An OPTIONAL member's bit in m_ucBitMask: one per OPTIONAL member in table
// order from 0x01 up, unless the entry names its own.
uint32_t bitOf(const Layout& layout, const Field& f);

// How many sites a member takes when decoding.
int decodeSites(const Field& f);

// One decode in progress: the SEQUENCE split into components, the running
// component index and the running site number.
class Decoder {
 public:
  Decoder(RObject& self, const Layout& layout, uint32_t* bitMask);

  // The whole pattern: clear the bits, open, test the count, every member,
  // then finish.
  int run(const ByteString& der);

  // Site 1: decodes the SEQUENCE and takes over its tagging.
  int open(const ByteString& der);
  // Site 2, when the record has a count test.
  int checkCount();
  // One member at the running index and site.
  int step(const Field& f);
  // After the last member: every component must have been taken. One that
  // no member took is refused at the running site (for a trailing OPTIONAL
  // member, the site its type test would have), under the type-test label
  // and text of the last member that passed it over, or with the
  // component's index when every member had its own. A member under a tag
  // its entry does not declare is so refused, never read as absent.
  int finish();
  // An OPTIONAL member a record reads by hand passed over the component at
  // the running index (it is not of the member's type): finish names it.
  void passOver(const Field& f);
  // Passes over sites without using them (a member a record reads by hand).
  void skipSites(int n) { m_site += n; }
  void skipComponent() { ++m_index; }

  int site() const { return m_site; }
  int index() const { return m_index; }
  int count() const { return m_sequence.getComponentCount(); }
  ASN1Sequence& sequence() { return m_sequence; }
  bool matches(Expect type) const;
  // Writes the record's trace for a failure and returns the code.
  int fail(int code, int line, const char* label, const char* detail);

 private:
  int requiredAfter(const Field& f) const;
  int decodeMember(const Field& f, int takeSite);
  std::string typeText(const Field& f) const;

  RObject& m_self;
  const Layout& m_layout;
  uint32_t* m_bitMask;
  ASN1Sequence m_sequence;
  int m_index = 0;
  int m_site = 1;
  // The last OPTIONAL member that passed over a component, and its index.
  const Field* m_passedOver = nullptr;
  int m_passedOverIndex = -1;
};

// One encoding in progress.
class Encoder {
 public:
  Encoder(RObject& self, const Layout& layout);

  // The whole pattern: every member the bits and the table say is there.
  ByteString& run(uint32_t bitMask, bool ownTag = true);

  // One member at the running site; written when the bits say it is there.
  void step(const Field& f, uint32_t bitMask);
  // Bytes written as the next component without a test (and without a site).
  void addEncoded(const ByteString& der);
  void skipSites(int n) { m_site += n; }
  // A member written by hand failed: its trace at the running site (which it
  // uses), and the encoding stops there.
  void fail(int line, const char* label, const char* detail);
  // The SEQUENCE with the record's own tag (unless told otherwise) into the
  // record's result buffer, at the last site.
  ByteString& finish(bool ownTag = true);
  bool failed() const { return m_failed; }

 private:
  RObject& m_self;
  const Layout& m_layout;
  ASN1Sequence m_sequence;
  int m_site = 1;
  bool m_failed = false;
};

// The rule for a failed decode, for every record: the record is left as it
// was before the call (what a caller of fromASN1Object expects), its trace
// aside, which tells why. Every decode reads into a record of the class
// made for it, by the record's readFresh, and a success moves that record
// into the caller's; a failure hands over the trace alone. Inside the fresh
// record the runner reads each member record in place, since a failure
// throws the whole of it away. `inPlace`: a record whose callers read the
// state a failed decode leaves (a choice that says keepingPartialState)
// reads straight into itself.
template <class R>
int decodeWhole(R& self, const ByteString& der, bool inPlace = false) {
  if (inPlace) return Access::readFresh(self, der);
  R fresh;
  Access::startLike(fresh, self);
  const int code = Access::readFresh(fresh, der);
  if (code != 0) {
    Access::takeTrace(self, fresh);
    return code;
  }
  Access::moveIn(self, fresh);
  return 0;
}

// A member record read in place by the hand reader of a fresh record: the
// member is as the container's constructor left it, and a failure throws
// the whole container away.
inline int readMember(RObject& member, const ByteString& der) { return Access::readFresh(member, der); }

// The decode of a constructor from DER, on the record it has just made: a
// failure makes it empty again, its trace aside (unless `inPlace`).
template <class R>
int decodeNew(R& self, const ByteString& der, bool inPlace = false) {
  const int code = Access::readFresh(self, der);
  if (code != 0 && !inPlace) {
    R empty;
    Access::takeTrace(empty, self);
    self = std::move(empty);
  }
  return code;
}

// The readers of a fresh SEQUENCE record by its layout.
template <class R, class Mask>
int decode(R& self, Mask* bitMask, const Layout& layout, const ByteString& der) {
  uint32_t bits = bitMask != nullptr ? *bitMask : 0;
  Decoder d(self, layout, bitMask != nullptr ? &bits : nullptr);
  const int code = d.run(der);
  if (bitMask != nullptr) *bitMask = static_cast<Mask>(bits);
  return code;
}
template <class R>
int decode(R& self, const Layout& layout, const ByteString& der) {
  return decode<R, uint32_t>(self, nullptr, layout, der);
}
inline ByteString& encode(RObject& self, uint32_t bitMask, const Layout& layout, bool ownTag = true) {
  return Encoder(self, layout).run(bitMask, ownTag);
}

// The plumbing every record repeats. In the class, after its own
// constructor without arguments, R_RECORD_INTERFACE(R) (RObject.h); in the
// source file one of
//   R_RECORD_BASICS(R)               the constructor from DER and
//                                    fromASN1Object, both through the
//                                    record's readFresh, for a record with
//                                    its own reader and encoder;
//   R_SEQUENCE_RECORD(R)             and the codec run by layout();
//   R_SEQUENCE_RECORD_WITH_BITS(R)   the same, OPTIONAL members in m_ucBitMask.
#define R_RECORD_BASICS_READING(R, inPlace)                                                    \
  R::R(const ByteString& der) : R() { m_nErrorCode = ::veld::record::decodeNew(*this, der, inPlace); } \
  int R::fromASN1Object(const ByteString& der) { return ::veld::record::decodeWhole(*this, der, inPlace); }
#define R_RECORD_BASICS(R) R_RECORD_BASICS_READING(R, false)

#define R_SEQUENCE_RECORD(R)                                                                  \
  ByteString& R::toASN1Object() { return ::veld::record::encode(*this, 0, layout()); }        \
  int R::readFresh(const ByteString& der) { return ::veld::record::decode(*this, layout(), der); } \
  R_RECORD_BASICS(R)

#define R_SEQUENCE_RECORD_WITH_BITS(R)                                                         \
  ByteString& R::toASN1Object() { return ::veld::record::encode(*this, m_ucBitMask, layout()); } \
  int R::readFresh(const ByteString& der) {                                                    \
    return ::veld::record::decode(*this, &m_ucBitMask, layout(), der);                         \
  }                                                                                            \
  R_RECORD_BASICS(R)

// Setters.

// A record member set from another record, through DER: encode the argument
// (1 "data" when it fails), decode that into the member (2 under the
// member's label), then set its bit and tag. The argument is never shared,
// and a failure leaves the member as it was: the encoding is read into a
// fresh record of the member's class first.
// The first two steps of a setter that takes a record: encode the argument
// (1 "data" when it fails) and read that into `copy`, a fresh record of the
// member's class (2 under `label`).
// `firstCode` numbers the two sites when the setter has failed sites before
// them (1 and 2 otherwise).
int copyThroughDer(RObject& self, const char* cls, Site site, const char* label, RObject& argument,
                   RObject& copy, int firstCode = 1);
int setMemberCore(RObject& self, const Layout& layout, Site site, RObject& member, RObject& probe,
                  RObject& argument, uint32_t& bits, void (*take)(RObject& member, RObject& probe));
template <class M, class Mask>
int setMember(RObject& self, const Layout& layout, Site site, M& member, RObject& argument,
              Mask* bitMask) {
  uint32_t bits = bitMask != nullptr ? *bitMask : 0;
  M probe;
  // The member becomes the copy that read the bytes, whatever tag it held.
  const int code = setMemberCore(self, layout, site, member, probe, argument, bits,
                                 [](RObject& m, RObject& p) { static_cast<M&>(m) = static_cast<M&>(p); });
  if (bitMask != nullptr) *bitMask = static_cast<Mask>(bits);
  return code;
}
template <class M>
int setMember(RObject& self, const Layout& layout, Site site, M& member, RObject& argument) {
  return setMember<M, uint32_t>(self, layout, site, member, argument, nullptr);
}

// A primitive member set from a plain value: `code` is what the primitive's
// own setter returned. A failure is site 1 under the member's label with the
// primitive's text; success sets the bit and the tag.
int setPrimitiveCore(RObject& self, const Layout& layout, Site site, ASN1Object& member, int code,
                     uint32_t& bits);
template <class Mask>
int setPrimitive(RObject& self, const Layout& layout, Site site, ASN1Object& member, int code,
                 Mask* bitMask) {
  uint32_t bits = bitMask != nullptr ? *bitMask : 0;
  const int result = setPrimitiveCore(self, layout, site, member, code, bits);
  if (bitMask != nullptr) *bitMask = static_cast<Mask>(bits);
  return result;
}
inline int setPrimitive(RObject& self, const Layout& layout, Site site, ASN1Object& member,
                        int code) {
  return setPrimitive<uint32_t>(self, layout, site, member, code, nullptr);
}

// A version INTEGER set from an int that must lie in 0 to 4: outside it 1
// under "version" with "Data version is incorrect.", 2 under `label` when
// the integer refuses the value.
int setVersionUpTo4(RObject& self, const char* cls, Site site, const char* label, ASN1Integer& member,
                    int version);

// A CHOICE record that holds its alternative's encoding takes a new value:
// `code` is what the value's own setter returned. 1 under the label when
// it refused the value, 2 when it does not encode; otherwise `held` becomes
// its encoding and 0 is returned (the caller then sets the choice).
int holdValue(RObject& self, const char* cls, Site site, const char* label, ASN1Object& value, int code,
              ByteString& held);

// Getters.

// A bit string's bits after the unused-bit octet, in the record's result
// buffer; an empty BIT STRING is 1 under the label. The error code is set.
ByteString& getBits(RObject& self, const char* cls, Site site, const char* label,
                    ASN1BitString& member);
// An identifier as blank-separated text; 1 under the label when it is none.
ByteString& getOidText(RObject& self, const char* cls, Site site, const char* label,
                       ASN1ObjectIdentifier& member);
// A held encoding read by `reader` (a string or scalar type): its content
// octets in the record's result buffer, or 1 under the label with the
// reader's trace when it does not read. The error code is set.
ByteString& readHeldAs(RObject& self, const char* cls, Site site, const char* label,
                       ASN1Object& reader, const ByteString& held);
// An INTEGER as an int. A value that an int cannot hold gives 0 with error
// code 1 and a trace under the label, in place of a silent 0; the error code
// is 0 otherwise (also for a member that holds no value).
int getInt(RObject& self, const char* cls, Site site, const char* label, ASN1Integer& member);
// An INTEGER's octets, a leading sign octet dropped unless asked to keep it;
// error code 0.
ByteString& getIntOctets(RObject& self, ASN1Integer& member, bool keepSignOctet);

// Reads two's-complement octets as an int; false when they do not fit.
bool intFromOctets(const ByteString& octets, int& out);

// `inner` under a constructed tag of the class bits and number (the high
// tag number form from 31 on), as an EXPLICIT tag writes it.
ByteString wrapConstructed(unsigned char classBits, int tagNo, const ByteString& inner);

// Reads the one element inside a constructed [n] wrapper (the first
// component when the wrapper holds more). 0, or the code of the SEQUENCE
// read with the wrapper's first octet turned into 0x30 (its text in `why`),
// or 4 when the wrapper is empty.
int takeWrapped(const ByteString& wrapper, ByteString& inner, ByteString& why);
// Reads an IMPLICIT SEQUENCE or SET member: the component with its first
// octet turned into `first` (0x30 or 0x31), decoded by the member (see
// MemberRef::decode for `keptWhole`).
int decodeImplicit(MemberRef member, const ByteString& der, unsigned char first, bool keptWhole = false);

}  // namespace record
}  // namespace veld
