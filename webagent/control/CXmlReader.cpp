/*
 * Parses CP949 text into a flat table of element records linked by index, then lets a caller walk
 * that table with a cursor and read tag names, attributes and text. Parse reads tokens from
 * NextToken and keeps a stack of open start tags. It appends each element under its parent through
 * AppendChild and completes the record when the matching end tag arrives; text, comments,
 * instructions, CDATA and DOCTYPE are scanned but not recorded. Record 0 stands for the whole
 * document, and index 0 also means "none" in every link. The cursor is parent_, current_ and
 * child_: FindElement selects among parent_'s children, Enter descends and Leave climbs back; any
 * parse failure leaves only record 0 and the message in error_.
 */
#include "CXmlReader.h"
#include "HexDigits.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Cp949.h"

namespace {

// Every diagnostic Parse can give; callers and logs compare them as they are.
namespace msg {
constexpr char kEmptyDocument[] = "Empty document";
constexpr char kNoRoot[] = "Root element not found";
constexpr char kSiblingToRoot[] = "Element '%s' at offset %d is sibling to root";
constexpr char kNoStartTag[] = "No start tag for end tag '%s' at offset %d";
// Format fills the strings and the numbers each in their own order, so this takes the end tag's
// name and offset, then the start tag's name and offset.
constexpr char kMismatch[] = "End tag '%s' at offset %d does not match start tag '%s' at offset %d";
constexpr char kNotEnded[] = "Element '%s' at offset %d not ended";
constexpr char kIncorrect[] = "Incorrect %s at offset %d";
constexpr char kUnterminated[] = "%s at offset %d unterminated";
// Beyond what an element record can hold.
constexpr char kTooLong[] = "%s at offset %d too long";
constexpr char kTooDeep[] = "Element '%s' at offset %d nested too deeply";
constexpr char kDocumentTooLong[] = "Document too long";
}  // namespace msg

// Token kinds as the messages name them.
constexpr char kKindElementTag[] = "Element tag";
constexpr char kKindEndTag[] = "Element end tag";
constexpr char kKindCdata[] = "CDATA Section";
constexpr char kKindPi[] = "Processing instruction";
constexpr char kKindComment[] = "Comment";
constexpr char kKindDoctype[] = "Doctype";
constexpr char kKindTag[] = "tag";
constexpr char kBadNameChar[] = "tag name character";
constexpr char kBadBang[] = "! tag";
constexpr char kBadComment[] = "comment tag";
constexpr char kBadTag[] = "tag";

// The messages' "%s" and "%d" in order; names come from the document and may
// be of any length, so nothing here has a fixed size.
std::string Format(const char* format, std::string_view s1, size_t d1, std::string_view s2 = {},
                   size_t d2 = 0) {
  // Any other "%" sequence is copied as it stands, and a third "%s" would take s2 again. Example:
  // Format(kUnterminated, "Comment", 12) gives "Comment at offset 12 unterminated".
  std::string out;
  int strings = 0, numbers = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out.append(strings++ == 0 ? s1 : s2);
      ++p;
    } else if (p[0] == '%' && p[1] == 'd') {
      out += std::to_string(numbers++ == 0 ? d1 : d2);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

enum class Kind { kEnd, kWhitespace, kText, kStartTag, kEndTag, kPi, kComment, kCdata, kDoctype, kError };

// All offsets index the text being scanned; error tokens have end equal to start, which is why
// GetText treats a token that does not advance as a failure.
struct Token {
  Kind kind = Kind::kEnd;
  size_t start = 0;
  size_t end = 0;             // one past the last byte
  size_t name_start = 0;      // start and end tags
  size_t name_end = 0;
  bool empty_element = false;
  std::string error;          // kError; may be empty
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EndsName(char c) { return IsSpace(c) || c == '/' || c == '>'; }

// The size of the character at `pos`: 2 for a lead byte with its trail byte
// inside the text, else 1.
size_t CharSize(std::string_view doc, size_t pos) {
  // Because a lead byte in the last position counts as 1, every loop stepping by this size stops
  // exactly at doc.size() and never reads beyond it.
  return (cp949::IsLeadByte(static_cast<uint8_t>(doc[pos])) && pos + 1 < doc.size()) ? 2 : 1;
}

// The name may be empty, as in "</>", and each double-byte character is stepped over as one unit.
size_t ScanName(std::string_view doc, size_t pos) {
  while (pos < doc.size() && !EndsName(doc[pos])) pos += CharSize(doc, pos);
  return pos;
}

// An error token whose text is `format` filled with `what` and the offset.
Token ErrorToken(size_t start, const char* format, const char* what) {
  Token t;
  t.kind = Kind::kError;
  t.start = start;
  t.end = start;
  t.error = Format(format, what, start);
  return t;
}

Token Unterminated(size_t start, const char* kind) { return ErrorToken(start, msg::kUnterminated, kind); }
Token Incorrect(size_t start, const char* what) { return ErrorToken(start, msg::kIncorrect, what); }

// Ends a markup token at the first `close` after `from`.
Token UpTo(std::string_view doc, Kind kind, size_t start, size_t from, std::string_view close,
           const char* name) {
  // The search starts at `from`, after the opening marks, so the marks cannot close their own
  // token. Example: "<!---->" starts at 0, the search from 4 finds "-->" at 4, and the token ends
  // at 7.
  const size_t at = doc.find(close, from);
  if (at == std::string_view::npos) return Unterminated(start, name);
  Token t;
  t.kind = kind;
  t.start = start;
  t.end = at + close.size();
  return t;
}

// Text up to the next "<": whitespace only, or text.
Token TextToken(std::string_view doc, size_t pos) {
  // The kind starts as whitespace and turns to text at the first byte that is not a space, so "
  // \n" stays kWhitespace; a run without any later "<" reaches the end of the document.
  Token t;
  t.start = pos;
  t.kind = Kind::kWhitespace;
  while (pos < doc.size() && doc[pos] != '<') {
    if (!IsSpace(doc[pos])) t.kind = Kind::kText;
    pos += CharSize(doc, pos);
  }
  t.end = pos;
  return t;
}

// A start tag from its "<" to the ">" outside quoted attribute values.
Token StartTagToken(std::string_view doc, size_t start) {
  // Quotes are tracked so a ">" inside a value does not end the tag: in <a b="x>y">, the tag ends
  // at the last ">". Example: "<a/>" scans the name "a" to offset 2, meets ">" at 3, and is empty
  // because the byte before it is "/".
  Token t;
  t.start = start;
  t.end = start;
  t.kind = Kind::kStartTag;
  t.name_start = start + 1;
  t.name_end = ScanName(doc, start + 1);
  char quote = 0;
  for (size_t i = t.name_end; i < doc.size(); i += CharSize(doc, i)) {
    const char ch = doc[i];
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '>') {
      t.end = i + 1;
      t.empty_element = doc[i - 1] == '/';
      return t;
    }
  }
  return Unterminated(start, kKindElementTag);
}

// Markup that starts "<!": a comment, a CDATA section or a DOCTYPE.
Token BangToken(std::string_view doc, size_t start) {
  // Each offset is checked before it is read; for "<![", only the byte 'C' is checked before the
  // section is closed at the first "]]>".
  if (start + 2 >= doc.size()) return Unterminated(start, kKindTag);
  const char c2 = doc[start + 2];
  if (c2 == '-') {
    if (start + 3 >= doc.size()) return Unterminated(start, kKindComment);
    if (doc[start + 3] != '-') return Incorrect(start, kBadComment);
    return UpTo(doc, Kind::kComment, start, start + 4, "-->", kKindComment);
  }
  if (c2 == '[') {
    if (start + 3 >= doc.size()) return Unterminated(start, kKindTag);
    if (doc[start + 3] != 'C') return Incorrect(start, kBadTag);
    return UpTo(doc, Kind::kCdata, start, start + 4, "]]>", kKindCdata);
  }
  Token t;
  t.start = start;
  t.end = start;
  if (c2 == 'D') {
    // Declarations inside are skipped to their own ">".
    for (size_t i = start + 3; i < doc.size(); ++i) {
      if (doc[i] == '<') {
        const size_t close = doc.find('>', i + 1);
        if (close == std::string_view::npos) break;
        i = close;
      } else if (doc[i] == '>') {
        t.kind = Kind::kDoctype;
        t.end = i + 1;
        return t;
      }
    }
    return Unterminated(start, kKindDoctype);
  }
  if (c2 == 'E' || c2 == 'A' || c2 == 'N') {
    // A declaration outside a DOCTYPE: refused, without a text of its own.
    t.kind = Kind::kError;
    return t;
  }
  return Incorrect(start, kBadBang);
}

Token NextToken(std::string_view doc, size_t pos) {
  if (pos >= doc.size()) {
    Token t;   // end of document
    t.start = pos;
    t.end = pos;
    return t;
  }
  if (doc[pos] != '<') return TextToken(doc, pos);
  const size_t start = pos;
  if (pos + 1 >= doc.size()) return Unterminated(start, kKindTag);
  const unsigned char c = static_cast<unsigned char>(doc[pos + 1]);
  // A start tag begins with ':', '_', an uppercase letter or any byte from 'a' to 0x7F; a first
  // byte above 0x7F, a double-byte character included, falls to the "Incorrect tag name character"
  // error.
  if (c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 0x7F)) return StartTagToken(doc, start);
  if (c == '/') {
    Token t;
    t.start = start;
    t.kind = Kind::kEndTag;
    t.name_start = pos + 2;
    t.name_end = ScanName(doc, pos + 2);
    // Anything between an end tag's name and its ">" is skipped unread.
    const size_t close = doc.find('>', t.name_end);
    if (close == std::string_view::npos) return Unterminated(start, kKindEndTag);
    t.end = close + 1;
    return t;
  }
  if (c == '?') return UpTo(doc, Kind::kPi, start, pos + 2, "?>", kKindPi);
  if (c != '!') return Incorrect(start, kBadNameChar);
  return BangToken(doc, start);
}

// Appends `text` with the predefined entities and numeric character
// references resolved; anything else is copied as it stands.
void AppendResolved(std::string& out, std::string_view text) {
  // Named entities are matched as prefixes of the remaining text. Numeric references take up to 7
  // decimal digits, or hex digits after a lowercase 'x', and need a ';' and a value from 1 to
  // 0xFFFF that EncodeChar can encode. Example: "&#65;" appends the CP949 bytes for code 65 and
  // advances i by 5, while "&#x;" copies only the "&".
  static constexpr struct {
    const char* ref;
    char ch;
  } kNamed[] = {{"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      const size_t n = CharSize(text, i);
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const std::string_view rest = text.substr(i);
    bool done = false;
    for (const auto& e : kNamed) {
      if (rest.substr(0, std::strlen(e.ref)) == e.ref) {
        out += e.ch;
        i += std::strlen(e.ref);
        done = true;
        break;
      }
    }
    if (done) continue;
    if (rest.size() > 2 && rest[1] == '#') {
      const bool hex = rest[2] == 'x';
      size_t j = hex ? 3 : 2;
      uint32_t code = 0;
      size_t digits = 0;
      while (j < rest.size() && digits < 7) {
        const char ch = rest[j];
        const int v = hex ? hexdigits::Value(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
        if (v < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        ++digits;
        ++j;
      }
      if (digits > 0 && j < rest.size() && rest[j] == ';' && code > 0 && code <= 0xFFFF) {
        uint8_t bytes[2];
        const size_t n = cp949::EncodeChar(static_cast<char16_t>(code), bytes);
        if (n > 0) {
          out.append(reinterpret_cast<const char*>(bytes), n);
          i += j + 1;
          continue;
        }
      }
    }
    out += '&';   // not a reference we know: copied, reading goes on behind it
    ++i;
  }
}

}  // namespace

CXmlReader::CXmlReader() { ResetTable(); }

void CXmlReader::ResetTable() {
  // Record 0 is the document itself; the cursor starts at document level with nothing selected.
  elements_.assign(1, Element{});
  parent_ = 0;
  current_ = 0;
  child_ = 0;
  node_type_ = kNodeNone;
  node_offset_ = 0;
  node_length_ = 0;
}

// Returns false so Parse can end with return Fail(...). The half-built table is dropped so no
// partial tree can be walked, while doc_ keeps the text.
bool CXmlReader::Fail(std::string message) {
  error_ = std::move(message);
  elements_.assign(1, Element{});
  return false;
}

// Siblings form a ring through prev_sibling: the first child's prev_sibling names the last child,
// and the last child's next_sibling stays 0. Example: after children 1, 2 and 3, the first child
// points back to 3, and 3 points back to 2. The references into elements_ are used before
// push_back, which may move the table.
void CXmlReader::AppendChild(uint32_t parent, Element e) {
  const uint32_t index = static_cast<uint32_t>(elements_.size());
  Element& p = elements_[parent];
  if (p.first_child == 0) {
    p.first_child = index;
    e.flags |= kFirstChild;
    e.prev_sibling = index;
  } else {
    Element& first = elements_[p.first_child];
    const uint32_t last = first.prev_sibling;
    e.prev_sibling = last;
    first.prev_sibling = index;
    elements_[last].next_sibling = index;
  }
  elements_.push_back(e);
}

// A null pointer parses as empty text and fails with "Empty document".
bool CXmlReader::Parse(const char* text) { return Parse(std::string_view(text ? text : "")); }

bool CXmlReader::Parse(std::string_view text) {
  // The text is kept because records hold only offsets into it, and every accessor rescans doc_.
  doc_.assign(text.data(), text.size());
  error_.clear();
  ResetTable();
  if (doc_.empty()) return Fail(msg::kEmptyDocument);
  // Offsets and lengths are stored in 32-bit fields, so longer texts are refused before any cast.
  if (doc_.size() > INT_MAX) return Fail(msg::kDocumentTooLong);
  // This is only a capacity guess of one record per 64 bytes plus 8; the table grows past it.
  elements_.reserve(doc_.size() / 64 + 8);

  // The name's offsets are kept so the matching end tag can be compared by bytes.
  struct Open {
    uint32_t element;
    size_t name_start, name_end;
  };
  std::vector<Open> open;
  open.reserve(6);
  uint32_t root = 0;
  const std::string_view doc(doc_);
  size_t pos = 0;
  for (;;) {
    const Token t = NextToken(doc, pos);
    pos = t.end;
    switch (t.kind) {
      case Kind::kStartTag: {
        const std::string_view name = doc.substr(t.name_start, t.name_end - t.name_start);
        if (t.end - t.start > kMaxStartTagLength) return Fail(Format(msg::kTooLong, kKindElementTag, t.start));
        // The element is refused when more than kMaxNestingLevel elements are already open around
        // it.
        if (open.size() > kMaxNestingLevel) return Fail(Format(msg::kTooDeep, name, t.start));
        const uint32_t parent = open.empty() ? 0 : open.back().element;
        // Only one top-level element is allowed; a second one while root is set fails.
        if (parent == 0 && root != 0) return Fail(Format(msg::kSiblingToRoot, name, t.start));
        const uint32_t index = static_cast<uint32_t>(elements_.size());
        Element e;
        e.offset = static_cast<uint32_t>(t.start);
        e.length = static_cast<uint32_t>(t.end - t.start);
        // The low bits carry the start tag's length; the end tag's length is ORed in later,
        // shifted left by 22.
        e.tag_lengths = e.length;
        // The flags begin as the depth, the number of open ancestors; AppendChild may add
        // kFirstChild.
        e.flags = static_cast<uint32_t>(open.size());
        e.parent = parent;
        AppendChild(parent, e);
        if (parent == 0) root = index;
        // Self-closing elements are never pushed, so their length stays the start tag's and they
        // get no end-tag length.
        if (!t.empty_element) open.push_back({index, t.name_start, t.name_end});
        break;
      }
      case Kind::kEndTag: {
        const std::string_view name = doc.substr(t.name_start, t.name_end - t.name_start);
        if (open.empty()) return Fail(Format(msg::kNoStartTag, name, t.start));
        const Open top = open.back();
        // The stack is popped before the checks, and any failure clears the table anyway.
        open.pop_back();
        if (t.end - t.start > kMaxEndTagLength) return Fail(Format(msg::kTooLong, kKindEndTag, t.start));
        Element& e = elements_[top.element];
        // The length runs from the "<" of the start tag through the ">" of the end tag.
        e.length = static_cast<uint32_t>(t.end - e.offset);
        e.tag_lengths |= static_cast<uint32_t>(t.end - t.start) << 22;
        const std::string_view start_name = doc.substr(top.name_start, top.name_end - top.name_start);
        // Names compare byte for byte, so case matters.
        if (name != start_name)
          return Fail(Format(msg::kMismatch, name, t.start + 1, start_name, e.offset));
        break;
      }
      case Kind::kError:
        return Fail(t.error);
      case Kind::kEnd:
        if (!open.empty()) {
          const Open& top = open.back();
          return Fail(Format(msg::kNotEnded, doc.substr(top.name_start, top.name_end - top.name_start),
                             elements_[top.element].offset));
        }
        if (root == 0) return Fail(msg::kNoRoot);
        elements_[0].first_child = root;
        // Record 0 spans the whole text, and its first child is the single root.
        elements_[0].length = static_cast<uint32_t>(doc.size());
        return true;
      default:
        break;   // text, whitespace, comments, instructions, CDATA, DOCTYPE
    }
  }
}

// No name is stored in a record; it is rescanned from the byte after "<".
std::string_view CXmlReader::TagName(uint32_t index) const {
  const Element& e = elements_[index];
  const std::string_view doc(doc_);
  const size_t start = e.offset + 1;
  return doc.substr(start, ScanName(doc, start) - start);
}

bool CXmlReader::FindElement(const char* name) {
  const std::string_view wanted = name ? name : "";
  // With an element selected, the search continues with that element's next sibling; otherwise it
  // starts at parent_'s first child. Repeated FindElement("item") calls therefore visit each
  // "item" child in turn, and a null or empty name matches any element.
  uint32_t i = (current_ != 0 && node_type_ == kNodeElement) ? elements_[current_].next_sibling
                                                              : elements_[parent_].first_child;
  for (; i != 0; i = elements_[i].next_sibling) {
    if (wanted.empty() || TagName(i) == wanted) {
      current_ = i;
      child_ = 0;
      node_type_ = kNodeElement;
      return true;
    }
  }
  return false;
}

// After Enter nothing is selected unless Leave recorded a child; FindElement then starts from the
// first child.
bool CXmlReader::Enter() {
  if (current_ == 0 || node_type_ != kNodeElement) return false;
  parent_ = current_;
  current_ = child_;
  child_ = 0;
  node_type_ = current_ ? kNodeElement : kNodeNone;
  return true;
}

// The element just left is kept in child_, so an Enter right after reselects it; at document level
// Leave fails.
bool CXmlReader::Leave() {
  if (parent_ == 0) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = elements_[current_].parent;
  node_type_ = kNodeElement;
  return true;
}

std::string CXmlReader::GetAttribute(const char* name) const {
  size_t begin, end;
  if (node_type_ == kNodeElement && current_ != 0) {
    const Element& e = elements_[current_];
    begin = e.offset + 1;
    end = e.offset + StartTagLength(e);
  } else if (node_type_ == kNodeProcessingInstruction) {
    begin = node_offset_ + 1;
    end = node_offset_ + node_length_;
  } else {
    return {};
  }
  // The scanned span runs from after "<" to the end of the start tag or instruction, so the first
  // token read is the tag name.
  const std::string_view tag = std::string_view(doc_).substr(begin, end - begin);
  const std::string_view wanted = name ? name : "";
  if (wanted.empty()) return {};

  // Name tokens: a quoted value (its inside), a run up to a delimiter, or a
  // lone delimiter.
  struct NameToken {
    std::string_view text;
    bool quoted = false;
    bool delimiter = false;
  };
  size_t pos = 0;
  auto next = [&](NameToken& out) -> bool {
    while (pos < tag.size() && IsSpace(tag[pos])) ++pos;
    if (pos >= tag.size()) return false;
    const char c = tag[pos];
    if (c == '"' || c == '\'') {
      const size_t close = tag.find(c, pos + 1);
      if (close == std::string_view::npos) return false;
      out = {tag.substr(pos + 1, close - pos - 1), true, false};
      pos = close + 1;
      return true;
    }
    if (std::strchr("<>=\\/?!", c)) {
      out = {tag.substr(pos, 1), false, true};
      ++pos;
      return true;
    }
    const size_t start = pos;
    while (pos < tag.size() && !IsSpace(tag[pos]) && !std::strchr("<>=\\/?!\"'", tag[pos]))
      pos += CharSize(tag, pos);
    out = {tag.substr(start, pos - start), false, false};
    return true;
  };

  NameToken t;
  if (!next(t)) return {};   // the tag name
  while (next(t)) {
    if (t.delimiter) {
      // An unquoted ">", "/" or "?" ends the search, so names behind them are never seen.
      if (t.text == ">" || t.text == "/" || t.text == "?") return {};
      continue;   // "=" and the other delimiters are passed over
    }
    if (t.quoted) continue;   // a value, never a name
    const bool match = t.text == wanted;
    // The name's value is the quoted token behind its "=".
    const size_t after_name = pos;
    NameToken eq, value;
    // A name that is not followed by "=" is no attribute; scanning resumes right after it, and the
    // wanted name then yields empty.
    if (!next(eq) || !eq.delimiter || eq.text != "=") {
      pos = after_name;
      if (match) return {};
      continue;
    }
    if (!next(value)) return {};
    // Example: for <a b="1" c='x&amp;y'>, asking for c skips a, b, "=" and "1", then matches c and
    // returns x&y. An unquoted value gives empty text.
    if (match) {
      if (!value.quoted) return {};
      std::string out;
      AppendResolved(out, value.text);
      return out;
    }
  }
  return {};
}

std::string CXmlReader::GetTagName() const {
  if (node_type_ != kNodeElement || current_ == 0) return {};
  return std::string(TagName(current_));
}

std::string CXmlReader::GetText() const {
  if (node_type_ != kNodeElement || current_ == 0) return {};
  const Element& e = elements_[current_];
  // Only elements with no element children and a real end tag have text; self-closing elements
  // give empty text.
  if (e.first_child != 0 || EndTagLength(e) == 0) return {};
  const size_t begin = e.offset + StartTagLength(e);
  const size_t end = e.offset + e.length - EndTagLength(e);
  const std::string_view content = std::string_view(doc_).substr(begin, end - begin);
  std::string out;
  // Without any markup the content is only resolved; otherwise it is tokenized.
  if (content.find('<') == std::string_view::npos) {
    AppendResolved(out, content);
    return out;
  }
  size_t pos = 0;
  for (;;) {
    const Token t = NextToken(content, pos);
    if (t.kind == Kind::kEnd) return out;
    // A malformed token or one that does not advance discards all collected text.
    if (t.kind == Kind::kError || t.end <= pos) return {};
    pos = t.end;
    const std::string_view body = content.substr(t.start, t.end - t.start);
    // Whitespace-only runs, comments and instructions are dropped. Example: "a <!--c--> b" gives
    // "a  b", and two CDATA sections separated by a space join with nothing between them.
    if (t.kind == Kind::kText) {
      AppendResolved(out, body);
    } else if (t.kind == Kind::kCdata) {
      // "<![CDATA[" ... "]]>"
      const size_t open = body.substr(0, 9) == "<![CDATA[" ? 9 : 3;
      if (body.size() >= open + 3) out.append(body.substr(open, body.size() - open - 3));
    }
  }
}
