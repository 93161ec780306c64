// The counted item list of request and answer bodies: a 4-byte count, then
// per item a 4-byte length and its bytes (all big-endian). One object builds
// a list and reads items out of any received list handed to it.
#pragma once

#include "CLErrorBase.h"

class CLItemBuffer : public CLErrorBase {
 public:
  CLItemBuffer();
  ~CLItemBuffer() override;

  void AddItem(const ByteString& item);
  void AddItem(const char* text);  // null counts as empty
  void AddItem(unsigned char byte);
  void AddItem(int value);  // its "%d" text

  // The count followed by the items added so far, rebuilt on every call.
  ByteString& Serialize();
  void Clear();

  // out = item `index` of `list`: 0, or 1 with out untouched when the list
  // does not hold that item in full.
  int GetItem(const ByteString& list, int index, ByteString& out);
  // The count the list declares (0 for fewer than 4 bytes). It is not
  // checked against the items, so never index with it: use GetItem.
  int GetCount(const ByteString& list);

 private:
  int m_nCount;
  ByteString m_bsSerialized;
  ByteString m_bsItems;
};
