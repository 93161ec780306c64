/*
 * Holds byte-string items that are built with AddItem or replaced by Parse, and writes them back
 * in the count-and-lengths format. Every change sets m_bDirty, so the cached Serialize result is
 * rebuilt only after the items change. Parse always clears first and leaves the list empty on
 * malformed input.
 */
#include "CLItemList.h"

#include "ByteCursor.h"
#include "CLItemBuffer.h"

CLItemList::CLItemList() : m_bDirty(true) {}

CLItemList::~CLItemList() = default;

void CLItemList::AddItem(const void* bytes, int length) {
  m_listItems.emplace_back(bytes, length);
  m_bDirty = true;
}

void CLItemList::AddItem(unsigned char byte) { AddItem(&byte, 1); }

void CLItemList::AddItem(const char* text) { AddItem(ByteString(text)); }

void CLItemList::AddItem(const ByteString& item) {
  m_listItems.push_back(item);
  m_bDirty = true;
}

void CLItemList::AddItem(int value) {
  ByteString item;
  item.format("%d", value);
  AddItem(item);
}

int CLItemList::Parse(const void* bytes, int length) {
  const ByteString list(bytes, length);
  return Parse(list);
}

int CLItemList::Parse(const ByteString& list) {
  // Set first, so even a parse that fails at once marks the cache as stale.
  m_bDirty = true;
  m_listItems.clear();
  trustline_base::ByteCursor in(list);
  uint32_t count = 0;
  if (!in.takeU32(&count)) return -1;
  // A negative count reads as an empty list. The count is only compared,
  // never used to size anything: each item must be there before it is kept.
  const int declared = static_cast<int>(count);
  for (int i = 0; i < declared; ++i) {
    uint32_t n = 0;
    ByteString item;
    // An item that claims more bytes than remain fails here, and the items kept so far are
    // discarded with it.
    if (!in.takeU32(&n) || n > 0x7FFFFFFFu || !in.takeBytes(n, &item)) {
      m_listItems.clear();
      return -1;
    }
    m_listItems.push_back(item);
  }
  return 0;
}

int CLItemList::Parse(CLItemBuffer& buffer) { return Parse(buffer.Serialize()); }

int CLItemList::Parse(CLItemList& other) {
  // When parsing its own cache, the bytes are copied first so that the input does not alias a
  // member of the object being rebuilt.
  if (&other == this) {
    const ByteString copy(Serialize());
    return Parse(copy);
  }
  return Parse(other.Serialize());
}

ByteString& CLItemList::GetItem(int index) {
  // Out-of-range indexes, negative ones included, get a reference to m_bsEmptyItem instead of a
  // failure.
  if (index < 0 || static_cast<size_t>(index) >= m_listItems.size()) return m_bsEmptyItem;
  return m_listItems[static_cast<size_t>(index)];
}

int CLItemList::GetCount() const { return static_cast<int>(m_listItems.size()); }

void CLItemList::Serialize(ByteString& out) const {
  ByteString list;
  trustline_base::AppendU32(list, static_cast<uint32_t>(m_listItems.size()));
  for (const ByteString& item : m_listItems) trustline_base::AppendCounted(list, item);
  out = list;
}

ByteString& CLItemList::Serialize() {
  if (m_bDirty) {
    Serialize(m_bsCache);
    m_bDirty = false;
  }
  return m_bsCache;
}

void CLItemList::Clear() {
  m_listItems.clear();
  m_bDirty = true;
}
