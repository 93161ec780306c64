// Document field lists and the document payload: which files and texts
// go into the barcode, under which (class, tag), together with the issuing
// data of the profile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Items.h"
#include "codemint/Profile.h"

namespace codemint {

struct DocumentKind {
  const char* name;
  int cls;
  int tag;
};

// The kinds in the order they are tried: a field's kind is the first whose
// name starts the field.
const std::vector<DocumentKind>& DocumentKinds();
// The kind a field starts with, or null.
const DocumentKind* FindKind(std::string_view field);

// The profile's Doc of that name (exact bytes), or null.
const mwxDoc* FindDoc(const mwxProfile& profile, std::string_view name);

// Every token ended by "$", in order (text after the last "$" makes none).
// 0, or 0x800000 when a token cannot be kept.
uint32_t SplitDollarList(std::string_view text, std::vector<std::string>& tokens);

// "CERTID%<id>$" at the very start: the id (at most 2047 bytes) and how many
// characters the prefix takes, or 0 (id empty) when there is none.
size_t CertIdPrefix(std::string_view text, std::string& id);

// Where the bytes of a document field come from.
enum class ItemSource {
  kFiles,       // the file named after the first "%" of each field
  kText,        // the caller's text, the same for every field
  kBytes,       // the caller's bytes, the same for every field
  kSingleKind,  // one kind text, not split, with the caller's bytes
};

// Builds the document payload for the Doc named `doc_name`: the document
// items, the time, validint, validstr and orgname, encoded. 0 or a cause.
uint32_t BuildDocumentPayload(const mwxProfile& profile, std::string_view doc_name, ItemSource source,
                              std::string_view field_list, std::string_view caller_data, int64_t now,
                              std::string& payload);

// The caller's ready-made items with the time added (the Doc must exist).
uint32_t BuildRawItemsPayload(const mwxProfile& profile, std::string_view doc_name, std::string_view items,
                              int64_t now, std::string& payload);

}  // namespace codemint
