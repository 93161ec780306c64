// The item-list format of CLItemBuffer held as separate byte strings, parsed
// with every count and length checked against the received bytes, and with
// its serialized form cached until the items change.
#pragma once

#include <vector>

#include "CLErrorBase.h"

class CLItemBuffer;

class CLItemList : public CLErrorBase {
 public:
  CLItemList();
  ~CLItemList() override;

  void AddItem(const void* bytes, int length);
  void AddItem(unsigned char byte);
  void AddItem(const char* text);  // null counts as empty
  void AddItem(const ByteString& item);
  void AddItem(int value);  // its "%d" text

  // Replace the items with those of a serialized list: 0, or -1 with the
  // list left empty.
  int Parse(const void* bytes, int length);
  int Parse(const ByteString& list);
  int Parse(CLItemBuffer& buffer);
  int Parse(CLItemList& other);

  // The item, or an empty one for an index outside the list.
  ByteString& GetItem(int index);
  int GetCount() const;

  void Serialize(ByteString& out) const;  // built fresh
  ByteString& Serialize();                // cached until the items change
  void Clear();

 private:
  std::vector<ByteString> m_listItems;
  ByteString m_bsEmptyItem;
  ByteString m_bsCache;
  bool m_bDirty;
};
