// One ASN.1 value: its tagging, its content octets and the DER encoder and
// BER decoder shared by every primitive type. A bare ASN1Object also holds an
// element of any type (an ANY value or a CHOICE member) for the records.
//
// The BER/DER codec (`ASN1Object`) and the primitive ASN.1 types, and
// `ErrorTrace.h`, the one builder of the library's error lines
// "[file:line]Class::method-member(code)" (chained with ","). Object
// identifiers cross the library as blank-separated text; time types hold
// 64-bit instants. A decode that fails leaves its object as it was; BER
// segments of string, time and BIT STRING values are joined, and a
// constructed INTEGER (or a primitive SEQUENCE) is refused. A high tag
// number is read only as the encoder writes it (31 or more, no leading 0x80
// octet), so nothing is rewritten on the way back; an EXPLICIT tag with
// nothing inside reads as a bare holder with an empty value, which writes
// back the same two octets, and a typed decoder refuses it. Running out of
// memory is reported with a code, never thrown.
#pragma once

#include "ByteString.h"
#include "ErrorTrace.h"

#include <cstdint>

// Universal tag numbers of the types the library knows.
enum ASN1Tag : unsigned char {
  ASN1_TAG_BOOLEAN = 1,
  ASN1_TAG_INTEGER = 2,
  ASN1_TAG_BITSTRING = 3,
  ASN1_TAG_OCTETSTRING = 4,
  ASN1_TAG_NULLTAG = 5,
  ASN1_TAG_OID = 6,
  ASN1_TAG_ENUMERATED = 10,
  ASN1_TAG_UTF8STRING = 12,
  ASN1_TAG_SEQUENCE = 16,
  ASN1_TAG_SET = 17,
  ASN1_TAG_NUMERICSTRING = 18,
  ASN1_TAG_PRINTABLESTRING = 19,
  ASN1_TAG_T61STRING = 20,
  ASN1_TAG_IA5STRING = 22,
  ASN1_TAG_UTCTIME = 23,
  ASN1_TAG_GENERALIZEDTIME = 24,
  ASN1_TAG_VISIBLESTRING = 26,
  ASN1_TAG_BMPSTRING = 30,
  ASN1_TAG_NONE = 255,
};

// Tagging modes.
enum : unsigned char {
  ASN1_UNTAGGED = 0,
  ASN1_IMPLICIT = 1,
  ASN1_EXPLICIT = 2,
  ASN1_HIGHTAG = 3,  // only while an identifier with a multi-octet tag number is read
};

// Nested indefinite lengths deeper than this are refused.
constexpr int kASN1MaxDepth = 64;

class ASN1Object {
 public:
  ASN1Object();
  explicit ASN1Object(const ByteString& der);
  virtual ~ASN1Object();
  // Values copy and move member by member; the subclasses add no rule.
  ASN1Object(const ASN1Object&) = default;
  ASN1Object(ASN1Object&&) = default;
  ASN1Object& operator=(const ASN1Object&) = default;
  ASN1Object& operator=(ASN1Object&&) = default;

  // Encodes the value as one DER element into the result buffer; the error
  // code says whether it worked (3 when memory ran out).
  virtual ByteString& toASN1Object();
  // Decodes one BER element; returns 0 or the failure code (not stored).
  // Every decoder starts from a clean object and a failed one leaves the
  // object as it was before: nothing of a failed decode stays behind.
  virtual int fromASN1Object(const ByteString& der);
  // The three setters of the content octets; the first and last hand their
  // bytes to the middle one, so a type that checks its text checks them all.
  virtual int setValue(const ByteString& value);
  virtual int setValue(const void* data, int length);
  virtual int setValue(const char* text);
  virtual ByteString& getValue();

  void setImplicit(int tagNo, unsigned char tagClass);
  void setExplicit(int tagNo, unsigned char tagClass);
  void clearTag();

  unsigned char getTaggedType() const { return m_ucTaggedType; }
  int getOptionTagNo() const { return m_nOptionTagNo; }
  unsigned char getPrimitiveTag() const { return m_ucPrimitiveTag; }
  void setPrimitiveTag(unsigned char tag) { m_ucPrimitiveTag = tag; }
  int getError() const { return m_nErrorCode; }
  ByteString& getErrorMessage() { return m_bsErrorMsg; }
  int getValueLength() { return m_bsValue.getLength(); }
  unsigned char getTagClass() const { return m_ucTagClass & 0xC0; }
  unsigned char isConstructed() const { return m_ucConstructed; }

  // Classifies one identifier octet; 0, or 1 for a universal tag the library
  // does not know.
  int checkASN1Member(unsigned char octet, unsigned char& primitiveTag, unsigned char& taggedType,
                      int& optionTagNo, unsigned char& tagClass);
  // Reads a base-128 tag number from at most `available` identifier octets;
  // returns the number of octets consumed, or 0 when it is too long or cut.
  int GetHighTag(const unsigned char* id, int available, int& tagNo, bool skipFirst);
  // Finds where an indefinite-length content ends (before its 00 00);
  // returns 0 and the content length, or a failure code.
  int findIndefiniteLengEnd(const unsigned char* content, int available, int& length,
                            int depth = 0);

  // Replaces the trace and gives `code` back, so that a failing step reads
  // `return SET_ERROR(...);`.
  int setError(const char* file, int line, const char* className, const char* method,
               const char* member, int code, const char* detail);

  // For as long as it lives, the object's typed decoder takes a tag only as
  // the object is tagged when the decode begins (mode, class and number)
  // and no tag at all when it is untagged; otherwise any context-specific
  // IMPLICIT tag is taken and its number left to the caller. A record
  // reads the members its table declares so.
  class DeclaredTagsOnly {
   public:
    explicit DeclaredTagsOnly(ASN1Object& object) : m_object(object), m_saved(object.m_bDeclaredTagsOnly) {
      object.m_bDeclaredTagsOnly = true;
    }
    ~DeclaredTagsOnly() { m_object.m_bDeclaredTagsOnly = m_saved; }
    DeclaredTagsOnly(const DeclaredTagsOnly&) = delete;
    DeclaredTagsOnly& operator=(const DeclaredTagsOnly&) = delete;

   private:
    ASN1Object& m_object;
    bool m_saved;
  };

 protected:
  // What the encoding form of a type may be.
  enum class Form {
    kAny,          // either (OCTET STRING, the string and time types)
    kPrimitive,    // INTEGER, ENUMERATED, BOOLEAN, NULL, OBJECT IDENTIFIER
    kConstructed,  // SEQUENCE, SET
  };

  // Holds what a decode may change: on opening, the object's decode state is
  // set aside and cleared; unless the decode commits, the destructor puts the
  // old state back. Subclasses with more state set their own aside beside it.
  class DecodeTransaction {
   public:
    DecodeTransaction(ASN1Object& object, const ByteString& der);
    ~DecodeTransaction();
    DecodeTransaction(const DecodeTransaction&) = delete;
    DecodeTransaction& operator=(const DecodeTransaction&) = delete;

    // What to decode: the input, or where it now lies when the input is one
    // of the object's own buffers (which the decode rewrites).
    const ByteString& input() const { return *m_input; }
    void commit() { m_committed = true; }
    // Whether the object was tagged so (mode, number and class) when the
    // decode began.
    bool declares(unsigned char taggedType, int number, unsigned char tagClass) const {
      return m_taggedType == taggedType && m_optionTagNo == number &&
             (m_tagClass & 0xC0) == (tagClass & 0xC0);
    }

   private:
    ASN1Object& m_object;
    ByteString m_copy;
    const ByteString* m_input;
    bool m_committed = false;
    unsigned char m_primitiveTag, m_taggedType, m_tagClass, m_constructed;
    int m_optionTagNo;
    ByteString m_value;
  };

  // The codec's decoding steps on a clean object (no transaction of its
  // own). `universalRead` tells whether a universal identifier was read
  // (untagged, or inside an EXPLICIT tag), so that its form can be judged.
  int decodeElement(const ByteString& der, bool& universalRead);
  // The first steps every typed decoder shares, inside the caller's
  // transaction: decode the element (1), then demand the class's own
  // universal tag or a context-specific IMPLICIT tag (only the declared
  // tag, see DeclaredTagsOnly), and a form the type allows (2, with
  // `wrongTag` filled with the tag read, or for a wrong tag or a wrong
  // form with the identifier octet).
  int decodeTypedElement(const DecodeTransaction& transaction, const char* className, unsigned char ownTag,
                         const char* wrongTag, Form form);
  // The same within a transaction of its own, for the types without a
  // further step.
  int decodeTyped(const ByteString& der, const char* className, unsigned char ownTag,
                  const char* wrongTag, Form form = Form::kAny);
  // A string or time type's decoder: decodeTyped, then the segments of a
  // constructed value joined (3).
  int decodeString(const ByteString& der, const char* className, unsigned char ownTag,
                   const char* wrongTag);
  // Joins the primitive segments of a constructed value (BER) into one
  // primitive value. Each segment must be a primitive OCTET STRING, which is
  // how the string and time types are cut, or a primitive of the type itself,
  // as some encoders cut them (1, `className` naming the reporter); 2 for a
  // segment length that runs past the content, 3 when memory runs out.
  // Nothing changes on failure.
  int joinSegments(const char* className, unsigned char ownTag);
  // The setter of the character string types that accept only some bytes:
  // refuses the first other byte with 1 (value unchanged, `refused` filled
  // with that byte).
  int setCheckedValue(const void* data, int length, bool (*accept)(unsigned char),
                      const char* className, const char* refused);

  unsigned char m_ucPrimitiveTag;
  unsigned char m_ucTaggedType;
  int m_nOptionTagNo;
  unsigned char m_ucTagClass;
  int m_nErrorCode;
  ByteString m_bsValue;
  ByteString m_bsResult;
  ByteString m_bsErrorMsg;
  unsigned char m_ucConstructed;
  bool m_bDeclaredTagsOnly = false;
};
