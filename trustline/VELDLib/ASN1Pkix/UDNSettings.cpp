#include "UDNSettings.h"

#include "ASN1BMPString.h"
#include "ASN1IA5String.h"
#include "ASN1PrintableString.h"
#include "ASN1T61String.h"
#include "ASN1UTF8String.h"
#include "RAttributeTypeAndValue.h"
#include "RRelativeDistinguishedName.h"
#include "RX520name.h"
#include "UUTF8.h"
#include "UUniCode.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// How Str2RDN writes a value.
enum class ValueType { kDirectory, kPrintable, kIA5 };

struct AttributeRow {
  const char* name;     // as read (upper case)
  const char* oid;
  ValueType type;
  const char* written;  // as RDN2Str writes it
};

// Looked up in this order; the first row that matches decides. "ST" is a
// second name of streetAddress, as the names this system has always read.
constexpr AttributeRow kAttributes[] = {
    {"CN", "2 5 4 3", ValueType::kDirectory, "cn"},
    {"OU", "2 5 4 11", ValueType::kDirectory, "ou"},
    {"O", "2 5 4 10", ValueType::kDirectory, "o"},
    {"C", "2 5 4 6", ValueType::kPrintable, "c"},
    {"L", "2 5 4 7", ValueType::kDirectory, "l"},
    {"E", "1 2 840 113549 1 9 1", ValueType::kIA5, "e"},
    {"S", "2 5 4 8", ValueType::kDirectory, "s"},
    {"ST", "2 5 4 9", ValueType::kDirectory, "street"},
    {"STREET", "2 5 4 9", ValueType::kDirectory, "street"},
    {"SN", "2 5 4 4", ValueType::kDirectory, "sn"},
    {"SERIALNUMBER", "2 5 4 5", ValueType::kPrintable, "serialNumber"},
    {"TITLE", "2 5 4 12", ValueType::kDirectory, "title"},
    {"BUSINESSCATEGORY", "2 5 4 15", ValueType::kDirectory, "businessCategory"},
    {"GIVENNAME", "2 5 4 42", ValueType::kDirectory, "givenName"},
    {"INITIALS", "2 5 4 43", ValueType::kDirectory, "initials"},
    {"GENERATIONQUALIFIER", "2 5 4 44", ValueType::kDirectory, "generationQualifier"},
    {"DNQUALIFIER", "2 5 4 46", ValueType::kPrintable, "dnQualifier"},
    {"DC", "0 9 2342 19200300 100 1 25", ValueType::kIA5, "dc"},
};

constexpr size_t kMaxNameLength = 19;  // "GENERATIONQUALIFIER"
constexpr size_t kMaxTextLength = 256;
constexpr unsigned char kUniversalStringTag = 28;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text up to its first zero byte.
std::string textOf(const ByteString& s) {
  const char* p = reinterpret_cast<const char*>(s.getBytes());
  const size_t n = static_cast<size_t>(s.getLength() > 0 ? s.getLength() : 0);
  return std::string(p, strnlen(p, n));
}

ByteString bytesOf(const std::string& s) { return ByteString(s.data(), static_cast<int>(s.size())); }

const AttributeRow* findByName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x5B && b <= 0x7F) c = static_cast<char>(b - 0x20);
  }
  for (const AttributeRow& row : kAttributes) {
    if (upper == row.name) return &row;
  }
  return nullptr;
}

const AttributeRow* findByOid(const ByteString& oid) {
  for (const AttributeRow& row : kAttributes) {
    if (oid == row.oid) return &row;
  }
  return nullptr;
}

std::string foldBlanks(const std::string& value) {
  std::string out;
  bool inRun = false;
  for (char c : value) {
    if (isBlank(c)) {
      if (!inRun) out += ' ';
      inRun = true;
    } else {
      out += c;
      inRun = false;
    }
  }
  return out;
}

// Reads the pairs of a DN text one by one.
class Tokenizer {
 public:
  enum Result { kPair, kDone, kNameTooLong };

  Tokenizer(const std::string& text, bool fold) : m_text(text), m_fold(fold) {}

  Result next(std::string& name, std::string& value) {
    if (m_done) return kDone;
    const size_t eq = m_text.find('=', m_pos);
    if (eq == std::string::npos) {
      m_done = true;
      return kDone;
    }
    size_t start = m_pos;
    while (start < eq && isBlank(m_text[start])) ++start;
    size_t end = eq;
    while (end > start && isBlank(m_text[end - 1])) --end;
    if (end - start > kMaxNameLength) {
      m_done = true;
      return kNameTooLong;
    }
    name = m_text.substr(start, end - start);
    size_t v = eq + 1;
    while (v < m_text.size() && isBlank(m_text[v])) ++v;
    const size_t nextEq = m_text.find('=', v);
    if (nextEq == std::string::npos) {
      size_t ve = m_text.size();
      while (ve > v && isBlank(m_text[ve - 1])) --ve;
      value = m_text.substr(v, ve - v);
      m_done = true;
    } else {
      // The value runs to the last "," before the next "=".
      size_t comma = std::string::npos;
      for (size_t i = nextEq; i > v; --i) {
        if (m_text[i - 1] == ',') {
          comma = i - 1;
          break;
        }
      }
      if (comma == std::string::npos) {
        value.clear();
        m_pos = v + 1;
      } else {
        size_t ve = comma;
        while (ve > v && isBlank(m_text[ve - 1])) --ve;
        value = m_text.substr(v, ve - v);
        m_pos = comma + 1;
      }
    }
    if (m_fold) value = foldBlanks(value);
    return kPair;
  }

 private:
  const std::string& m_text;
  bool m_fold;
  size_t m_pos = 0;
  bool m_done = false;
};

bool isPrintableCharacter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr(" '()+,-./:=?", c) != nullptr && c != '\0';
}

// The value element of one attribute, or the failure's code.
int valueElement(const AttributeRow& row, const std::string& value, int utf8, ByteString& der) {
  const ByteString bytes = bytesOf(value);
  switch (row.type) {
    case ValueType::kIA5: {
      ASN1IA5String s;
      if (s.setValue(bytes) != 0) return 4;
      der = s.toASN1Object();
      return s.getError() != 0 ? 5 : 0;
    }
    case ValueType::kPrintable: {
      ASN1PrintableString s;
      if (s.setValue(bytes) != 0) return 6;
      der = s.toASN1Object();
      return s.getError() != 0 ? 7 : 0;
    }
    case ValueType::kDirectory:
      break;
  }
  RX520name directory;
  if (utf8 != 0 || directory.setPrintableString(bytes) != 0) {
    ByteString ucs2;
    if (UUniCode::KSC2Unicode(bytes, ucs2) != 0) return utf8 != 0 ? 10 : 8;
    if (directory.setUTF8String(ucs2) != 0) return utf8 != 0 ? 11 : 9;
  }
  der = directory.toASN1Object();
  return directory.getError() != 0 ? 12 : 0;
}

// One attribute of an RDN read for the comparisons.
struct ReadAttribute {
  ByteString type;
  ByteString value;
};

// Reads an RDN that must hold exactly one attribute; the codes are those of
// decoding it, its count, the attribute and its type (in that order, from
// `base`), and `base + 4` when the value cannot be read.
int readSingle(const ByteString& rdnDer, int base, ReadAttribute& out, bool withValue) {
  RRelativeDistinguishedName rdn;
  if (rdn.fromASN1Object(rdnDer) != 0) return base;
  if (rdn.getCount() != 1) return base + 1;
  RAttributeTypeAndValue atv;
  if (atv.fromASN1Object(rdn.get(0)) != 0) return base + 2;
  out.type = atv.getType();
  if (atv.getError() != 0) return base + 3;
  if (withValue) {
    out.value = atv.getValue();
    if (atv.getError() != 0) return base + 4;
  }
  return 0;
}

// Whether two values of one attribute type name the same thing; 0 with
// `same`, or the code of the failing step.
int sameValue(const ByteString& a, const ByteString& b, int aCodes, int bCodes, bool& same) {
  same = false;
  ASN1Object ea;
  if (ea.fromASN1Object(a) != 0) return aCodes;
  ASN1Object eb;
  if (eb.fromASN1Object(b) != 0) return bCodes;
  if (ea.getPrimitiveTag() != eb.getPrimitiveTag() || ea.getTaggedType() != eb.getTaggedType()) {
    return 0;
  }
  ByteString ta(a);
  ByteString tb(b);
  if (UDNSettings::NormalizeValue(ea.getPrimitiveTag(), ta) != 0) return aCodes + 2;
  if (UDNSettings::NormalizeValue(eb.getPrimitiveTag(), tb) != 0) return bCodes + 2;
  if (ta == tb) {
    same = true;
    return 0;
  }
  UDNSettings::CompressSpaces(1, ta);
  UDNSettings::CompressSpaces(1, tb);
  same = ta == tb;
  return 0;
}

// The walk behind CompareRDN and ContainRDN: every RDN of `walked` must
// find a partner of its own among those of `searched`. Codes 2-6 concern
// `walked`, 7-11 `searched`, 12-15 the values, 16 an RDN without partner.
int matchAll(const RRDNSequence& walkedName, const RRDNSequence& searchedName) {
  RRDNSequence walked(walkedName);
  RRDNSequence searched(searchedName);
  std::vector<bool> taken(static_cast<size_t>(searched.getCount()), false);
  for (int i = 0; i < walked.getCount(); ++i) {
    ReadAttribute mine;
    if (int code = readSingle(walked.get(i), 2, mine, true)) return code;
    bool found = false;
    for (int j = 0; j < searched.getCount() && !found; ++j) {
      if (taken[static_cast<size_t>(j)]) continue;
      ReadAttribute theirs;
      if (int code = readSingle(searched.get(j), 7, theirs, true)) return code;
      if (!(mine.type == theirs.type)) continue;
      bool same = false;
      if (int code = sameValue(mine.value, theirs.value, 12, 13, same)) return code;
      if (same) {
        taken[static_cast<size_t>(j)] = true;
        found = true;
      }
    }
    if (!found) return 16;
  }
  return 0;
}

// One attribute of a DN text kept for CompareDN: its kind (the type; "ST"
// and "STREET" are one) and its value.
struct TextAttribute {
  const char* oid;
  std::string value;
  bool taken = false;
};

// Reads a text for CompareDN; 0, 2 a name too long, or `unknownCode`.
int readForCompare(const std::string& text, int unknownCode, std::vector<TextAttribute>& out) {
  Tokenizer tokens(text, true);
  std::string name, value;
  for (;;) {
    const Tokenizer::Result r = tokens.next(name, value);
    if (r == Tokenizer::kDone) return 0;
    if (r == Tokenizer::kNameTooLong) return 2;
    const AttributeRow* row = findByName(name);
    if (row == nullptr) return unknownCode;
    ByteString v = bytesOf(value);
    UDNSettings::UpperPrintable(v);
    out.push_back(TextAttribute{row->oid, std::string(v.getString(), static_cast<size_t>(v.getLength()))});
  }
}

// A string element's content converted from UCS-2 (little-endian) to code
// page 949.
int ucs2ToText(const ByteString& ucs2, ByteString& text) { return UUniCode::Unicode2KSC(ucs2, text); }

// BMPString units (big-endian) as little-endian UCS-2; false for an odd count.
bool bmpToUcs2(const ByteString& units, ByteString& ucs2) {
  if (units.getLength() % 2 != 0) return false;
  ucs2.clear();
  const unsigned char* p = units.getBytes();
  for (int k = 0; k + 1 < units.getLength(); k += 2) {
    const unsigned char pair[2] = {p[k + 1], p[k]};
    ucs2.append(pair, 2);
  }
  return true;
}

// The failure codes of reading a string value, per string type, in the
// order of the steps: decoding, taking the content, then for UTF8String the
// UCS-2 conversion and for BMPString the byte swap, and the conversion to
// code page 949.
struct StringCodes {
  int t61[2];
  int printable[2];
  int ia5[2];
  int utf8[3];
  int bmp[4];
};
constexpr StringCodes kNameTextCodes = {{6, 7}, {8, 9}, {19, 20}, {12, 13, 14}, {15, 16, 17, 18}};
constexpr StringCodes kNormalizeCodes = {{1, 2}, {3, 4}, {12, 13}, {5, 6, 7}, {8, 9, 10, 11}};

// What a string value (its DER) reads as, in code page 949; 0, the code of
// the step that failed, or kNotAString for a value of another type
// (UniversalString included: its characters lie outside what we convert).
constexpr int kNotAString = -1;
int stringValueText(unsigned char tag, const ByteString& der, const StringCodes& codes, ByteString& value) {
  switch (tag) {
    case ASN1_TAG_PRINTABLESTRING: {
      ASN1PrintableString s;
      if (s.fromASN1Object(der) != 0) return codes.printable[0];
      value = s.getValue();
      return s.getError() != 0 ? codes.printable[1] : 0;
    }
    case ASN1_TAG_T61STRING: {
      ASN1T61String s;
      if (s.fromASN1Object(der) != 0) return codes.t61[0];
      value = s.getValue();
      return s.getError() != 0 ? codes.t61[1] : 0;
    }
    case ASN1_TAG_IA5STRING: {
      ASN1IA5String s;
      if (s.fromASN1Object(der) != 0) return codes.ia5[0];
      value = s.getValue();
      return s.getError() != 0 ? codes.ia5[1] : 0;
    }
    case ASN1_TAG_UTF8STRING: {
      ASN1UTF8String s;
      if (s.fromASN1Object(der) != 0) return codes.utf8[0];
      const ByteString ucs2 = s.getUnicode();
      if (s.getError() != 0) return codes.utf8[1];
      return ucs2ToText(ucs2, value) != 0 ? codes.utf8[2] : 0;
    }
    case ASN1_TAG_BMPSTRING: {
      ASN1BMPString s;
      if (s.fromASN1Object(der) != 0) return codes.bmp[0];
      const ByteString units = s.getValue();
      if (s.getError() != 0) return codes.bmp[1];
      ByteString ucs2;
      if (!bmpToUcs2(units, ucs2)) return codes.bmp[2];
      return ucs2ToText(ucs2, value) != 0 ? codes.bmp[3] : 0;
    }
    default:
      return kNotAString;
  }
}

// An attribute type outside the table is written by its identifier in
// dotted form ("2.5.4.97"); empty when the type text is not a row of
// decimal arcs between single blanks.
std::string dottedOid(const ByteString& type) {
  std::string dotted = textOf(type);
  bool arcStart = true;
  for (char& c : dotted) {
    if (c == ' ') {
      if (arcStart) return std::string();
      c = '.';
      arcStart = true;
    } else if (c >= '0' && c <= '9') {
      arcStart = false;
    } else {
      return std::string();
    }
  }
  return arcStart ? std::string() : dotted;
}

}  // namespace

UDNSettings::UDNSettings() = default;
UDNSettings::~UDNSettings() = default;

int UDNSettings::Str2RDN(const ByteString& text, RRDNSequence& out, int utf8) {
  out.clear();
  const std::string dn = textOf(text);
  if (dn.empty()) return 0;
  if (dn.size() > kMaxTextLength) return 1;
  std::vector<ByteString> rdns;
  Tokenizer tokens(dn, true);
  std::string name, value;
  for (;;) {
    const Tokenizer::Result r = tokens.next(name, value);
    if (r == Tokenizer::kDone) break;
    if (r == Tokenizer::kNameTooLong) return 2;
    const AttributeRow* row = findByName(name);
    if (row == nullptr) return 3;
    ByteString der;
    if (int code = valueElement(*row, value, utf8, der)) return code;
    RAttributeTypeAndValue atv;
    if (atv.setType(row->oid) != 0) return 13;
    atv.setValue(der);
    RRelativeDistinguishedName rdn;
    if (rdn.add(atv) != 0) return 13;
    const ByteString& rdnDer = rdn.toASN1Object();
    if (rdn.getError() != 0) return 14;
    rdns.push_back(rdnDer);
  }
  if (rdns.empty()) return 15;
  RRDNSequence work;
  for (auto it = rdns.rbegin(); it != rdns.rend(); ++it) {
    if (work.add(*it) != 0) return 14;
  }
  out = work;
  return 0;
}

int UDNSettings::Str2DER(const ByteString& text, ByteString& out, int utf8) {
  RRDNSequence name;
  if (Str2RDN(text, name, utf8) != 0) return 1;
  const ByteString& der = name.toASN1Object();
  if (name.getError() != 0) return 2;
  out = der;
  return 0;
}

int UDNSettings::RDN2Str(const RRDNSequence& nameIn, ByteString& out) {
  out.clear();
  RRDNSequence name(nameIn);
  // Grows as pairs come; no pair is cut, however long.
  std::string text;
  auto keep = [&out, &text] { out = bytesOf(text); };
  for (int i = name.getCount() - 1; i >= 0; --i) {
    RRelativeDistinguishedName rdn;
    if (rdn.fromASN1Object(name.get(i)) != 0) return keep(), 1;
    for (int j = 0; j < rdn.getCount(); ++j) {
      RAttributeTypeAndValue atv;
      if (atv.fromASN1Object(rdn.get(j)) != 0) return keep(), 2;
      const ByteString type = atv.getType();
      if (atv.getError() != 0) return keep(), 3;
      const AttributeRow* row = findByOid(type);
      const std::string written = row != nullptr ? row->written : dottedOid(type);
      if (written.empty()) return keep(), 4;
      const ByteString valueDer = atv.getValue();
      ASN1Object element;
      if (element.fromASN1Object(valueDer) != 0) return keep(), 5;
      const unsigned char tag =
          element.getTaggedType() == ASN1_UNTAGGED ? element.getPrimitiveTag() : static_cast<unsigned char>(ASN1_TAG_NONE);
      ByteString value;
      const int code = stringValueText(tag, valueDer, kNameTextCodes, value);
      if (code == kNotAString && row == nullptr) {
        // An attribute we have no name for is still part of the name: its
        // value goes out as "#" and the hex of its encoding, as LDAP writes
        // values it cannot show as text, and the name stays whole.
        value = "#";
        value += valueDer.toHexString(0, 0);
      } else if (code == kNotAString) {
        return keep(), tag == kUniversalStringTag ? 10 : 21;
      } else if (code != 0) {
        return keep(), code;
      }
      if (!text.empty()) text += j == 0 ? ',' : '+';
      text += written;
      text += '=';
      text.append(reinterpret_cast<const char*>(value.getBytes()), static_cast<size_t>(value.getLength()));
    }
  }
  keep();
  return 0;
}

int UDNSettings::CompareDN(const ByteString& firstIn, const ByteString& secondIn) {
  const std::string first = textOf(firstIn);
  const std::string second = textOf(secondIn);
  if (first.empty() || second.empty()) return 1;
  if (first == second) return 0;
  std::vector<TextAttribute> kept;
  if (int code = readForCompare(first, 3, kept)) return code;
  std::vector<TextAttribute> other;
  if (int code = readForCompare(second, 4, other)) return code;
  // Two different texts without any attribute name nothing in common.
  if (kept.empty() || kept.size() != other.size()) return 1;
  for (const TextAttribute& a : other) {
    bool found = false;
    for (TextAttribute& k : kept) {
      if (!k.taken && std::strcmp(k.oid, a.oid) == 0 && k.value == a.value) {
        k.taken = true;
        found = true;
        break;
      }
    }
    if (!found) return 1;
  }
  return 0;
}

int UDNSettings::CompareRDN(const RRDNSequence& first, const RRDNSequence& second) {
  if (first.getCount() != second.getCount()) return 1;
  return matchAll(first, second);
}

int UDNSettings::ContainRDN(const RRDNSequence& container, const RRDNSequence& contained) {
  if (container.getCount() < contained.getCount()) return 1;
  return matchAll(contained, container);
}

int UDNSettings::FindAttribute(const char* oid, const RRDNSequence& nameIn, ByteString& out) {
  RRDNSequence name(nameIn);
  const ByteString wanted(oid != nullptr ? oid : "");
  for (int i = 0; i < name.getCount(); ++i) {
    RRelativeDistinguishedName rdn;
    if (rdn.fromASN1Object(name.get(i)) != 0) return 1;
    if (rdn.getCount() != 1) return 2;
    RAttributeTypeAndValue atv;
    if (atv.fromASN1Object(rdn.get(0)) != 0) return 3;
    const ByteString type = atv.getType();
    if (atv.getError() != 0) return 4;
    if (type == wanted) {
      const ByteString value = atv.getValue();
      if (atv.getError() != 0) return 5;
      out = value;
      return 0;
    }
  }
  return 0;
}

int UDNSettings::EscapeDN(const ByteString& textIn, ByteString& out) {
  const std::string text = textOf(textIn);
  if (text.empty()) return 1;
  ByteString result;
  Tokenizer tokens(text, false);
  std::string name, value;
  bool first = true;
  for (;;) {
    const Tokenizer::Result r = tokens.next(name, value);
    if (r == Tokenizer::kDone) break;
    if (r == Tokenizer::kNameTooLong) return 2;
    ByteString escaped;
    EscapeValue(reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()),
                escaped);
    ByteString utf8;
    if (UUTF8::KSC2UTF8(escaped, utf8) != 0) utf8 = escaped;
    if (!first) result += ",";
    first = false;
    result += bytesOf(name);
    result += "=";
    result += utf8;
  }
  out = result;
  return 0;
}

void UDNSettings::EscapeValue(const unsigned char* bytes, int count, ByteString& out) {
  out.clear();
  for (int i = 0; bytes != nullptr && i < count; ++i) {
    if (std::strchr(",+\"<>;\\", bytes[i]) != nullptr && bytes[i] != '\0') out += '\\';
    out.append(bytes + i, 1);
  }
}

void UDNSettings::UpperPrintable(ByteString& value) {
  const unsigned char* p = value.getBytes();
  for (int i = 0; i < value.getLength(); ++i) {
    if (!isPrintableCharacter(p[i])) return;
  }
  for (int i = 0; i < value.getLength(); ++i) {
    if (p[i] >= 'a' && p[i] <= 'z') value.setAt(i, static_cast<unsigned char>(p[i] - 0x20));
  }
}

int UDNSettings::NormalizeValue(unsigned char tag, ByteString& value) {
  ByteString text;
  const int code = stringValueText(tag, value, kNormalizeCodes, text);
  if (code == kNotAString) return 14;
  if (code != 0) return code;
  // PrintableString values compare without regard to letter case.
  if (tag == ASN1_TAG_PRINTABLESTRING) {
    for (int i = 0; i < text.getLength(); ++i) {
      const unsigned char c = text.getBytes()[i];
      if (c >= 'A' && c <= 'Z') text.setAt(i, static_cast<unsigned char>(c + 0x20));
    }
  }
  value = text;
  return 0;
}

void UDNSettings::CompressSpaces(int flag, ByteString& value) {
  std::string s = foldBlanks(std::string(reinterpret_cast<const char*>(value.getBytes()),
                                         static_cast<size_t>(value.getLength())));
  if (!s.empty() && s.front() == ' ') s.erase(0, 1);
  if (!s.empty() && s.back() == ' ') s.pop_back();
  if (flag == 0) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == ' ' && ((i > 0 && s[i - 1] == '=') || (i + 1 < s.size() && s[i + 1] == ','))) continue;
      out += s[i];
    }
    s = out;
  }
  value = bytesOf(s);
}
