/*
 * Runs a PDF viewer engine behind a C interface of integer handles. LEAFVIEW_Alloc puts a new
 * Engine in a process-wide map, and the other entry points look the handle up and give -1, 0, null
 * or empty text when it is unknown. A document is read whole from a host file, loaded through
 * Poppler and kept with its bytes. Form fields, the current page and the print log live only in
 * the engine's memory, and Save writes the loaded bytes back unchanged. ProcessMsg runs named
 * commands with URL-encoded parameters, and events reach the host window by PostMessage or reach
 * registered callbacks.
 */
#include "LeafviewEngine.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiText.h"
#include "Cp949.h"
#include "HexDigits.h"
#include "HostFile.h"
#include "WinPath.h"

namespace {

// CheckVersion compares a caller's version against this text part by part.
constexpr const char* kVersion = "3.0.1";
// Zoom is a percentage; ApplyProperty clamps it into this range, and SetZoom refuses values
// outside it.
constexpr int kZoomMin = 10;
constexpr int kZoomMax = 6400;

// A field exists only in memory and is made the first time a setter or an import names it; its
// value is whatever callers set.
struct Field {
  std::string value;
  bool required = false;
  bool read_only = false;
  bool password = false;
};

struct Document {
  std::string file_name;
  std::vector<char> bytes;  // Poppler reads from this buffer; it lives as long as the document
  std::unique_ptr<poppler::document> pdf;
  // Counts from 1.
  int current_page = 1;
  std::map<std::string, Field> fields;
};

// properties holds both the values callers set and the ones the engine records itself (Title,
// ShowUI, ShowContextMenu, ShowToolbar, ShowPanel.<name>, ShowField). A stored property hides the
// document value GetProperty would otherwise return.
struct Engine {
  std::map<std::string, std::string> properties;
  LEAFVIEW_EVENT_HANDLER handler = nullptr;
  void* handler_context = nullptr;
  LEAFVIEW_EVENT_HANDLER_EX handler_ex = nullptr;
  void* handler_ex_context = nullptr;
  HWND host = nullptr;
  HWND window = nullptr;
  int width = 0, height = 0;
  int zoom = 100;
  bool events = true;
  std::unique_ptr<Document> doc;
  std::string print_log;
  std::string sec_key, sec_data, skin;
  std::string result;  // the last text handed out
};

// Built on first use; erasing an entry destroys its engine and that engine's document.
std::map<LEAFVIEW_HANDLE, std::unique_ptr<Engine>>& engines() {
  static std::map<LEAFVIEW_HANDLE, std::unique_ptr<Engine>> e;
  return e;
}

// Unknown and freed handles give null.
Engine* Find(LEAFVIEW_HANDLE h) {
  auto it = engines().find(h);
  return it == engines().end() ? nullptr : it->second.get();
}

std::string Str(const char* s) { return s ? s : ""; }

// Appends one line per call, the function name followed by its arguments joined with '|'; when
// LEAFVIEW_TRACE is unset or empty nothing is written.
void Trace(const char* function, std::initializer_list<std::string> args) {
  const char* path = std::getenv("LEAFVIEW_TRACE");
  if (!path || !*path) return;
  std::string line = function;
  for (const std::string& a : args) line += "|" + a;
  line += "\n";
  hostfile::AppendToFile(path, line);
}

// The pointer returned is into the engine's result string, so it stays valid only until the next
// call that hands out text for the same engine; a null engine gets a static empty string.
const char* Text(Engine* e, std::string value) {
  static const char kEmpty[] = "";
  if (!e) return kEmpty;
  e->result = std::move(value);
  return e->result.c_str();
}

// Keeps letters, digits and "-_.~"; every other byte, spaces and bytes above 0x7F included,
// becomes %XX in upper-case hex, so "a b" gives "a%20b".
std::string PercentEncode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      hexdigits::Append(out, c, hexdigits::Upper);
    }
  }
  return out;
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The check i + 2 < size makes sure two characters follow the '%'; a '%' without two hex
    // digits is kept as it is. A '+' decodes to a space, so a literal plus must arrive as %2B.
    if (s[i] == '%' && i + 2 < s.size() && hexdigits::ByteValue(s[i + 1], s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexdigits::ByteValue(s[i + 1], s[i + 2])));
      i += 2;
    } else if (s[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// "k=v&k=v" with percent-encoded values.
std::map<std::string, std::string> ParseParams(const std::string& s) {
  // Empty pairs such as those between "&&" are skipped, a key without '=' gets an empty value, and
  // a repeated key keeps its last value; "a=1&&b" gives a=1 and b empty.
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t amp = s.find('&', pos);
    if (amp == std::string::npos) amp = s.size();
    std::string pair = s.substr(pos, amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      if (eq == std::string::npos) out[PercentDecode(pair)] = "";
      else out[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
    }
    // After the last pair amp equals size, so pos becomes size + 1 and the loop ends; looping
    // while pos <= size is what lets a final pair after the last '&' be read.
    pos = amp + 1;
  }
  return out;
}

// The event is posted rather than sent, so the host handles it after this call returns; with no
// host window nothing is posted.
void Notify(Engine* e, int event) {
  if (e->host) PostMessageA(e->host, LEAFVIEW_WM_DOCEVENT, static_cast<WPARAM>(event), 0);
}

// EnableEvent with Enable=0 silences both callbacks but not the window messages Notify posts.
void RaiseEvent(Engine* e, const char* name, const std::string& params) {
  if (e->events && e->handler) e->handler(e->handler_context, name, params.c_str());
}

void RaiseEventEx(Engine* e, const char* name, const std::string& text, int handOver) {
  if (e->events && e->handler_ex) e->handler_ex(e->handler_ex_context, name, text.c_str(), handOver);
}

// Every file name the engine is given names a file of the machine; the
// platform's path layer says which host file that is.
// Regular files only: a FIFO or device under the name fails at once.
bool ReadWhole(const std::string& path, std::vector<char>& out) {
  // An empty host path means the path layer could not map the name.
  const std::string host = winpath::ToHost(path);
  std::string bytes;
  if (host.empty() || hostfile::ReadRegularFile(host, bytes) != hostfile::ReadStatus::kOk) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// A new file takes the name: a link planted there is replaced, and a failed
// write leaves the old file whole.
bool WriteWhole(const char* path, std::string_view bytes) {
  const std::string host = winpath::ToHost(path);
  return !host.empty() && hostfile::ReplaceFile(host, bytes) == hostfile::WriteStatus::kOk;
}

// Empty input and input over INT32_MAX bytes are refused, because Poppler takes an int length. The
// old document is replaced only once the new one loads and is not locked, so a failed open keeps
// the document already open.
int OpenBytes(Engine* e, const std::string& name, std::vector<char> bytes) {
  auto doc = std::make_unique<Document>();
  doc->file_name = name;
  doc->bytes = std::move(bytes);
  if (doc->bytes.empty() || doc->bytes.size() > static_cast<size_t>(INT32_MAX)) return -1;
  doc->pdf.reset(poppler::document::load_from_raw_data(doc->bytes.data(), static_cast<int>(doc->bytes.size())));
  if (!doc->pdf || doc->pdf->is_locked()) return -1;
  e->doc = std::move(doc);
  // DocumentOpened carries the page count as its parameter text.
  RaiseEvent(e, "DocumentOpened", std::to_string(e->doc->pdf->pages()));
  return 0;
}

int OpenFile(Engine* e, const std::string& path) {
  std::vector<char> bytes;
  if (!ReadWhole(path, bytes)) return -1;
  return OpenBytes(e, path, std::move(bytes));
}

// A path the page percent-encoded. Standard URL functions escape the UTF-8
// bytes of a name, older pages the code page 949 bytes: each run of escapes
// that forms UTF-8 (and converts whole) is taken as UTF-8 and turned into
// the code page the machine's paths are in, any other run is kept as code
// page 949. Raw bytes between the escapes are code page 949 already. So the
// three forms of one Hangul path name the same file.
std::string DecodePathEscapes(const std::string& s) {
  // Three escapes that form one UTF-8 character the code page holds come back as that character's
  // code page bytes. A run such as "%C7%D1" is not valid UTF-8 and stays as those two bytes.
  std::string out;
  for (size_t i = 0; i < s.size();) {
    std::string run;
    // A '%' must be followed by two hex digits inside the string; a '%' that fails this is copied
    // below as an ordinary byte.
    while (i + 2 < s.size() && s[i] == '%' && hexdigits::ByteValue(s[i + 1], s[i + 2]) >= 0) {
      run.push_back(static_cast<char>(hexdigits::ByteValue(s[i + 1], s[i + 2])));
      i += 3;
    }
    if (!run.empty()) {
      const std::string converted = cp949::FromUtf8(run);
      // Valid UTF-8 of characters the code page holds comes back unchanged.
      const bool utf8 = cp949::ToUtf8(converted) == run;
      out += utf8 ? converted : run;
      continue;
    }
    // A '+' outside the escapes becomes a space, as in form encoding.
    out.push_back(s[i] == '+' ? ' ' : s[i]);
    ++i;
  }
  return out;
}

// A file: URL to a local path; other schemes are not served by this engine.
bool FileUrlToPath(const std::string& url, std::string& path) {
  // The scheme is matched regardless of case. A "localhost" host is dropped, and any other host is
  // refused, because the rest must then start with '/'.
  const std::string scheme = "file://";
  if (url.size() < scheme.size()) return false;
  if (ascii::LowerText(std::string_view(url).substr(0, scheme.size())) != scheme) return false;
  std::string rest = url.substr(scheme.size());
  // substr(9) keeps the slash that follows "localhost".
  if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return false;
  // After decoding, a path whose second character is a letter and whose third is ':' loses its
  // leading slash.
  path = DecodePathEscapes(rest);
  // "file:///C:/dir/a.pdf" names "C:/dir/a.pdf".
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':') path.erase(0, 1);
  return true;
}

// Poppler's texts are Unicode; the engine hands out code page 949.
std::string UnicodeToAnsi(const poppler::ustring& u) {
  poppler::byte_array utf8 = u.to_utf8();
  return cp949::FromUtf8(std::string(utf8.begin(), utf8.end()));
}

// Returns the first page, counted from 1, whose text holds the keyword. It gives 0 when no page
// does or the keyword is empty, and -1 with no document. With only_page > 0 only that page is
// searched. The code page 949 keyword is compared as UTF-8 against Poppler's page text.
int PageWithText(Engine* e, const std::string& keyword_ansi, int only_page) {
  if (!e->doc) return -1;
  const std::string needle = cp949::ToUtf8(keyword_ansi);
  if (needle.empty()) return 0;
  const int pages = e->doc->pdf->pages();
  for (int p = 1; p <= pages; ++p) {
    if (only_page > 0 && p != only_page) continue;
    std::unique_ptr<poppler::page> page(e->doc->pdf->create_page(p - 1));
    if (!page) continue;
    poppler::byte_array text = page->text().to_utf8();
    if (std::string(text.begin(), text.end()).find(needle) != std::string::npos) return p;
  }
  return 0;
}

// Fields come out in name order, in the same k=v&k=v form ParseParams reads, so an export imports
// back to the same values.
std::string ExportForm(const Document& d) {
  std::string out;
  for (const auto& [name, f] : d.fields) {
    if (!out.empty()) out += "&";
    out += PercentEncode(name) + "=" + PercentEncode(f.value);
  }
  return out;
}

// Printing only appends a "file;pages" line to the log and notifies the host; clear_log starts the
// log anew first.
int Print(Engine* e, bool clear_log) {
  if (!e->doc) return -1;
  if (clear_log) e->print_log.clear();
  e->print_log += e->doc->file_name + ";" + std::to_string(e->doc->pdf->pages()) + "\n";
  Notify(e, LEAFVIEW_EVENT_PRINTED);
  return 0;
}

int Sign(Engine* e) {
  if (!e->doc) return -1;
  Notify(e, LEAFVIEW_EVENT_SIGNED);
  return 0;
}

// Compares dot-separated numbers from left to right, and a missing or non-numeric part counts as
// 0. So "3.0" equals "3.0.0", and "3.0.1" is above "3.0".
int VersionCompare(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    long x = std::strtol(a.c_str() + i, nullptr, 10);
    long y = std::strtol(b.c_str() + j, nullptr, 10);
    if (x != y) return x < y ? -1 : 1;
    i = a.find('.', i);
    j = b.find('.', j);
    i = i == std::string::npos ? a.size() : i + 1;
    j = j == std::string::npos ? b.size() : j + 1;
  }
  return 0;
}

// The commands before the document check work without a document; the rest answer "-1" when none
// is open, as do unknown commands. num reads absent and non-numeric values as 0.
std::string Handle(Engine* e, const std::string& msg, const std::map<std::string, std::string>& p) {
  auto get = [&](const char* k) {
    auto it = p.find(k);
    return it == p.end() ? std::string() : it->second;
  };
  auto num = [&](const char* k) { return std::atoi(get(k).c_str()); };
  if (msg == "GetVersion") return kVersion;
  // Answers "1" when this engine's version is at least VER.
  if (msg == "CheckVersion") return VersionCompare(kVersion, get("VER")) >= 0 ? "1" : "0";
  if (msg == "SetTitle") {
    e->properties["Title"] = get("Title");
    RaiseEvent(e, "TitleChanged", get("Title"));
    return "0";
  }
  if (msg == "EnableEvent") {
    e->events = num("Enable") != 0;
    return "0";
  }
  if (msg == "ShowUI" || msg == "ShowContextMenu") {
    e->properties[msg] = std::to_string(num("Show"));
    return "0";
  }
  if (msg == "Search") {
    if (!e->doc) return "-1";
    // With an empty keyword each call returns 0, so the count is 0.
    int count = 0;
    for (int pg = 1; pg <= e->doc->pdf->pages(); ++pg)
      if (PageWithText(e, get("Keyword"), pg) == pg) ++count;
    return std::to_string(count);
  }
  if (msg == "SearchEx") {
    // A Page parameter limits the search to that page, and a hit moves the current page there;
    // without a document PageWithText gives -1 and nothing moves.
    const int found = PageWithText(e, get("Keyword"), p.count("Page") ? num("Page") : 0);
    if (found > 0) e->doc->current_page = found;
    return std::to_string(found);
  }
  if (msg == "PrintAndLog") return std::to_string(Print(e, num("ClearLog") != 0));
  if (msg == "GetPrintLog") {
    // The log is copied before it is cleared, so the caller still gets its text.
    std::string log = e->print_log;
    if (num("ClearLog")) e->print_log.clear();
    return log;
  }
  if (!e->doc) return "-1";
  Document& d = *e->doc;
  const std::string name = get("Name");
  if (msg == "GetFieldData") return d.fields.count(name) ? d.fields[name].value : "";
  if (msg == "SetFieldData") {
    // A field named for the first time is made here, empty and writable.
    Field& f = d.fields[name];
    if (f.read_only) return "-1";
    f.value = get("Data");
    RaiseEventEx(e, "FieldChanged", name + "=" + f.value, 1);
    return "0";
  }
  // The comma operator sets the flag and then returns "0"; a missing field is made.
  if (msg == "SetReadOnlyField") return d.fields[name].read_only = num("Flag") != 0, "0";
  if (msg == "SetFieldRequired") return d.fields[name].required = num("Flag") != 0, "0";
  if (msg == "SetPasswordField") return d.fields[name].password = num("Flag") != 0, "0";
  // Only fields that already exist count.
  if (msg == "SetFocusField") return d.fields.count(name) ? "0" : "-1";
  if (msg == "Sign") return std::to_string(Sign(e));
  return "-1";
}

}  // namespace

extern "C" {

// Handles start at 1 and skip 0 on wrap, so 0 stays the failure value; LEAFVIEW_REFUSE_ALLOC=1
// makes every call return 0.
LEAFVIEW_HANDLE LEAFVIEW_Alloc(int reserved) {
  static LEAFVIEW_HANDLE next = 1;
  Trace("Alloc", {std::to_string(reserved)});
  // Lets a host's tests see how it copes with an engine that cannot start.
  const char* refuse = std::getenv("LEAFVIEW_REFUSE_ALLOC");
  if (refuse && *refuse == '1') return 0;
  LEAFVIEW_HANDLE h = next++;
  if (next == 0) next = 1;
  engines()[h] = std::make_unique<Engine>();
  return h;
}

void LEAFVIEW_Free(LEAFVIEW_HANDLE engine) {
  Trace("Free", {std::to_string(engine)});
  Engine* e = Find(engine);
  if (!e) return;
  // The window goes first, and its WM_DESTROY clears window and host while the engine is still in
  // the map.
  if (e->window) DestroyWindow(e->window);
  engines().erase(engine);
}

int LEAFVIEW_SetProperty(LEAFVIEW_HANDLE engine, const char* name, const char* value) {
  Trace("SetProperty", {Str(name), Str(value)});
  Engine* e = Find(engine);
  if (!e || !name) return -1;
  // A null value is stored as empty text.
  e->properties[name] = Str(value);
  return 0;
}

const char* LEAFVIEW_GetProperty(LEAFVIEW_HANDLE engine, const char* name) {
  Trace("GetProperty", {Str(name)});
  Engine* e = Find(engine);
  if (!e || !name) return Text(e, "");
  auto it = e->properties.find(name);
  // A property the caller set wins over the document's value of the same name; a stored Title, for
  // example, hides the PDF's Title.
  if (it != e->properties.end()) return Text(e, it->second);
  if (e->doc) {
    const std::string n = name;
    if (n == "NumPages") return Text(e, std::to_string(e->doc->pdf->pages()));
    if (n == "FileName") return Text(e, e->doc->file_name);
    // These keys are read from the PDF's info dictionary and converted to code page 949.
    static const char* kInfoKeys[] = {"Title", "Author", "Subject", "Creator", "Producer", "Keywords"};
    for (const char* k : kInfoKeys)
      if (n == k) return Text(e, UnicodeToAnsi(e->doc->pdf->info_key(k)));
  }
  return Text(e, "");
}

int LEAFVIEW_ApplyProperty(LEAFVIEW_HANDLE engine) {
  Trace("ApplyProperty", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  auto zoom = e->properties.find("Zoom");
  // Only Zoom takes effect; atoi turns a non-number into 0, which the clamp raises to 10.
  if (zoom != e->properties.end()) e->zoom = std::clamp(std::atoi(zoom->second.c_str()), kZoomMin, kZoomMax);
  return 0;
}

int LEAFVIEW_SetEventHandler(LEAFVIEW_HANDLE engine, LEAFVIEW_EVENT_HANDLER handler, void* context) {
  Trace("SetEventHandler", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  // A null handler turns these callbacks off.
  e->handler = handler;
  e->handler_context = context;
  return 0;
}

int LEAFVIEW_SetEventHandlerEx(LEAFVIEW_HANDLE engine, LEAFVIEW_EVENT_HANDLER_EX handler, void* context) {
  Trace("SetEventHandlerEx", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  e->handler_ex = handler;
  e->handler_ex_context = context;
  return 0;
}

}  // extern "C"

namespace {

// The engine's own window. When it goes, with its host or alone, the engine
// forgets both: a dead handle may soon name someone else's window.
LRESULT EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // LEAFVIEW_Create put the engine's handle in GWL_USERDATA; the window comparison keeps an old
    // window's destruction from clearing a newer window.
    Engine* e = Find(static_cast<LEAFVIEW_HANDLE>(GetWindowLongPtrA(window, GWL_USERDATA)));
    if (e && e->window == window) {
      e->window = nullptr;
      e->host = nullptr;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" {

int LEAFVIEW_Create(LEAFVIEW_HANDLE engine, HWND parent, int x, int y, int visible) {
  Trace("Create", {std::to_string(x), std::to_string(y), std::to_string(visible)});
  Engine* e = Find(engine);
  if (!e || !IsWindow(parent)) return -1;
  // A second Create replaces the old window; destroying it clears window and host through
  // WM_DESTROY, and both are set again below.
  if (e->window) DestroyWindow(e->window);
  RECT r{0, 0, 0, 0};
  GetClientRect(parent, &r);
  e->host = parent;
  // The window takes the size of the parent's client area; x, y and visible are only traced.
  e->window = CreateWindowSimple(parent, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
  SetWindowLongPtrA(e->window, GWL_USERDATA, static_cast<LONG_PTR>(engine));
  // The user data is set before the procedure, so the procedure can find the engine when
  // WM_DESTROY arrives.
  SetWindowLongPtrA(e->window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EngineWindowProc));
  return 0;
}

int LEAFVIEW_SetExtent(LEAFVIEW_HANDLE engine, int width, int height, int flag) {
  Trace("SetExtent", {std::to_string(width), std::to_string(height), std::to_string(flag)});
  Engine* e = Find(engine);
  if (!e) return -1;
  e->width = width;
  e->height = height;
  return 0;
}

HWND LEAFVIEW_GetWindow(LEAFVIEW_HANDLE engine) {
  Trace("GetWindow", {});
  Engine* e = Find(engine);
  // IsWindow keeps a window that is already gone from being handed out.
  return e && IsWindow(e->window) ? e->window : nullptr;
}

int LEAFVIEW_TranslateFrameAccelerator(LEAFVIEW_HANDLE engine, UINT message, WPARAM wParam, LPARAM lParam) {
  Trace("TranslateFrameAccelerator", {std::to_string(message), std::to_string(wParam)});
  Engine* e = Find(engine);
  // Only key-down messages with an open document are looked at; returning 1 tells the host the key
  // was used.
  if (!e || message != WM_KEYDOWN || !e->doc) return 0;
  // Page Down / Page Up turn pages; every other key is left to the host.
  constexpr WPARAM kPageUp = 0x21, kPageDown = 0x22;
  // At the last or first page the key is not used and goes back to the host.
  if (wParam == kPageDown && e->doc->current_page < e->doc->pdf->pages()) return ++e->doc->current_page, 1;
  if (wParam == kPageUp && e->doc->current_page > 1) return --e->doc->current_page, 1;
  return 0;
}

int LEAFVIEW_Close(LEAFVIEW_HANDLE engine) {
  Trace("Close", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  // Dropping the document also drops its fields and current page.
  e->doc.reset();
  return 0;
}

int LEAFVIEW_PostMenuCommand(LEAFVIEW_HANDLE engine, int command) {
  Trace("PostMenuCommand", {std::to_string(command)});
  Engine* e = Find(engine);
  if (!e) return -1;
  // Post and Send both run the command at once.
  if (command == LEAFVIEW_CMD_PRINT) return Print(e, false);
  if (command == LEAFVIEW_CMD_SIGN) return Sign(e);
  return -1;
}

int LEAFVIEW_SendMenuCommand(LEAFVIEW_HANDLE engine, int command) {
  Trace("SendMenuCommand", {std::to_string(command)});
  Engine* e = Find(engine);
  if (!e) return -1;
  if (command == LEAFVIEW_CMD_PRINT) return Print(e, false);
  if (command == LEAFVIEW_CMD_SIGN) return Sign(e);
  return -1;
}

const char* LEAFVIEW_EncodeParam(LEAFVIEW_HANDLE engine, const char* text) {
  Trace("EncodeParam", {Str(text)});
  // An unknown handle gets empty text, not the encoding.
  return Text(Find(engine), PercentEncode(Str(text)));
}

const char* LEAFVIEW_ProcessMsg(LEAFVIEW_HANDLE engine, const char* message, const char* params) {
  Trace("ProcessMsg", {Str(message), Str(params)});
  Engine* e = Find(engine);
  if (!e) return Text(e, "");
  // params uses the ParseParams form, and the reply is the command's text.
  return Text(e, Handle(e, Str(message), ParseParams(Str(params))));
}

int LEAFVIEW_Open(LEAFVIEW_HANDLE engine, const char* path, int flags) {
  Trace("Open", {Str(path), std::to_string(flags)});
  Engine* e = Find(engine);
  // flags are only traced.
  return e ? OpenFile(e, Str(path)) : -1;
}

int LEAFVIEW_OpenURL(LEAFVIEW_HANDLE engine, const char* url) {
  Trace("OpenURL", {Str(url)});
  Engine* e = Find(engine);
  std::string path;
  if (!e || !FileUrlToPath(Str(url), path)) return -1;
  return OpenFile(e, path);
}

int LEAFVIEW_OpenURLEnc(LEAFVIEW_HANDLE engine, const char* url, const char* key, const char* data) {
  Trace("OpenURLEnc", {Str(url), Str(key), Str(data)});
  Engine* e = Find(engine);
  std::string path;
  if (!e || !FileUrlToPath(Str(url), path)) return -1;
  // Key and data are stored only after the URL maps to a path, and they stay even when the open
  // fails.
  e->sec_key = Str(key);
  e->sec_data = Str(data);
  return OpenFile(e, path);
}

int LEAFVIEW_LoadPDF(LEAFVIEW_HANDLE engine, const char* path) {
  Trace("LoadPDF", {Str(path)});
  Engine* e = Find(engine);
  return e ? OpenFile(e, Str(path)) : -1;
}

int LEAFVIEW_LoadPDFEnc(LEAFVIEW_HANDLE engine, const char* encodedPath) {
  Trace("LoadPDFEnc", {Str(encodedPath)});
  Engine* e = Find(engine);
  // The path may carry %XX escapes in either UTF-8 or code page 949 form.
  return e ? OpenFile(e, DecodePathEscapes(Str(encodedPath))) : -1;
}

int LEAFVIEW_GetCurPage(LEAFVIEW_HANDLE engine) {
  Trace("GetCurPage", {});
  Engine* e = Find(engine);
  return e && e->doc ? e->doc->current_page : -1;
}

int LEAFVIEW_SetCurPage(LEAFVIEW_HANDLE engine, int page) {
  Trace("SetCurPage", {std::to_string(page)});
  Engine* e = Find(engine);
  // The page must lie between 1 and the page count.
  if (!e || !e->doc || page < 1 || page > e->doc->pdf->pages()) return -1;
  e->doc->current_page = page;
  return 0;
}

int LEAFVIEW_GetNumPages(LEAFVIEW_HANDLE engine) {
  Trace("GetNumPages", {});
  Engine* e = Find(engine);
  // Gives 0 rather than -1 when no document is open.
  return e && e->doc ? e->doc->pdf->pages() : 0;
}

int LEAFVIEW_Save(LEAFVIEW_HANDLE engine, const char* path) {
  Trace("Save", {Str(path)});
  Engine* e = Find(engine);
  if (!e || !e->doc || !path || !*path) return -1;
  // Writes the bytes as they were loaded; field values are not put into the file.
  if (!WriteWhole(path, std::string_view(e->doc->bytes.data(), e->doc->bytes.size()))) return -1;
  Notify(e, LEAFVIEW_EVENT_SAVED);
  return 0;
}

int LEAFVIEW_ShowToolbar(LEAFVIEW_HANDLE engine, int show) {
  Trace("ShowToolbar", {std::to_string(show)});
  Engine* e = Find(engine);
  if (!e) return -1;
  e->properties["ShowToolbar"] = std::to_string(show);
  return 0;
}

int LEAFVIEW_ShowPanel(LEAFVIEW_HANDLE engine, const char* panel, int show) {
  Trace("ShowPanel", {Str(panel), std::to_string(show)});
  Engine* e = Find(engine);
  if (!e) return -1;
  // A null panel name gives the property "ShowPanel.".
  e->properties["ShowPanel." + Str(panel)] = std::to_string(show);
  return 0;
}

int LEAFVIEW_GetZoom(LEAFVIEW_HANDLE engine) {
  Trace("GetZoom", {});
  Engine* e = Find(engine);
  return e ? e->zoom : -1;
}

int LEAFVIEW_SetZoom(LEAFVIEW_HANDLE engine, int percent) {
  Trace("SetZoom", {std::to_string(percent)});
  Engine* e = Find(engine);
  if (!e || percent < kZoomMin || percent > kZoomMax) return -1;
  e->zoom = percent;
  return 0;
}

int LEAFVIEW_ZoomIn(LEAFVIEW_HANDLE engine) {
  Trace("ZoomIn", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  // Grows by a quarter, rounded down: 100 gives 125 and then 156, and the result never passes
  // 6400.
  e->zoom = std::min(kZoomMax, e->zoom * 5 / 4);
  return e->zoom;
}

int LEAFVIEW_ZoomOut(LEAFVIEW_HANDLE engine) {
  Trace("ZoomOut", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  // Shrinks to four fifths, rounded down: 100 gives 80, while 12 gives 9, which the max raises to
  // 10.
  e->zoom = std::max(kZoomMin, e->zoom * 4 / 5);
  return e->zoom;
}

int LEAFVIEW_SetSkin(LEAFVIEW_HANDLE engine, const char* skin) {
  Trace("SetSkin", {Str(skin)});
  Engine* e = Find(engine);
  if (!e) return -1;
  e->skin = Str(skin);
  return 0;
}

int LEAFVIEW_SetSecData(LEAFVIEW_HANDLE engine, const char* key, const char* data) {
  Trace("SetSecData", {Str(key), Str(data)});
  Engine* e = Find(engine);
  if (!e) return -1;
  e->sec_key = Str(key);
  e->sec_data = Str(data);
  return 0;
}

int LEAFVIEW_FormDataImportString(LEAFVIEW_HANDLE engine, const char* data) {
  Trace("FormDataImportString", {Str(data)});
  Engine* e = Find(engine);
  if (!e || !e->doc) return -1;
  // Only values are set: the flags of existing fields stay, and new names become fields.
  for (const auto& [name, value] : ParseParams(Str(data))) e->doc->fields[name].value = value;
  return 0;
}

const char* LEAFVIEW_FormDataExportString(LEAFVIEW_HANDLE engine) {
  Trace("FormDataExportString", {});
  Engine* e = Find(engine);
  return Text(e, e && e->doc ? ExportForm(*e->doc) : "");
}

int LEAFVIEW_FormDataImport(LEAFVIEW_HANDLE engine, const char* path) {
  Trace("FormDataImport", {Str(path)});
  Engine* e = Find(engine);
  std::vector<char> bytes;
  // The file is read whole and then handed to the string import.
  if (!e || !e->doc || !ReadWhole(Str(path), bytes)) return -1;
  const std::string text(bytes.begin(), bytes.end());
  // Passed on as a C string, so the text ends at its first zero byte.
  return LEAFVIEW_FormDataImportString(engine, text.c_str());
}

int LEAFVIEW_FormDataExport(LEAFVIEW_HANDLE engine, const char* path) {
  Trace("FormDataExport", {Str(path)});
  Engine* e = Find(engine);
  if (!e || !e->doc || !path) return -1;
  return WriteWhole(path, ExportForm(*e->doc)) ? 0 : -1;
}

const char* LEAFVIEW_GetRequiredDataString(LEAFVIEW_HANDLE engine) {
  Trace("GetRequiredDataString", {});
  Engine* e = Find(engine);
  // Only required fields go in, in the export's form and name order.
  std::string out;
  if (e && e->doc)
    for (const auto& [name, f] : e->doc->fields)
      if (f.required) out += (out.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(f.value);
  return Text(e, out);
}

int LEAFVIEW_CheckRequiredFields(LEAFVIEW_HANDLE engine) {
  Trace("CheckRequiredFields", {});
  Engine* e = Find(engine);
  if (!e || !e->doc) return -1;
  // Counts required fields whose value is still empty.
  return static_cast<int>(std::count_if(e->doc->fields.begin(), e->doc->fields.end(),
                                        [](const auto& kv) { return kv.second.required && kv.second.value.empty(); }));
}

int LEAFVIEW_ShowField(LEAFVIEW_HANDLE engine) {
  Trace("ShowField", {});
  Engine* e = Find(engine);
  if (!e) return -1;
  e->properties["ShowField"] = "1";
  return 0;
}

int LEAFVIEW_SignReset(LEAFVIEW_HANDLE engine) {
  Trace("SignReset", {});
  // Only checks that the handle is known.
  return Find(engine) ? 0 : -1;
}

}  // extern "C"
