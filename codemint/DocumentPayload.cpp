/*
 * Turns a caller's document field list into the encoded payload of one of the profile's Docs. Each
 * field is matched to a document kind by name prefix. Its bytes come from a named file, the
 * caller's data or inline text, and are added as an item under that kind's class and tag.
 * BuildDocumentPayload looks up the Doc and fills an mwxItemList from one of three field shapes: a
 * single kind, an LDCC record or a "$"-ended list. It then adds the time and the Doc's and
 * profile's issuing data before encoding. BuildRawItemsPayload takes ready-made encoded items
 * instead of kinds.
 */
#include "DocumentPayload.h"

#include <cstring>
#include <new>

#include "ProfileStore.h"
#include "ReplyCode.h"

namespace codemint {
namespace {

// Each entry is name, class and tag; a field matches an entry when it begins with the name, so
// "XML%a.xml" matches the first entry and its bytes go under class 17, tag 1.
const std::vector<DocumentKind> kKinds = {
    {"XML", 17, 1},      {"XSL", 18, 1},      {"WMF", 19, 1},       {"HTML", 16, 1},    {"HIDOC", 144, 1},
    {"OFFICEIMG", 48, 130}, {"DVC", 160, 17}, {"M2F", 145, 1},      {"M2D", 146, 1},    {"M2U", 147, 1},
    {"SHTM", 161, 17},   {"SIMG", 165, 17},   {"STXT", 166, 17},    {"SPDF", 163, 17},  {"GSXML", 164, 17},
    {"MRO", 148, 1},     {"OZD", 149, 1},     {"SBOZD", 150, 17},   {"M2S1", 151, 1},   {"M2S2", 152, 1},
    {"MRF", 153, 1},     {"URF", 155, 1},     {"ISD", 155, 1},      {"CAEDCERT", 157, 1}, {"CAEDPDF", 159, 1},
    {"REXP", 64, 1},     {"DAPAPDF", 65, 1},  {"LDCC", 162, 17},
};

// Adds the item (or, for GSXML, both items) of one kind with its value.
uint32_t AddKindItems(mwxItemList& list, const DocumentKind& kind, std::string_view value) {
  if (const uint32_t e = list.Add(kind.cls, kind.tag, value)) return e;
  // A GSXML value is added twice: first under its own (164, 17) and then again under (149, 1), the
  // same pair OZD uses.
  if (std::strcmp(kind.name, "GSXML") == 0) return list.Add(149, 1, value);
  return 0;
}

// One field of a field list (or the single kind text).
uint32_t ReadField(mwxItemList& list, std::string_view field, ItemSource source, std::string_view caller_data) {
  const size_t percent = field.find('%');
  // Only a single kind may lack "%"; in a split list every field needs one, even when its bytes
  // come from the caller rather than a file.
  if (percent == std::string_view::npos && source != ItemSource::kSingleKind) return kCauseNoSeparator;
  const DocumentKind* kind = FindKind(field);
  if (!kind) return kCauseBadKind;
  // With no "%" the text after it is empty, which only the single-kind path can reach.
  const std::string_view after = percent == std::string_view::npos ? std::string_view() : field.substr(percent + 1);
  if (std::strcmp(kind->name, "M2U") == 0) {
    // Inline text; a single kind without "%" has none to give.
    if (percent == std::string_view::npos) return kCauseNoSeparator;
    // M2U always takes its value from the text after "%", whatever the source; for example
    // "M2U%hello" adds "hello" under (147, 1).
    return list.Add(kind->cls, kind->tag, after);
  }
  if (std::strcmp(kind->name, "LDCC") == 0) return kCauseBadKind;  // only as the whole field list
  // For the text, bytes and single-kind sources every field gets the same caller data, and any
  // text after "%" is ignored.
  if (source != ItemSource::kFiles) return AddKindItems(list, *kind, caller_data);
  std::string bytes;
  // A file cause from ReadFileBytes is returned unchanged and stops the whole list.
  if (const uint32_t cause = ReadFileBytes(std::string(after).c_str(), bytes)) return cause;
  return AddKindItems(list, *kind, bytes);
}

// The "LDCC" record: token 1, the file's length and bytes, then tokens 2...
uint32_t AddLdccRecord(mwxItemList& list, std::string_view field_list) {
  std::vector<std::string> tokens;
  if (const uint32_t e = SplitDollarList(field_list, tokens)) return e;
  if (tokens.empty()) return kCauseNoSeparator;
  const size_t percent = tokens[0].find('%');
  if (percent == std::string::npos) return kCauseNoSeparator;
  std::string bytes;
  if (const uint32_t cause = ReadFileBytes(tokens[0].c_str() + percent + 1, bytes)) return cause;
  // For "LDCC%f.bin$X$Y$Z$" and a 5-byte file holding "hello", the tokens are "LDCC%f.bin", "X",
  // "Y" and "Z", and the record becomes "X$5$hello$Y$Z$".
  try {
    // The record carries the file's real length: a NUL byte in the file stays.
    std::string text = (tokens.size() > 1 ? tokens[1] : std::string()) + "$" + std::to_string(bytes.size()) + "$" +
                       bytes + "$";
    for (size_t i = 2; i < tokens.size(); ++i) text += tokens[i] + "$";
    return list.Add(162, 17, text);
  } catch (const std::bad_alloc&) {
    return kCauseNoMemory;
  }
}

}  // namespace

const std::vector<DocumentKind>& DocumentKinds() { return kKinds; }

// Walks the linked list from first_doc; the first Doc whose name is byte-for-byte equal wins.
const mwxDoc* FindDoc(const mwxProfile& profile, std::string_view name) {
  for (const mwxDoc* d = profile.first_doc; d; d = d->next)
    if (name == d->name) return d;
  return nullptr;
}

const DocumentKind* FindKind(std::string_view field) {
  for (const DocumentKind& k : kKinds)
    if (field.substr(0, std::strlen(k.name)) == k.name) return &k;
  return nullptr;
}

uint32_t SplitDollarList(std::string_view text, std::vector<std::string>& tokens) {
  try {
    size_t start = 0;
    // "A$B$C" yields "A" and "B"; two "$" in a row give an empty token. Tokens are appended after
    // whatever the vector already holds.
    for (size_t dollar; (dollar = text.find('$', start)) != std::string_view::npos; start = dollar + 1)
      tokens.emplace_back(text.substr(start, dollar - start));
    return 0;
  } catch (const std::bad_alloc&) {
    return kCauseNoMemory;  // a dropped field would change the document
  }
}

size_t CertIdPrefix(std::string_view text, std::string& id) {
  static constexpr std::string_view kPrefix = "CERTID%";
  id.clear();
  if (text.substr(0, kPrefix.size()) != kPrefix) return 0;
  const size_t dollar = text.find('$', kPrefix.size());
  if (dollar == std::string_view::npos || dollar - kPrefix.size() > 2047) return 0;
  id.assign(text.substr(kPrefix.size(), dollar - kPrefix.size()));
  return dollar + 1;
}

uint32_t BuildDocumentPayload(const mwxProfile& profile, std::string_view doc_name, ItemSource source,
                              std::string_view field_list, std::string_view caller_data, int64_t now,
                              std::string& payload) {
  const mwxDoc* doc = FindDoc(profile, doc_name);
  if (!doc) return kCauseUnknownFormat;
  mwxItemList list;
  uint32_t e = 0;
  // A single kind is not split: the whole field list goes to ReadField as one field.
  if (source == ItemSource::kSingleKind) {
    e = ReadField(list, field_list, source, caller_data);
  } else if (source == ItemSource::kFiles && field_list.substr(0, 4) == "LDCC") {
    e = AddLdccRecord(list, field_list);
  } else {
    std::vector<std::string> fields;
    e = SplitDollarList(field_list, fields);
    // Stops at the first failing field; items already added are dropped along with the local list.
    for (size_t i = 0; e == 0 && i < fields.size(); ++i) e = ReadField(list, fields[i], source, caller_data);
  }
  // The issuing items are added after the document items, so, since the list is written newest
  // first, they come before the document items in the payload.
  if (e == 0) e = list.AddTime(now);
  if (e == 0) e = list.AddValidInt(doc->validint);
  if (e == 0) e = list.AddValidStr(doc->validstr);
  if (e == 0) e = list.AddOrgName(profile.orgname);
  if (e == 0) e = list.Encode(payload);
  return e;
}

uint32_t BuildRawItemsPayload(const mwxProfile& profile, std::string_view doc_name, std::string_view items,
                              int64_t now, std::string& payload) {
  // The Doc is only checked for existence here; its validint and validstr are not added.
  if (!FindDoc(profile, doc_name)) return kCauseUnknownFormat;
  mwxItemList list;
  uint32_t e = list.Decode(items);
  if (e == 0) e = list.AddTime(now);
  if (e == 0) e = list.Encode(payload);
  return e;
}

}  // namespace codemint
