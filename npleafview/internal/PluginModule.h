// Module-wide state of the plug-in and the helpers every file of it shares:
// the browser's service table, text conversions between the browser's UTF-8
// and the engine's code page 949, and the pieces of the javascript: URLs.
#pragma once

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
void ResetBrowserTable();

// Browser's UTF-8 -> engine text; null or empty gives "".
std::string Utf8ToAnsi(const char* utf8, size_t length);
// Engine text -> UTF-8 for the browser.
std::string AnsiToUtf8(std::string_view ansi);
// Engine text -> a string variant whose bytes come from NPN_MemAlloc (the
// browser frees them with the variant). False when the browser gives no memory.
bool AnsiToNPString(std::string_view ansi, NPVariant* result);

// True for a script identifier: a letter, "_" or "$" first, then those or
// digits; Hangul syllables count as letters.
bool IsScriptIdentifier(std::string_view utf8);
// True for identifiers joined by single dots ("parent.viewer").
bool IsScriptPath(std::string_view utf8);
// `utf8` as a double-quoted script string literal that survives being put
// into a javascript: URL: quotes, backslashes, control characters, line
// separators and "%" are escaped; other characters stay as UTF-8.
std::string ScriptStringLiteral(std::string_view utf8);

}  // namespace npleafview
