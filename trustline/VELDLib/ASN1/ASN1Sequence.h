// SEQUENCE: the container every record encodes and decodes through. The
// content octets are the components' encodings one after another; a table
// says where each lies and how it is tagged.
#pragma once

#include "ASN1Object.h"

#include <vector>

class ASN1Sequence : public ASN1Object {
 public:
  ASN1Sequence();
  explicit ASN1Sequence(const ByteString& der);

  // Decodes, checks the tag, then splits the content into components (3).
  int fromASN1Object(const ByteString& der) override;

  // Appends the object's encoding with its context tag number as tag code.
  // The object's own error is not looked at. 0, or 1 when the table or the
  // content cannot grow (nothing is added then).
  int addComponent(ASN1Object& object);
  // Appends ready encoded bytes with the given tag code (-1: untagged).
  int addComponent(const ByteString& encoded, int tagCode);

  int getComponentCount() const { return static_cast<int>(m_components.size()); }
  // A copy of one component's whole encoding (in the result buffer); the
  // error code is 1 for an index out of range, 2 when memory runs out.
  ByteString& getComponent(int index);
  // The first component whose tag code is the given number.
  ByteString& getOptionComponent(int tagNo);
  // The tag code of a component read in a tagged class but not the
  // context-specific one (APPLICATION or PRIVATE).
  static constexpr int kForeignClass = -100;
  // The tag code of a component under universal tag 0, whose "minus the
  // universal tag" would be 0 and so pass for the context tag [0].
  static constexpr int kUniversalZero = -101;
  // The tag code: minus the universal tag of an untagged component
  // (kUniversalZero for universal tag 0), the tag number of a context-tagged
  // one, kForeignClass for another class; -1 for an index out of range.
  int getOptionNo(int index) const;
  // The universal tag of an untagged component (0 for universal tag 0), -2
  // for a tagged one, -1 for an index out of range.
  int getComponentType(int index) const;
  // Empties the content and the table and drops the tagging.
  void clear();

 protected:
  ASN1Sequence(unsigned char tag);
  int decodeContainer(const ByteString& der, const char* className, unsigned char ownTag,
                      const char* wrongTag);

 private:
  struct Component {
    int offset;
    int length;
    int tagCode;
  };
  int ExtractComponentInfo();
  int ReallocCompontntInfo();
  int failedAppend();
  ByteString& copyComponent(const Component& c, const char* method);
  bool inRange(int index) const { return index >= 0 && index < getComponentCount(); }

  std::vector<Component> m_components;
};
