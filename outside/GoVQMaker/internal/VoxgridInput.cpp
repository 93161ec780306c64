/*
 * Turns the engine's three raw inputs into an Input. The settings come from expat callbacks, the
 * label is checked byte by byte, and the document is split at form feeds into offset and length
 * pairs. ReadInput runs settings, then label, then pages, and stops at the first refusal, so a
 * later input is never examined after an earlier one fails. The callbacks share one SettingsReader
 * through the parser's user data. It records the element depth, whether a root was seen and
 * whether anything was refused, and ReadSettings judges only once the whole parse is over.
 */
#include "internal/VoxgridInput.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <memory>

#include "GoVQMaker.h"

namespace govq {
namespace {

// The parser is freed on every return path from ReadSettings.
struct ParserDeleter {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// settings points at the caller's Settings and is written in place, so attributes that are absent
// keep their defaults.
struct SettingsReader {
  Settings* settings;
  int depth = 0;
  bool bad = false;
  bool seen_root = false;
};

// A decimal number of at most 7 digits within [low, high]; no sign, no space.
bool ReadNumber(const char* text, int low, int high, int* value) {
  // The 7-digit cap keeps v at most 9999999, inside an int, so the loop cannot overflow. The
  // widest range, width up to 1000000, needs exactly 7 digits. Both "" and "+300" are refused.
  const size_t n = std::strlen(text);
  if (n == 0 || n > 7) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* r = static_cast<SettingsReader*>(data);
  // The depth is counted for every element, but only the first one (depth 0 before the increment)
  // is read. Children and their attributes are skipped, yet the count still rises and falls.
  if (r->depth++ > 0) return;  // what the root holds is not ours to read
  r->seen_root = true;
  if (std::strcmp(name, "voxgrid") != 0) {
    r->bad = true;
    return;
  }
  Settings& s = *r->settings;
  // Expat hands attributes as name and value pairs ended by a null name.
  for (size_t i = 0; attributes[i]; i += 2) {
    const char* key = attributes[i];
    const char* value = attributes[i + 1];
    bool ok = true;
    if (std::strcmp(key, "dpi") == 0) {
      ok = ReadNumber(value, 72, 4800, &s.dpi);
    } else if (std::strcmp(key, "width") == 0) {
      ok = ReadNumber(value, 1, 1000000, &s.width_microns);
    } else if (std::strcmp(key, "ecc") == 0) {
      // The value is stored before the 7/15/25/30 check. A refused value such as 20 still sets
      // bad, and the whole read then fails, so it is never drawn.
      ok = ReadNumber(value, 7, 30, &s.ecc_percent) &&
           (s.ecc_percent == 7 || s.ecc_percent == 15 || s.ecc_percent == 25 || s.ecc_percent == 30);
    } else if (std::strcmp(key, "label") == 0) {
      ok = ReadNumber(value, 0, 4096, &s.label_dots);
    }
    // Unknown attributes leave ok true and are ignored.
    if (!ok) r->bad = true;
  }
}

// Balances the increment in StartElement, so only the next top-level element would read as depth
// 0.
void XMLCALL EndElement(void* data, const XML_Char*) { --static_cast<SettingsReader*>(data)->depth; }

// No document type declarations: an entity there could blow the settings up
// out of all proportion, and settings need none.
void XMLCALL StartDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  // Any document type declaration sets bad. The parse goes on, but ReadSettings refuses
  // afterwards.
  static_cast<SettingsReader*>(data)->bad = true;
}

int ReadSettings(const unsigned char* xml, size_t length, Settings* settings) {
  // Empty settings keep every default.
  if (length == 0) return VOXGRID_OK;
  // XML_Parse takes an int length.
  if (length > INT_MAX) return VOXGRID_ERR_SETTINGS;
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (!parser) return VOXGRID_ERR_MEMORY;
  SettingsReader reader{settings};
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), StartElement, EndElement);
  XML_SetStartDoctypeDeclHandler(parser.get(), StartDoctype);
  // The final flag is 1, so the buffer is the entire document.
  const auto status = XML_Parse(parser.get(), reinterpret_cast<const char*>(xml), static_cast<int>(length), 1);
  if (status != XML_STATUS_OK) {
    // Running out of memory is reported apart from malformed XML.
    return XML_GetErrorCode(parser.get()) == XML_ERROR_NO_MEMORY ? VOXGRID_ERR_MEMORY : VOXGRID_ERR_SETTINGS;
  }
  // A parse that reports no start element is refused, as is one where anything was flagged.
  if (reader.bad || !reader.seen_root) return VOXGRID_ERR_SETTINGS;
  return VOXGRID_OK;
}

int ReadLabel(const unsigned char* text, size_t length, std::string* label) {
  // Only 0x20 to 0x7E is accepted, so a line feed or any UTF-8 byte above 0x7E is refused.
  if (length > kMaxLabelBytes) return VOXGRID_ERR_REQUEST;
  for (size_t i = 0; i < length; ++i)
    if (text[i] < 0x20 || text[i] > 0x7E) return VOXGRID_ERR_REQUEST;
  label->assign(reinterpret_cast<const char*>(text), length);
  return VOXGRID_OK;
}

// For example, "first\x0csecond" gives (0,5) and (6,6). For "a\x0c\x0cb", the second search starts
// at 2 and finds a form feed there, so end equals start and an empty page is refused.
int ReadPages(const unsigned char* doc, size_t length, std::vector<std::pair<size_t, size_t>>* pages) {
  size_t start = 0;
  while (start < length) {
    const void* ff = std::memchr(doc + start, 0x0C, length - start);
    const size_t end = ff ? static_cast<size_t>(static_cast<const unsigned char*>(ff) - doc) : length;
    if (end == start) return VOXGRID_ERR_PAGE;  // a symbol holds at least one byte
    // Checked before appending, so a 1000th page is refused while 999 pass.
    if (pages->size() == kMaxPages) return VOXGRID_ERR_PAGE;
    pages->emplace_back(start, end - start);
    // Steps past the form feed. With no form feed left, start jumps to length, so a trailing form
    // feed never adds an empty page.
    start = ff ? end + 1 : length;
  }
  return VOXGRID_OK;
}

}  // namespace

int ReadInput(const unsigned char* doc, size_t doc_length, const unsigned char* xml, size_t xml_length,
              const unsigned char* label, size_t label_length, Input* input) {
  int rc = ReadSettings(xml, xml_length, &input->settings);
  if (rc == VOXGRID_OK) rc = ReadLabel(label, label_length, &input->label);
  if (rc == VOXGRID_OK) rc = ReadPages(doc, doc_length, &input->pages);
  return rc;
}

}  // namespace govq
