/*
 * Turns answer-script text into ScriptLine entries, and a single typed line into an Action.
 * LineCursor walks one line from left to right and checks what remains before each step. KeyCode,
 * NeedBlank and ParseVerb use it to read a verb and its arguments. ParseAnswerScript splits the
 * text at '\n', reads each line's dialog field (a number or "*") and passes the rest to ParseVerb;
 * ParseAction passes a whole line to ParseVerb. Quoted texts go from UTF-8 to code page 949, and
 * the buffers they pass through are wiped. The first error stops the parse, and the caller's
 * output is written only on success.
 */
#include "AnswerScript.h"

#include <cstdint>

#include "Cp949.h"
#include "SecureWipe.h"

namespace dialog {
namespace {

// Pairs a key name usable in a script with its virtual-key code.
struct KeyName {
  const char* name;
  int code;
};

// KeyCode compares against these names exactly, so case matters: "Esc" is an unknown key. f1 to
// f24 are worked out in KeyCode and are not listed here.
const KeyName kKeyNames[] = {
    {"esc", vk::kEscape}, {"enter", vk::kReturn}, {"tab", vk::kTab},     {"space", vk::kSpace},
    {"back", vk::kBack},  {"shift", vk::kShift},  {"ctrl", vk::kControl}, {"alt", vk::kMenu},
    {"left", vk::kLeft},  {"right", vk::kRight},  {"up", vk::kUp},       {"down", vk::kDown},
};

// A cursor over one line: every step checks what remains first.
class LineCursor {
 public:
  // The cursor keeps only a view, so the line's storage must outlive it.
  explicit LineCursor(std::string_view line) : line_(line) {}

  bool AtEnd() const { return pos_ >= line_.size(); }
  // Returning '\0' at the end means checks for '"', '*', '#' or a digit simply fail there, with no
  // separate AtEnd test.
  char Peek() const { return AtEnd() ? '\0' : line_[pos_]; }

  // Skips blanks; true when at least one was there.
  bool SkipBlanks() {
    const size_t start = pos_;
    while (!AtEnd() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    return pos_ > start;
  }

  // The rest is blanks and perhaps a comment.
  bool OnlyCommentLeft() {
    SkipBlanks();
    // An empty rest counts as well, so a blank line and a comment-only line both pass.
    return AtEnd() || Peek() == '#';
  }

  // A run of letters, digits and '*'.
  std::string_view Word() {
    const size_t start = pos_;
    while (!AtEnd()) {
      const char c = line_[pos_];
      // Quotes, '-' and punctuation stop the word, so Word can return an empty view without
      // moving.
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*')) break;
      ++pos_;
    }
    return line_.substr(start, pos_ - start);
  }

  bool Number(int* out, std::string* error) {
    const size_t start = pos_;
    // The digits add up in 64 bits and are checked after each one, so "2147483648" fails on its
    // last digit before anything overflows. There is no sign, so "-1" fails as "a number was
    // expected"; leading zeros are allowed ("007" is 7).
    int64_t value = 0;
    while (!AtEnd() && line_[pos_] >= '0' && line_[pos_] <= '9') {
      value = value * 10 + (line_[pos_] - '0');
      if (value > INT32_MAX) {
        *error = "number out of range";
        return false;
      }
      ++pos_;
    }
    if (pos_ == start) {
      *error = "a number was expected";
      return false;
    }
    // "12ab" is not a number followed by a word.
    if (!AtEnd() && line_[pos_] != ' ' && line_[pos_] != '\t' && line_[pos_] != '#') {
      *error = "a number was expected";
      return false;
    }
    *out = static_cast<int>(value);
    return true;
  }

  // A quoted text, UTF-8, converted to code page 949.
  bool Quoted(std::string* out, std::string* error) {
    if (Peek() != '"') {
      *error = "a quoted text was expected";
      return false;
    }
    ++pos_;
    std::string utf8;
    bool closed = false;
    while (!AtEnd()) {
      // The closing quote ends the text; whatever follows it is left for the caller to check.
      char c = line_[pos_++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\') {
        // A backslash at the very end leaves `closed` false, so it is reported as an unclosed
        // text.
        if (AtEnd()) break;
        const char e = line_[pos_++];
        if (e == 'n') c = '\n';
        else if (e == 't') c = '\t';
        else if (e == '"' || e == '\\') c = e;
        else {
          // Each failure wipes the partly decoded text before returning, since it may be part of a
          // password.
          SecureWipe(utf8.data(), utf8.size());
          *error = "unknown escape in a quoted text";
          return false;
        }
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        SecureWipe(utf8.data(), utf8.size());
        *error = "a control character in a quoted text";
        return false;
      }
      utf8 += c;
    }
    if (!closed) {
      SecureWipe(utf8.data(), utf8.size());
      *error = "a quoted text is not closed";
      return false;
    }
    // The text may be a password: neither copy stays behind.
    std::string converted = cp949::FromUtf8(utf8);
    SecureWipe(utf8.data(), utf8.size());
    // The order matters: the old contents of `out` are wiped, the swap puts the converted text
    // into `out`, and `converted` then holds `out`'s old, already wiped buffer, which is wiped
    // again.
    SecureWipe(out->data(), out->size());
    out->swap(converted);
    SecureWipe(converted.data(), converted.size());
    return true;
  }

  // A number, or a quoted text when `text_allowed`.
  bool NumberOrText(int* number, std::string* text, bool text_allowed, std::string* error) {
    // Only an opening quote chooses text; any other start is read as a number, so `press abc`
    // fails with "a number was expected".
    if (text_allowed && Peek() == '"') return Quoted(text, error);
    return Number(number, error);
  }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

// A leading digit means a raw key code. Otherwise the word must be a listed name or 'f' with one
// or two digits. "f12" gives n = 12, which is kF1 + 11. Any non-digit sets n to 100, so "fx"
// fails, and so do "f0" and "f25" by range.
bool KeyCode(LineCursor& c, int* code, std::string* error) {
  if (c.Peek() >= '0' && c.Peek() <= '9') return c.Number(code, error);
  const std::string_view word = c.Word();
  for (const KeyName& k : kKeyNames)
    if (word == k.name) {
      *code = k.code;
      return true;
    }
  // f1 ... f24
  if (word.size() >= 2 && word.size() <= 3 && word[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') n = 100;
      else n = n * 10 + (word[i] - '0');
    }
    if (n >= 1 && n <= 24) {
      *code = vk::kF1 + n - 1;
      return true;
    }
  }
  *error = "unknown key";
  return false;
}

// At least one blank and then a real token are needed, so "press" and "press # note" both report a
// missing argument.
bool NeedBlank(LineCursor& c, std::string* error) {
  if (c.SkipBlanks() && !c.AtEnd() && c.Peek() != '#') return true;
  *error = "an argument is missing";
  return false;
}

// The verb and its arguments, from the cursor's place on.
bool ParseVerb(LineCursor& c, Action* out, std::string* error) {
  // The verb is copied because the error message quotes it.
  const std::string verb(c.Word());
  Action a;
  std::string text;
  if (verb == "press") {
    a.kind = ActionKind::kPress;
    if (!NeedBlank(c, error) || !c.NumberOrText(&a.control, &a.label, true, error)) return false;
  } else if (verb == "select" || verb == "activate") {
    a.kind = verb == "select" ? ActionKind::kSelect : ActionKind::kActivate;
    if (!NeedBlank(c, error) || !c.Number(&a.control, error)) return false;
    if (!NeedBlank(c, error) || !c.NumberOrText(&a.index, &a.label, true, error)) return false;
  } else if (verb == "type") {
    a.kind = ActionKind::kType;
    if (!NeedBlank(c, error) || !c.Number(&a.control, error)) return false;
    if (!NeedBlank(c, error) || !c.Quoted(&text, error)) return false;
    // The text goes into the action's secret holder; the plain copy is wiped right away.
    a.text.Assign(text);
    SecureWipe(text.data(), text.size());
  } else if (verb == "menu") {
    a.kind = ActionKind::kMenu;
    if (!NeedBlank(c, error) || !c.NumberOrText(&a.index, &a.label, true, error)) return false;
  } else if (verb == "page") {
    a.kind = ActionKind::kPage;
    if (!NeedBlank(c, error) || !c.NumberOrText(&a.index, &a.label, true, error)) return false;
  } else if (verb == "key") {
    a.kind = ActionKind::kKey;
    if (!NeedBlank(c, error) || !KeyCode(c, &a.index, error)) return false;
  } else if (verb == "context") {
    a.kind = ActionKind::kContext;
    if (!NeedBlank(c, error) || !c.Number(&a.control, error)) return false;
  } else if (verb == "header") {
    a.kind = ActionKind::kHeader;
    if (!NeedBlank(c, error) || !c.Number(&a.control, error)) return false;
    if (!NeedBlank(c, error) || !c.Number(&a.index, error)) return false;
  } else if (verb == "cancel") {
    // cancel takes no arguments; anything after it is caught by the trailing-text check below.
    a = Action::Cancel();
  } else {
    *error = verb.empty() ? "a verb was expected" : "unknown verb \"" + verb + "\"";
    return false;
  }
  // Extra tokens are refused, so "press 1 2" is an error rather than a press of 1.
  if (!c.OnlyCommentLeft()) {
    *error = "unexpected text after the action";
    return false;
  }
  *out = std::move(a);
  return true;
}

}  // namespace

// Leading blanks are skipped. Text that is blank or a comment fails with "a verb was expected".
// `error` may be null and is written only on failure.
bool ParseAction(std::string_view text, Action* out, std::string* error) {
  std::string why;
  LineCursor c(text);
  c.SkipBlanks();
  if (!ParseVerb(c, out, &why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

// The loop runs while start <= size, together with the break at the end, so a last line without
// '\n' is still read. An empty text gives one empty line, no actions and true.
bool ParseAnswerScript(std::string_view text, std::vector<ScriptLine>* out, std::string* error) {
  std::vector<ScriptLine> lines;
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A trailing '\r' is dropped, so CRLF scripts parse the same as LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string why;
    LineCursor c(line);
    // A line holding a NUL byte is refused before any field is read.
    if (line.find('\0') != std::string_view::npos) {
      why = "a NUL byte";
    } else if (!c.OnlyCommentLeft()) {
      ScriptLine entry;
      entry.line = number;
      // "*" keeps template_id at -1. Word also takes '*', so "*press" or "**" come back as one
      // word and are refused.
      if (c.Peek() == '*') {
        if (c.Word() != "*") why = "a dialog id or \"*\" was expected";
        else if (!c.SkipBlanks()) why = "a blank must follow the dialog";
      } else if (c.Number(&entry.template_id, &why) && !c.SkipBlanks()) {
        why = "a blank must follow the dialog";
      }
      // ParseVerb fills `why` when it fails, so one check below covers both kinds of error.
      if (why.empty() && ParseVerb(c, &entry.action, &why)) lines.push_back(std::move(entry));
    }
    if (!why.empty()) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    if (end == text.size()) break;
  }
  *out = std::move(lines);
  return true;
}

}  // namespace dialog
