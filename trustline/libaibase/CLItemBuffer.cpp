/*
 * Builds a counted item list piece by piece. Each AddItem appends a length-prefixed item to
 * m_bsItems and raises the count, and Serialize puts the 4-byte count in front. GetItem and
 * GetCount keep no state and read any list they are given through a cursor.
 */
#include "CLItemBuffer.h"

#include "ByteCursor.h"

CLItemBuffer::CLItemBuffer() : m_nCount(0) {}

CLItemBuffer::~CLItemBuffer() = default;

void CLItemBuffer::AddItem(const ByteString& item) {
  trustline_base::AppendCounted(m_bsItems, item);
  ++m_nCount;
}

void CLItemBuffer::AddItem(const char* text) {
  const ByteString item(text);
  AddItem(item);
}

void CLItemBuffer::AddItem(unsigned char byte) {
  const ByteString item(&byte, 1);
  AddItem(item);
}

void CLItemBuffer::AddItem(int value) {
  ByteString item;
  item.format("%d", value);
  AddItem(item);
}

ByteString& CLItemBuffer::Serialize() {
  ByteString list;
  // The count is written only here, so items can be appended without rewriting a header, and
  // repeated calls give the same bytes.
  trustline_base::AppendU32(list, static_cast<uint32_t>(m_nCount));
  list += m_bsItems;
  m_bsSerialized = list;
  return m_bsSerialized;
}

void CLItemBuffer::Clear() {
  m_nCount = 0;
  m_bsSerialized.clear();
  m_bsItems.clear();
}

int CLItemBuffer::GetItem(const ByteString& list, int index, ByteString& out) {
  trustline_base::ByteCursor in(list);
  uint32_t count = 0;
  if (!in.takeU32(&count)) return 1;
  // For a declared count of 3, only indexes 0 to 2 pass. Each skip below still checks that the
  // skipped item's bytes are really there.
  if (count > 0x7FFFFFFFu || index < 0 || static_cast<uint32_t>(index) >= count) return 1;
  for (int i = 0; i < index; ++i) {
    uint32_t n = 0;
    if (!in.takeU32(&n) || !in.skip(n)) return 1;
  }
  uint32_t n = 0;
  ByteString item;
  if (!in.takeU32(&n) || !in.takeBytes(n, &item)) return 1;
  out = item;
  return 0;
}

int CLItemBuffer::GetCount(const ByteString& list) {
  trustline_base::ByteCursor in(list);
  uint32_t count = 0;
  if (!in.takeU32(&count)) return 0;
  return static_cast<int>(count);
}
