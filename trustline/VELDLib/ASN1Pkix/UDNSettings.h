// Distinguished names as text and back, and their comparisons.
//
// The text form is what the library shows to users and takes from them:
// code page 949 text of NAME=value pairs joined by ",", the most specific
// RDN first ("cn=Kim,ou=Dev,o=Org,c=KR"). Reading takes any case of the
// names of the table below, drops blanks around names and values, folds
// runs of blanks inside a value into one space, and lets a value run up to
// the last "," before the next "=" (so a value may hold commas); every pair
// becomes an RDN of its own and "+" is part of a value. Writing gives the
// lower-case names, "," between RDNs and "+" between the values of one RDN.
//
// Every operation is static and keeps nothing between calls; none writes
// an error text. Texts are read up to their first zero byte.
//
// `UDNSettings` reads DN text ("CN=Kim, OU=Dev, O=Org, C=KR", code page
// 949, names in any case, "ST" is the street address and "S" the state)
// into a Name and writes a Name back ("cn=Kim,ou=Dev,o=Org,c=KR", "+"
// inside a multi-valued RDN) with the whole code page 949 table, so Hanja
// and symbols survive; pairs of any length are written. A type outside the
// table is written by its dotted identifier, so a name always comes out
// whole: "2.5.4.97=NTRKR-1234567" for a string value,
// "1.3.6.1.4.1.55555.7=#020101" (the value's encoding in hex) for any
// other; such texts compare as texts only, since reading accepts the
// table's names alone. `CompareDN` matches the attributes of two texts one
// to one in any order (upper-casing PrintableString-only values), and
// `CompareRDN` and `ContainRDN` match RDNs one to one; two different texts
// without any attribute differ. Texts over 256 bytes and names over 19
// bytes are refused; there is no quoting or escaping on input.
#pragma once

#include "ByteString.h"
#include "RRDNSequence.h"

class UDNSettings {
 public:
  UDNSettings();
  virtual ~UDNSettings();

  // Text to name. `utf8` 0 writes directory strings as PrintableString
  // where the value allows it, anything else always as UTF8String. `out`
  // is emptied first and filled only on success. 0, or: 1 text over 256
  // bytes, 2 a name over 19 bytes, 3 an unknown name, 4/5 an E or DC value
  // refused/unencodable, 6/7 the same for C, SERIALNUMBER, DNQUALIFIER,
  // 8/9 and 10/11 a directory string's conversion/storing (flag 0, flag
  // set), 12 its encoding, 13/14 building the RDN/the list, 15 no pair.
  static int Str2RDN(const ByteString& text, RRDNSequence& out, int utf8);
  // Text to the Name's DER: 1 when Str2RDN fails, 2 when encoding does.
  static int Str2DER(const ByteString& text, ByteString& out, int utf8);
  // Name to text. The text is emptied first; after a failure it holds the
  // pairs written before it. A type outside the table is written as its
  // dotted identifier ("2.5.4.97=..."), its value as text when it is one of
  // the string types below and else as "#" and the upper-case hex of its
  // encoding, so that every readable name comes out whole. 1-3 an RDN,
  // attribute or its type unreadable, 4 a type that has no dotted form, 5 a
  // value unreadable, 6-9 and 12-20 a string value unreadable or
  // unconvertible; for the types of the table 10 a UniversalString and 21
  // any other value type.
  static int RDN2Str(const RRDNSequence& name, ByteString& out);

  // 0 when both texts name the same DN: the same attributes in any order,
  // each attribute of one matched by exactly one of the other, values
  // compared byte for byte after PrintableString-only values are upper-
  // cased. 1 when they differ, either is empty, or they are different texts
  // without any attribute; 2 a name over 19 bytes; 3/4 an unknown name in
  // the first/second text.
  static int CompareDN(const ByteString& first, const ByteString& second);
  // 0 when both names hold the same single-valued RDNs in any order (each
  // RDN of one matched by exactly one of the other), values compared
  // without regard to the case of PrintableString letters and to runs of
  // blanks; 1 different counts, 16 an RDN without a partner; 2-15 an RDN
  // unreadable or multi-valued (3, 8) or a value that cannot be compared.
  static int CompareRDN(const RRDNSequence& first, const RRDNSequence& second);
  // 0 when every RDN of `contained` has its own partner in `container`; 1
  // when `contained` has more RDNs; other codes as CompareRDN, with 2-6
  // about `contained` and 7-11 about `container`.
  static int ContainRDN(const RRDNSequence& container, const RRDNSequence& contained);
  // The DER of the value of the first attribute of the type (identifier
  // text with blanks); `out` is left alone when there is none. 0, or 1-5
  // when an RDN cannot be read or is multi-valued (2).
  static int FindAttribute(const char* oid, const RRDNSequence& name, ByteString& out);

  // The text with every value escaped (a backslash before , + " < > ; \)
  // and converted to UTF-8, names kept as written. 1 empty text, 2 a name
  // over 19 bytes.
  static int EscapeDN(const ByteString& text, ByteString& out);
  static void EscapeValue(const unsigned char* bytes, int count, ByteString& out);
  // Upper-cases the letters of a value made only of PrintableString
  // characters; anything else stays as it is.
  static void UpperPrintable(ByteString& value);
  // A string element's DER in, its comparable text out: UTF8String and
  // BMPString in code page 949, PrintableString in lower case, TeletexString
  // and IA5String as they are. 0, or the code of the failing step (14 for
  // any other tag).
  static int NormalizeValue(unsigned char tag, ByteString& value);
  // Runs of blanks become one space and the ends lose theirs; `flag` 0 also
  // drops a space after "=" or before ",".
  static void CompressSpaces(int flag, ByteString& value);
};
