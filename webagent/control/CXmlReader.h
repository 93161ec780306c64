// The control's small XML reader for its printer lists. It checks that tags
// nest, keeps a table of the elements and lets the caller walk the tree level
// by level and read attributes and texts. Nothing is validated beyond the
// nesting; texts are code page 949 bytes and are never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CXmlReader {
 public:
  CXmlReader();

  // Takes the document (null: an empty one), rebuilds the element table and
  // goes back to the document level. True when a root element was found and
  // the tags nest; otherwise GetError() says why and the table is empty.
  bool Parse(const char* text);
  bool Parse(std::string_view text);

  // Searches the current level, after the current element (or from the
  // first one), for an element of that tag name; an empty name takes the
  // next element. It becomes the current element.
  bool FindElement(const char* name);
  // Goes down into the current element; searches then run among its children.
  bool Enter();
  // Goes back up: the element entered becomes the current element again.
  bool Leave();

  // The value of a quoted attribute of the current element, entities
  // resolved; empty when there is none.
  std::string GetAttribute(const char* name) const;
  // The text of a current element without child elements, entities resolved
  // and CDATA sections taken verbatim; empty otherwise.
  std::string GetText() const;
  // The tag name of the current element; empty when there is none.
  std::string GetTagName() const;

  const std::string& GetError() const { return error_; }

  // The element records are packed as the table has always held them, so
  // documents beyond these sizes are refused.
  static constexpr uint32_t kMaxStartTagLength = (1u << 22) - 1;
  static constexpr uint32_t kMaxEndTagLength = (1u << 10) - 1;
  static constexpr uint32_t kMaxNestingLevel = 0xFFFF;

 private:
  struct Element {
    uint32_t offset = 0;        // of the start tag's "<"
    uint32_t length = 0;        // to the ">" of the end tag (or of an empty start tag)
    uint32_t tag_lengths = 0;   // start tag in the low 22 bits, end tag in the high 10
    uint32_t flags = 0;         // nesting level in the low 16 bits, kFirstChild
    uint32_t parent = 0;
    uint32_t first_child = 0;
    uint32_t next_sibling = 0;
    uint32_t prev_sibling = 0;  // in a first child: the last child
  };
  static constexpr uint32_t kFirstChild = 0x80000;
  enum NodeType : int { kNodeNone = 0, kNodeElement = 1, kNodeProcessingInstruction = 16 };

  void ResetTable();
  bool Fail(std::string message);
  // Adds `e` as the last child of `parent`, linked to its siblings.
  void AppendChild(uint32_t parent, Element e);
  uint32_t StartTagLength(const Element& e) const { return e.tag_lengths & kMaxStartTagLength; }
  uint32_t EndTagLength(const Element& e) const { return e.tag_lengths >> 22; }
  std::string_view TagName(uint32_t index) const;

  std::string doc_;
  std::string error_;
  uint32_t parent_ = 0;
  uint32_t current_ = 0;
  uint32_t child_ = 0;
  int node_type_ = kNodeNone;
  size_t node_offset_ = 0;
  size_t node_length_ = 0;
  std::vector<Element> elements_;   // [0] is the document
};
