/*
 * Tests CXmlReader, which parses a whole document into an element table and then walks that table
 * one level at a time. The walk uses FindElement, Enter and Leave, and reads the current element's
 * name, attributes and leaf text. Parsing must succeed before any walking, and a failed parse
 * leaves an empty table and a message naming the fault and its byte offset. The table's limits on
 * tag length and nesting depth are tested at their edges. Random well-formed code page 949
 * documents are walked and compared with what Python's expat binding reads from the same bytes.
 */
#include "CXmlReader.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cp949.h"
#include "TestSupport.h"

namespace {

TEST(XmlReader, ParseErrorsNameTheFaultAndItsOffset) {
  struct Case {
    const char* name;
    std::string doc;
    std::string error;
  };
  // Offsets count bytes to the '<' of the tag in fault. In "<a><b></a>", for example, b opens at 3
  // and the mismatched end tag sits at 7.
  const Case cases[] = {
      {"empty", "", "Empty document"},
      {"text only", "just text", "Root element not found"},
      {"comment only", "<!-- c --> ", "Root element not found"},
      {"b never closed", "<a><b></a>", "End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
      {"two roots", "<a/><b/>", "Element 'b' at offset 4 is sibling to root"},
      {"end tag first", "</a>", "No start tag for end tag 'a' at offset 0"},
      {"left open", "<a><b/>", "Element 'a' at offset 0 not ended"},
      {"digit starts a name", "<1a/>", "Incorrect tag name character at offset 0"},
      {"space after <", "<a>< b/></a>", "Incorrect tag name character at offset 3"},
      {"Korean starts a name", "<a><" + cp949::FromUtf8("가") + "/></a>",
       "Incorrect tag name character at offset 3"},
      {"end inside the first start tag", "<abc x='1'", "Element tag at offset 0 unterminated"},
      {"quoted > does not end a tag", "<a x='>'", "Element tag at offset 0 unterminated"},
      {"end inside an end tag", "<a></a", "Element end tag at offset 3 unterminated"},
      {"lone <", "<a><", "tag at offset 3 unterminated"},
      {"bad bang", "<a><!x></a>", "Incorrect ! tag at offset 3"},
      {"bad comment", "<a><!-x--></a>", "Incorrect comment tag at offset 3"},
      {"bad CDATA", "<a><![X[y]]></a>", "Incorrect tag at offset 3"},
      {"open CDATA", "<a><![CDATA[x</a>", "CDATA Section at offset 3 unterminated"},
      {"open instruction", "<a><?pi </a>", "Processing instruction at offset 3 unterminated"},
      {"open comment", "<a><!-- x</a>", "Comment at offset 3 unterminated"},
      {"open DOCTYPE", "<!DOCTYPE a [<!ELEMENT a ANY>", "Doctype at offset 0 unterminated"},
      {"declaration outside a DOCTYPE", "<!ELEMENT a ANY><a/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlReader r;
    // The failing null parse runs first, so each case also shows that a later Parse replaces the
    // reader's earlier state.
    r.Parse(static_cast<const char*>(nullptr));
    EXPECT_FALSE(r.Parse(c.doc));
    EXPECT_EQ(r.GetError(), c.error);
    EXPECT_FALSE(r.FindElement(""));   // the table is empty after a failure
    // Enter fails because there is no current element.
    EXPECT_FALSE(r.Enter());
  }
  CXmlReader r;
  EXPECT_FALSE(r.Parse(static_cast<const char*>(nullptr)));
  EXPECT_EQ(r.GetError(), "Empty document");
}

// Sizes an element record cannot hold are refused, never wrapped around.
TEST(XmlReader, RefusesWhatTheElementTableCannotHold) {
  struct Case {
    const char* name;
    std::string doc;
    std::string error;
  };
  // A value of kMaxStartTagLength characters, plus the rest of the tag, pushes the start tag past
  // its limit. The end-tag name likewise exceeds its limit once "</" and ">" are added.
  const std::string long_attr(CXmlReader::kMaxStartTagLength, 'v');
  const std::string long_name(CXmlReader::kMaxEndTagLength, 'n');
  std::string deep, deep_ok;
  // deep opens kMaxNestingLevel + 2 elements, while deep_ok nests kMaxNestingLevel + 1 levels and
  // is accepted. The first element refused is therefore at index kMaxNestingLevel + 1, at byte 3 ×
  // (kMaxNestingLevel + 1), since each "<e>" is three bytes.
  for (uint32_t i = 0; i <= CXmlReader::kMaxNestingLevel + 1; ++i) deep += "<e>";
  for (uint32_t i = 0; i < CXmlReader::kMaxNestingLevel; ++i) deep_ok += "<e>";
  deep_ok += "<e/>";
  for (uint32_t i = 0; i < CXmlReader::kMaxNestingLevel; ++i) deep_ok += "</e>";
  const Case cases[] = {
      {"start tag too long", "<a><b x='" + long_attr + "'/></a>", "Element tag at offset 3 too long"},
      {"end tag too long", "<a><" + long_name + "></" + long_name + "></a>",
       "Element end tag at offset " + std::to_string(3 + long_name.size() + 2) + " too long"},
      {"nested too deeply", deep + "</e>",
       "Element 'e' at offset " + std::to_string(3 * (CXmlReader::kMaxNestingLevel + 1)) +
           " nested too deeply"},
      {"deepest nesting that fits", deep_ok, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlReader r;
    // Parse succeeds exactly when no error text is expected.
    EXPECT_EQ(r.Parse(c.doc), c.error.empty());
    EXPECT_EQ(r.GetError(), c.error);
  }
}

TEST(XmlReader, AcceptsDeclarationsCommentsAndWhitespaceAroundTheRoot) {
  // The document has an XML declaration, comments before and after the root, and a DOCTYPE with an
  // internal subset. Its attribute values contain ">" and the other quote character, and the start
  // tag has a space before its ">".
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<!-- lists -->\n"
      "<!DOCTYPE list [<!ELEMENT list ANY><!ATTLIST list a CDATA #IMPLIED>]>\n"
      "<list a=\"x>y\" b='q\"' >\n  <p/>\n</list>\n<!-- end -->\n";
  CXmlReader r;
  ASSERT_TRUE(r.Parse(doc)) << r.GetError();
  ASSERT_TRUE(r.FindElement("list"));
  EXPECT_EQ(r.GetAttribute("a"), "x>y");
  EXPECT_EQ(r.GetAttribute("b"), "q\"");
  // FindElement continues after the current element, and the document level has no second list.
  EXPECT_FALSE(r.FindElement("list"));   // no second one
}

TEST(XmlReader, WalksTheTreeLevelByLevel) {
  const std::string doc =
      "<PrinterList version=\"3\">"
      "<pa name=\"not p\"/>"
      "<p name=\"HP\"><model>LJ4</model><model>LJ5</model></p>"
      "<p name=\"Samsung\"><model>ML</model></p>"
      "<outer/>"
      "</PrinterList>";
  CXmlReader r;
  ASSERT_TRUE(r.Parse(doc)) << r.GetError();
  // Leave fails at the document level, because there is no level above it.
  EXPECT_FALSE(r.Leave());   // already at the document level
  ASSERT_TRUE(r.FindElement("PrinterList"));
  EXPECT_EQ(r.GetAttribute("version"), "3");
  ASSERT_TRUE(r.Enter());
  // The whole name must match, so the search skips pa.
  ASSERT_TRUE(r.FindElement("p"));   // "pa" is not "p"
  EXPECT_EQ(r.GetAttribute("name"), "HP");
  ASSERT_TRUE(r.Enter());
  EXPECT_FALSE(r.FindElement("outer"));   // only at the outer level
  ASSERT_TRUE(r.FindElement("model"));
  EXPECT_EQ(r.GetText(), "LJ4");
  ASSERT_TRUE(r.FindElement("model"));
  EXPECT_EQ(r.GetText(), "LJ5");
  EXPECT_FALSE(r.FindElement("model"));
  ASSERT_TRUE(r.Leave());
  EXPECT_EQ(r.GetAttribute("name"), "HP");   // the element entered is current again
  ASSERT_TRUE(r.Enter());                    // back in, where the search had got to
  EXPECT_FALSE(r.FindElement("model"));
  ASSERT_TRUE(r.Leave());
  // After Leave, the search carries on among the siblings following HP.
  ASSERT_TRUE(r.FindElement("p"));
  EXPECT_EQ(r.GetAttribute("name"), "Samsung");
  ASSERT_TRUE(r.FindElement(""));            // any next element
  EXPECT_EQ(r.GetAttribute("name"), "");
  ASSERT_TRUE(r.Enter());
  EXPECT_FALSE(r.FindElement(""));           // an empty element has no children
  EXPECT_FALSE(r.Enter());                   // and no current element to enter
  ASSERT_TRUE(r.Leave());
  // Two Leaves return to the document level, and a third has nowhere to go.
  ASSERT_TRUE(r.Leave());
  EXPECT_FALSE(r.Leave());
}

TEST(XmlReader, AttributesAndEntities) {
  struct Case {
    const char* name;
    std::string tag;
    const char* attribute;
    std::string value;
  };
  // An unquoted value is never read, and a name that appears only as a value is not taken as a
  // name. A numeric reference of up to seven digits becomes its code page 949 character. Eight
  // digits, unknown or unclosed references, and characters with no mapping stay as written.
  const Case cases[] = {
      {"unquoted value is never found", "<p co=abc/>", "co", ""},
      {"single quotes and an entity", "<p co='a&amp;b'/>", "co", "a&b"},
      {"every predefined entity", "<p v=\"&lt;&gt;&amp;&apos;&quot;\"/>", "v", "<>&'\""},
      {"a value equal to the name is no name", "<p x=\"co\" co=\"1\"/>", "co", "1"},
      {"only a value equal to the name", "<p x=\"co\"/>", "co", ""},
      {"unquoted value equal to the name", "<p x=co co=\"2\"/>", "co", "2"},
      {"name without a value", "<p co x=\"3\"/>", "co", ""},
      {"decimal reference", "<p v=\"&#44032;&#65;\"/>", "v", cp949::FromUtf8("가A")},
      {"hex reference", "<p v=\"&#xAC00;&#x41;\"/>", "v", cp949::FromUtf8("가A")},
      {"eight digits are too many", "<p v=\"&#00000065;\"/>", "v", "&#00000065;"},
      {"seven digits", "<p v=\"&#0000065;\"/>", "v", "A"},
      {"beyond the code page", "<p v=\"&#128512;&#x20AC;\"/>", "v", "&#128512;" + cp949::FromUtf8("€")},
      {"no code page 949 character", "<p v=\"&#x0E01;\"/>", "v", "&#x0E01;"},
      {"unknown and unclosed references", "<p v=\"&nbsp;&lt&#x;&#;&\"/>", "v", "&nbsp;&lt&#x;&#;&"},
      {"Korean value passes whole", "<p v=\"" + cp949::FromUtf8("프린터 목록") + "\"/>", "v",
       cp949::FromUtf8("프린터 목록")},
      {"names compare with case", "<p Name=\"x\"/>", "name", ""},
      {"missing attribute", "<p a=\"1\"/>", "b", ""},
      {"attribute of the end tag is not read", "<p a=\"1\"></p>", "p", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlReader r;
    ASSERT_TRUE(r.Parse(c.tag)) << r.GetError();
    EXPECT_EQ(r.GetAttribute(c.attribute), "");   // no current element yet
    ASSERT_TRUE(r.FindElement("p"));
    EXPECT_EQ(r.GetAttribute(c.attribute), c.value);
  }
}

TEST(XmlReader, TextOfLeafElements) {
  struct Case {
    const char* name;
    std::string doc;
    std::string text;
  };
  // Text and CDATA runs are joined together. Comments and processing instructions are dropped.
  // Entities are decoded outside CDATA only. An element with children gives empty text.
  const Case cases[] = {
      {"plain with entities", "<t>x &lt; y &#x41;</t>", "x < y A"},
      {"whitespace only, no markup", "<t>  </t>", "  "},
      {"runs between markup", "<t>  <![CDATA[<raw>&amp;]]>  <!-- c --> t <?pi x?>\n</t>", "<raw>&amp; t "},
      {"empty element", "<t/>", ""},
      {"element with children", "<t>a<c/>b</t>", ""},
      {"empty content", "<t></t>", ""},
      {"Korean text", "<t>" + cp949::FromUtf8("한글") + "</t>", cp949::FromUtf8("한글")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlReader r;
    ASSERT_TRUE(r.Parse(c.doc)) << r.GetError();
    EXPECT_EQ(r.GetText(), "");   // nothing current yet
    ASSERT_TRUE(r.FindElement("t"));
    EXPECT_EQ(r.GetText(), c.text);
  }
}

// Random well-formed documents: the tree, attributes and leaf texts we read
// must be the ones Python's expat-based ElementTree reads.
class DocumentMaker {
 public:
  // The fixed seed makes the set of documents the same on every run.
  explicit DocumentMaker(uint32_t seed) : rng_(seed) {}

  std::string Make() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<!-- generated -->\n";
    Element(doc, 0);
    return doc + "\n";
  }

 private:
  // Returns a value from 0 to n - 1.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::string Name() {
    static const char* kNames[] = {"list", "p", "pa", "model", "_x", "a:b", "Item", "item", "z9"};
    // The names include pairs that differ by case or by a suffix (p and pa), and one with a colon,
    // which the oracle reads without namespace handling.
    return kNames[Pick(9)];
  }

  std::string Value() {
    static const char* kPieces[] = {"HP", " ", "&amp;", "&lt;", "&quot;", "&#65;", "&#xAC00;", "x-y",
                                    "가나", "'", "&apos;"};
    std::string v;
    // Adds zero to three pieces, each converted from UTF-8 to code page 949. The pieces mix plain
    // text, entities and both quote characters.
    for (int i = Pick(4); i > 0; --i) v += cp949::FromUtf8(kPieces[Pick(11)]);
    return v;
  }

  void Element(std::string& doc, int depth) {
    const std::string name = Name();
    doc += "<" + name;
    std::vector<std::string> used;
    for (int i = Pick(3); i > 0; --i) {
      const std::string a = Name();
      // A repeated attribute name is skipped, because a well-formed start tag may not repeat one.
      if (std::find(used.begin(), used.end(), a) != used.end()) continue;
      used.push_back(a);
      const std::string v = Value();
      // Double quotes are used only if the value has no '"', and then only at random. Otherwise
      // single quotes with spaces around '=' are used if the value has no '\''. A value containing
      // both quote characters is dropped and its name freed for reuse.
      if (v.find('"') == std::string::npos && Pick(2)) {
        doc += " " + a + "=\"" + v + "\"";
      } else if (v.find('\'') == std::string::npos) {
        doc += " " + a + " = '" + v + "'";
      } else {
        used.pop_back();
      }
    }
    // Elements four levels below the root get no children. A leaf becomes an empty-element tag one
    // time in three.
    const int children = depth < 4 ? Pick(4) : 0;
    if (children == 0 && Pick(3) == 0) {
      doc += "/>";
      return;
    }
    doc += ">";
    if (children == 0) {
      if (Pick(4) == 0) {
        // The CDATA starts with "<&", which would be markup anywhere outside a CDATA section.
        doc += "<![CDATA[<&" + Value() + "]]>";
      } else {
        doc += Value();
      }
    } else {
      for (int i = 0; i < children; ++i) {
        // This whitespace between children is never compared, since both sides give empty text for
        // an element with children.
        doc += Pick(2) ? "\n  " : "";
        if (Pick(5) == 0) doc += "<!-- note -->";
        Element(doc, depth + 1);
      }
      doc += "\n";
    }
    doc += "</" + name + ">";
  }

  std::mt19937 rng_;
};

// The walk in the oracle's notation: name(attr=value;...)[leaf text]{children}.
std::string Walk(CXmlReader& r, const std::vector<std::string>& attribute_names) {
  std::string out;
  while (r.FindElement("")) {
    out += cp949::ToUtf8(r.GetTagName()) + "(";
    for (const std::string& a : attribute_names) {
      const std::string v = r.GetAttribute(a.c_str());
      if (!v.empty()) out += a + "=" + cp949::ToUtf8(v) + ";";
    }
    out += ")[" + cp949::ToUtf8(r.GetText()) + "]{";
    EXPECT_TRUE(r.Enter());
    out += Walk(r, attribute_names);
    EXPECT_TRUE(r.Leave());
    out += "}";
  }
  return out;
}

TEST(XmlReader, ReadsWhatExpatReads) {
  const std::vector<std::string> names = {"list", "p", "pa", "model", "_x", "a:b", "Item", "item", "z9"};
  DocumentMaker maker(1121);
  std::vector<std::string> docs;
  // The 60 documents are joined with zero-byte separators. No generated document contains a zero
  // byte.
  for (int i = 0; i < 60; ++i) docs.push_back(maker.Make());
  std::string input;
  for (const std::string& d : docs) input += d + '\0';
  // Python's binding of libexpat, without namespaces; expat takes no
  // multi-byte encodings as bytes, so Python's own cp949 codec decodes first.
  const auto oracle = testing_support::RunCommand(
      testing_support::OraclePython() + " -c '\n"
      "import sys, xml.parsers.expat\n"
      "names = [\"list\",\"p\",\"pa\",\"model\",\"_x\",\"a:b\",\"Item\",\"item\",\"z9\"]\n"
      "def read(d):\n"
      "  root = [None, {}, [], []]\n"
      "  stack = [root]\n"
      "  def start(name, attrs):\n"
      "    e = [name, attrs, [], []]\n"
      "    stack[-1][3].append(e)\n"
      "    stack.append(e)\n"
      "  def end(name):\n"
      "    stack.pop()\n"
      "  def data(t):\n"
      "    stack[-1][2].append(t)\n"
      "  p = xml.parsers.expat.ParserCreate()\n"
      "  p.StartElementHandler = start\n"
      "  p.EndElementHandler = end\n"
      "  p.CharacterDataHandler = data\n"
      "  p.Parse(d, True)\n"
      "  return root[3][0]\n"
      "def walk(e):\n"
      "  s = e[0] + \"(\"\n"
      "  for n in names:\n"
      "    v = e[1].get(n)\n"
      "    if v: s += n + \"=\" + v + \";\"\n"
      "  t = \"\".join(e[2]) if not e[3] else \"\"\n"
      "  return s + \")[\" + t + \"]{\" + \"\".join(walk(c) for c in e[3]) + \"}\"\n"
      "for d in sys.stdin.buffer.read().split(b\"\\0\")[:-1]:\n"
      "  sys.stdout.buffer.write((walk(read(d.decode(\"cp949\"))) + \"\\n\").encode())\n"
      "'",
      input);
  ASSERT_EQ(oracle.exit_code, 0);
  size_t pos = 0;
  for (const std::string& d : docs) {
    SCOPED_TRACE(cp949::ToUtf8(d));
    // Takes the oracle's next line, which belongs to the same document, and fails if the output
    // ends too soon.
    const size_t end = oracle.output.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    const std::string expected = oracle.output.substr(pos, end - pos);
    pos = end + 1;
    CXmlReader r;
    ASSERT_TRUE(r.Parse(d)) << r.GetError();
    EXPECT_EQ(Walk(r, names), expected);
  }
}

}  // namespace
