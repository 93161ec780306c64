/*
 * Runs a test page on a Duktape heap. The constructor stores the PageScript in the global stash,
 * evaluates a prelude that defines __define and __holder on the global object, and hands the
 * prelude the native Record. Define and DefineHolder call those helpers, and the functions they
 * create forward to PageNatives, which finds the PageScript again through the stash and either
 * appends to calls_ or answers from fetchers_. Open turns a javascript: URL into script the way a
 * browser does and evaluates it, and TakeCalls hands over what was recorded. Texts crossing
 * between C++ and the engine are converted between UTF-8 and the engine's surrogate form by
 * StringAt and ToEngine, while IsEngineIdentifier keeps a heap of its own.
 */
#include "PageScript.h"

#include <duktape.h>

#include <cstdlib>
#include <stdexcept>

#include "HexDigits.h"

namespace page_script {
namespace {

// Key in the global stash under which the constructor stores this page; SelfOf reads it back
// during native calls.
constexpr const char* kSelfKey = "page";

// Evaluates to a function taking the global object and the native recorder. __define makes a
// global function that records its name and each argument as typeof:String(v). __holder walks a
// dotted path, creating a plain object wherever a part is missing or is not an object, and puts an
// object answering GetLastEventParam at the last part. For example, "document.viewer1" gives
// G.document.viewer1.
constexpr char kPrelude[] = R"JS(
(function (G, record) {
  G.__define = function (name) {
    G[name] = function () {
      record(name, Array.prototype.map.call(arguments, function (v) { return typeof v + ':' + String(v); }));
    };
  };
  G.__holder = function (path, fetch) {
    var parts = path.split('.');
    var o = G;
    for (var i = 0; i < parts.length - 1; i++) {
      if (typeof o[parts[i]] !== 'object' || o[parts[i]] === null) o[parts[i]] = {};
      o = o[parts[i]];
    }
    o[parts[parts.length - 1]] = { GetLastEventParam: fetch };
  };
})
)JS";

// Leaves the value stack as it found it: it pushes the stash and the stored pointer, then pops
// both.
PageScript* SelfOf(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kSelfKey);
  auto* self = static_cast<PageScript*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return self;
}

// Script strings are UTF-16; the engine hands out a character beyond the
// basic plane as its two surrogates, three bytes each. Joined into one
// UTF-8 character here, so that texts compare with what the plug-in sent.
std::string StringAt(duk_context* ctx, duk_idx_t idx) {
  duk_size_t n = 0;
  const char* s = duk_safe_to_lstring(ctx, idx, &n);
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // Only a high surrogate (second byte A0 to AF) followed at once by a low one (second byte B0
    // to BF) is joined; a lone surrogate is copied byte by byte.
    if (i + 5 < n && byte(i) == 0xED && (byte(i + 1) & 0xF0) == 0xA0 && byte(i + 3) == 0xED &&
        (byte(i + 4) & 0xF0) == 0xB0) {
      // A surrogate's three bytes always begin ED, so its top four bits are D, and 0xD000 with the
      // two six-bit groups rebuilds it. Example: ED A0 80 ED B0 80 gives high 0xD800 and low
      // 0xDC00, so c = 0x10000, which is written as F0 90 80 80.
      const char32_t high = 0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      const char32_t low = 0xD000 | ((byte(i + 4) & 0x3F) << 6) | (byte(i + 5) & 0x3F);
      const char32_t c = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      i += 5;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The other way: the engine's own form of a UTF-8 text, for the names and
// texts pushed into it from here (its parser makes the same of the script).
std::string ToEngine(const std::string& utf8) {
  std::string out;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  for (size_t i = 0; i < utf8.size(); ++i) {
    // A four-byte lead is split only when all three following bytes are present; a lead too near
    // the end is copied unchanged.
    if (byte(i) >= 0xF0 && i + 3 < utf8.size()) {
      const char32_t c = ((byte(i) & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
                         (byte(i + 3) & 0x3F);
      // The reverse of StringAt's join: c = 0x10000 gives the units 0xD800 and 0xDC00, each
      // written as three bytes, ED A0 80 then ED B0 80.
      for (const char32_t unit : {0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF)}) {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
      }
      i += 3;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

void PushText(duk_context* ctx, const std::string& utf8) {
  const std::string text = ToEngine(utf8);
  duk_push_lstring(ctx, text.data(), text.size());
}

// What a browser runs for a javascript: URL, or false for another URL.
bool ScriptOfUrl(const std::string& url, std::string& script) {
  // Tabs, line feeds and carriage returns are dropped anywhere in the URL before the scheme is
  // checked; the comparison is case-sensitive, so only a lowercase scheme matches.
  std::string u;
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') u.push_back(c);
  const std::string scheme = "javascript:";
  if (u.compare(0, scheme.size(), scheme) != 0) return false;
  u = u.substr(scheme.size());
  // When there is no '#', find returns npos and substr keeps the whole rest.
  u = u.substr(0, u.find('#'));
  script.clear();
  for (size_t i = 0; i < u.size(); ++i) {
    // A '%' is decoded only with at least two characters after it and a pair that ByteValue
    // accepts (a non-negative result). Otherwise the '%' stays literal, so "%2" at the end or
    // "%zz" pass through unchanged.
    const int octet = u[i] == '%' && i + 2 < u.size() ? hexdigits::ByteValue(u[i + 1], u[i + 2]) : -1;
    if (octet >= 0) {
      script.push_back(static_cast<char>(octet));
      i += 2;
    } else {
      script.push_back(u[i]);
    }
  }
  return true;
}

}  // namespace

// The engine's native functions; they find their page in the global stash.
struct PageNatives {
  // Called by the prelude's recorder with the function's name and an array of argument texts; each
  // is turned back into UTF-8 before it is stored.
  static duk_ret_t Record(duk_context* ctx) {
    PageScript* self = SelfOf(ctx);
    Call call;
    call.function = StringAt(ctx, 0);
    const duk_size_t n = duk_get_length(ctx, 1);
    for (duk_size_t i = 0; i < n; ++i) {
      duk_get_prop_index(ctx, 1, static_cast<duk_uarridx_t>(i));
      call.args.push_back(StringAt(ctx, -1));
      duk_pop(ctx);
    }
    self->calls_.push_back(std::move(call));
    return 0;
  }
  // Each Fetch function carries its fetcher's index as its magic value, set in DefineHolder. The
  // fetched UTF-8 is pushed in the engine's form and returned as the call's one result.
  static duk_ret_t Fetch(duk_context* ctx) {
    PageScript* self = SelfOf(ctx);
    duk_push_current_function(ctx);
    const int index = duk_get_magic(ctx, -1);
    duk_pop(ctx);
    PushText(ctx, self->fetchers_.at(static_cast<size_t>(index))());
    return 1;
  }
};

// The stash entry goes in before the prelude runs, so that natives called from then on find this
// page. The prelude's function is then called with the global object and Record (declared with two
// arguments), and its result is popped. Any failure throws with the engine's error text.
PageScript::PageScript() : ctx_(duk_create_heap_default()) {
  if (!ctx_) throw std::runtime_error("no script engine");
  duk_push_global_stash(ctx_);
  duk_push_pointer(ctx_, this);
  duk_put_prop_string(ctx_, -2, kSelfKey);
  duk_pop(ctx_);
  if (duk_peval_string(ctx_, kPrelude) != 0) throw std::runtime_error(StringAt(ctx_, -1));
  duk_push_global_object(ctx_);
  duk_push_c_function(ctx_, &PageNatives::Record, 2);
  if (duk_pcall(ctx_, 2) != 0) throw std::runtime_error(StringAt(ctx_, -1));
  duk_pop(ctx_);
}

PageScript::~PageScript() { duk_destroy_heap(ctx_); }

// Stack before the call: __define, then the name; the call's result is popped afterwards.
void PageScript::Define(const std::string& name) {
  duk_get_global_string(ctx_, "__define");
  PushText(ctx_, name);
  if (duk_pcall(ctx_, 1) != 0) throw std::runtime_error(StringAt(ctx_, -1));
  duk_pop(ctx_);
}

// The fetcher is stored first, so its index, size - 1, is known before it is attached to the new
// function as magic.
void PageScript::DefineHolder(const std::string& path, std::function<std::string()> fetch) {
  fetchers_.push_back(std::move(fetch));
  duk_get_global_string(ctx_, "__holder");
  PushText(ctx_, path);
  duk_push_c_function(ctx_, &PageNatives::Fetch, 0);
  duk_set_magic(ctx_, -1, static_cast<int>(fetchers_.size() - 1));
  if (duk_pcall(ctx_, 2) != 0) throw std::runtime_error(StringAt(ctx_, -1));
  duk_pop(ctx_);
}

// Whether the script succeeds or fails, its result or error value is popped, so the stack is
// balanced for the next Open.
bool PageScript::Open(const std::string& url, std::string* error) {
  std::string script;
  if (!ScriptOfUrl(url, script)) {
    if (error) *error = "not a javascript: URL";
    return false;
  }
  const bool ok = duk_peval_lstring(ctx_, script.data(), script.size()) == 0;
  if (!ok && error) *error = StringAt(ctx_, -1);
  duk_pop(ctx_);
  return ok;
}

// Swapping leaves calls_ empty for the next round of recording.
std::vector<Call> PageScript::TakeCalls() {
  std::vector<Call> out;
  out.swap(calls_);
  return out;
}

void PageScript::CollectGarbage() {
  duk_gc(ctx_, 0);
  duk_gc(ctx_, 0);
}

// Decides by running the declaration and then reading the global back. Example: "x = 0, y" makes
// "var x = 0, y = 7;", which runs but leaves x at 0, so the name is refused.
bool IsEngineIdentifier(const std::string& name) {
  // A fresh engine now and then keeps the global object small.
  static duk_context* ctx = nullptr;
  static int uses = 0;
  // uses counts the calls since the heap was made, so the 4096th call after that replaces the
  // heap.
  if (!ctx || ++uses == 4096) {
    if (ctx) duk_destroy_heap(ctx);
    ctx = duk_create_heap_default();
    uses = 0;
  }
  const std::string source = "var " + name + " = 7;";
  const bool ran = duk_peval_lstring(ctx, source.data(), source.size()) == 0;
  duk_pop(ctx);
  if (!ran) return false;
  duk_push_global_object(ctx);
  PushText(ctx, name);
  duk_get_prop(ctx, -2);
  const bool bound = duk_is_number(ctx, -1) && duk_get_number(ctx, -1) == 7;
  duk_pop_2(ctx);
  return bound;
}

}  // namespace page_script
