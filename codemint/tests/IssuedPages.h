// Reading issued barcode output back with tools we did not write: the
// independent item decoder (decode_items.py) for payloads and page records,
// Python's zlib for the compressed payload. For Codemint's tests and for the
// tests of the web control that issues through it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"

namespace issued_pages {

struct Item {
  int cls;
  int tag;
  std::string value;
};

inline std::string FromHex(const std::string& hex) {
  const auto b = testing_support::FromHex(hex);
  return std::string(b.begin(), b.end());
}
// A 32-bit big-endian number, as items hold them.
inline std::string Int(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return std::string{static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                     static_cast<char>(u)};
}
// A text value: the text and its terminating NUL.
inline std::string TextValue(std::string_view s) { return std::string(s) + '\0'; }
inline std::string ItemBytes(int cls, int tag, std::string_view value) {
  return std::string{static_cast<char>(cls), static_cast<char>(tag)} + Int(static_cast<int32_t>(value.size())) +
         std::string(value);
}

inline Item ParseItemLine(const std::string& line) {
  std::istringstream f(line);
  Item i;
  std::string hex;
  f >> i.cls >> i.tag >> hex;
  i.value = FromHex(hex);
  return i;
}

inline std::string DecoderCommand(const char* options) {
  return testing_support::OraclePython() + " " +
         testing_support::ShellQuote(testing_support::SourceDir() + "/codemint/tests/decode_items.py") + options;
}

// The items of a payload as the independent decoder reads them, in order.
inline std::vector<Item> DecodeItems(const std::string& bytes) {
  auto r = testing_support::RunCommand(DecoderCommand(""), bytes);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::vector<Item> items;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) items.push_back(ParseItemLine(line));
  return items;
}

// Blobs with a 4-byte big-endian length in front of each, as the page output.
inline std::string Frame(const std::vector<std::string>& blobs) {
  std::string out;
  for (const std::string& b : blobs) out += Int(static_cast<int32_t>(b.size())) + b;
  return out;
}

// The items of several payloads, read in one run of the decoder.
inline std::vector<std::vector<Item>> DecodeEach(const std::vector<std::string>& payloads) {
  auto r = testing_support::RunCommand(DecoderCommand(" --blobs"), Frame(payloads));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::vector<std::vector<Item>> all(1);
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) {
    if (line == "-")
      all.emplace_back();
    else
      all.back().push_back(ParseItemLine(line));
  }
  all.pop_back();
  EXPECT_EQ(all.size(), payloads.size());
  return all;
}

inline std::string Inflate(const std::string& compressed) {
  auto r = testing_support::RunCommand(
      testing_support::OraclePython() + " -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'",
      compressed);
  EXPECT_EQ(r.exit_code, 0);
  return r.output;
}

// The width in dots of a Windows bitmap file (its information header's
// width field, little-endian at offset 18); -1 when the file is too short.
inline int64_t BitmapWidth(const std::string& file) {
  if (file.size() < 26) return -1;
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  return b[18] | b[19] << 8 | b[20] << 16 | static_cast<int64_t>(b[21]) << 24;
}

// The 4-byte big-endian length-prefixed blobs of a page output.
inline std::vector<std::string> SplitBlobs(const std::string& bytes) {
  std::vector<std::string> blobs;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 4) {
      ADD_FAILURE() << "a length cut short at " << pos;
      break;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + pos);
    const size_t n = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
    if (bytes.size() - pos - 4 < n) {
      ADD_FAILURE() << "a blob cut short at " << pos;
      break;
    }
    blobs.push_back(bytes.substr(pos + 4, n));
    pos += 4 + n;
  }
  return blobs;
}

// The lengths of a success reply "OK$<n>$<n>$...".
inline std::vector<size_t> ReplyLengths(const std::string& reply) {
  std::vector<size_t> lengths;
  EXPECT_EQ(reply.substr(0, 3), "OK$");
  std::istringstream in(reply.substr(3));
  for (std::string field; std::getline(in, field, '$');) lengths.push_back(std::stoul(field));
  return lengths;
}

// What every page record of a request carries besides its slice.
struct RecordFields {
  std::string serial;
  std::string doc;
  int32_t page_height = 15030;
  int32_t page_width = 10200;
};

// A page record's items, checked; returns the slice.
inline std::string CheckPageRecord(const std::vector<Item>& items, const RecordFields& f, const std::string& page,
                                   int index, int count) {
  const std::vector<std::pair<int, int>> order = {{32, 50}, {0, 100}, {0, 99}, {0, 98}, {1, 82}, {0, 97},
                                                  {1, 81},  {1, 67},  {0, 66}, {0, 65}, {1, 33}};
  EXPECT_EQ(items.size(), order.size());
  if (items.size() != order.size()) return {};
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(items[i].cls, order[i].first) << i;
    EXPECT_EQ(items[i].tag, order[i].second) << i;
  }
  EXPECT_EQ(items[1].value, Int(f.page_height));
  EXPECT_EQ(items[2].value, Int(f.page_width));
  EXPECT_EQ(items[3].value, Int(index));
  EXPECT_EQ(items[4].value, TextValue(page));
  EXPECT_EQ(items[5].value, Int(count));
  EXPECT_EQ(items[6].value, TextValue(f.doc));
  EXPECT_EQ(items[7].value, TextValue("2.3.1.2"));
  EXPECT_EQ(items[8].value, Int(0));
  EXPECT_EQ(items[9].value, Int(105));
  EXPECT_EQ(items[10].value, TextValue(f.serial));
  return items[0].value;
}

// The slices of page records 1..N, checked.
inline std::vector<std::string> CheckPageRecords(const std::vector<std::string>& records, const RecordFields& f,
                                                 const std::vector<std::string>& pages) {
  const std::vector<std::vector<Item>> items = DecodeEach(records);
  std::vector<std::string> slices;
  for (size_t i = 0; i < items.size() && i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    slices.push_back(CheckPageRecord(items[i], f, pages[i], static_cast<int>(i + 1), static_cast<int>(records.size())));
  }
  return slices;
}

// The slices, in page order, restore the compressed payload: each page
// carries T / N bytes and the last one the rest.
inline std::string JoinSlices(const std::vector<std::string>& slices) {
  std::string joined;
  for (const std::string& s : slices) joined += s;
  const size_t n = slices.size();
  for (size_t i = 0; i + 1 < n; ++i) EXPECT_EQ(slices[i].size(), joined.size() / n) << "page " << i + 1;
  if (n > 0) {
    EXPECT_EQ(slices.back().size(), joined.size() - (n - 1) * (joined.size() / n));
  }
  return joined;
}

// The payload a raw-items request compresses: the time item first (between
// `before` and `after`), then the caller's one item.
inline void CheckRawPayload(const std::string& payload, const std::string& data, int64_t before, int64_t after,
                            int cls = 165, int tag = 17) {
  const std::vector<Item> items = DecodeItems(payload);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].cls, 2);
  EXPECT_EQ(items[0].tag, 2);
  ASSERT_EQ(items[0].value.size(), 4u);
  const auto* t = reinterpret_cast<const uint8_t*>(items[0].value.data());
  const int64_t when = int64_t{t[0]} << 24 | int64_t{t[1]} << 16 | int64_t{t[2]} << 8 | t[3];
  EXPECT_GE(when, before & 0xFFFFFFFF);
  EXPECT_LE(when, after & 0xFFFFFFFF);
  EXPECT_EQ(items[1].cls, cls);
  EXPECT_EQ(items[1].tag, tag);
  EXPECT_EQ(items[1].value, data);
}

}  // namespace issued_pages
