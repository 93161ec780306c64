// Module-wide state of the plug-in and the helpers every file of it shares:
// the browser's service table, text conversions between the browser's UTF-8
// and the engine's code page 949, and the pieces of the javascript: URLs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "NpTypes.h"

namespace npleafview {

// The keys a browser registers the plug-in by.
struct RegistrationEntry {
  const char* key;
  const char* value;
};
constexpr RegistrationEntry kRegistration[] = {
    {"MIMEType", "application/leafview|application/pdf"},
    {"FileExtents", "leafview|pdf"},
    {"FileOpenName", "Leafview Reader Files(*.Leafview)|PDF Files(*.pdf)"},
};

// The browser's services as copied by NP_Initialize (all null before).
const NPNetscapeFuncs& Browser();
// Copies the browser's table slot by slot, as far as its size field reaches.
void CopyBrowserTable(const NPNetscapeFuncs& from);

// Browser's UTF-8 -> engine text; null or empty gives "".
std::string Utf8ToAnsi(const char* utf8, size_t length);
// Engine text -> UTF-8 for the browser.
std::string AnsiToUtf8(std::string_view ansi);
// Engine text -> a string variant whose bytes come from NPN_MemAlloc (the
// browser frees them with the variant). False when the browser gives no memory.
bool AnsiToNPString(std::string_view ansi, NPVariant* result);

// Runs `body` and answers what it answers; anything it throws becomes
// `failure`. Every function the browser, the engine or the window system
// calls goes through here: an exception must never unwind into their frames.
template <typename R, typename Body>
R Guarded(R failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}
template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// True for a script identifier (UTF-8): a character of Unicode's ID_Start,
// "$" or "_" first, then characters of ID_Continue, "$", ZWNJ or ZWJ. The
// letters, marks, digits and connectors that engines classing characters by
// their general category accept count as well, so every name such an engine
// takes works too.
bool IsScriptIdentifier(std::string_view utf8);
// True for identifiers joined by single dots ("parent.viewer").
bool IsScriptPath(std::string_view utf8);
// `utf8` as a double-quoted script string literal that survives being put
// into a javascript: URL: quotes, backslashes, control characters, line
// separators, "%" (which the browser decodes) and "#" (where it may cut the
// URL) are escaped; other characters stay as UTF-8.
std::string ScriptStringLiteral(std::string_view utf8);

}  // namespace npleafview
