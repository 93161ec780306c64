/*
 * Turns a Snapshot into readable text. Describe writes the caption and template id, the page tabs,
 * each visible control with its state, the rows of lists and combo boxes, an open menu, events
 * shown in passing and any refusal, in that order. KindName and Quote format pieces of each line,
 * and Snapshot::Find looks up a control by id.
 */
#include "Snapshot.h"

namespace dialog {
namespace {

// Wraps text in double quotes, writing a newline as \n and putting a backslash before each quote
// or backslash, so a text spans one line: a"b becomes "a\"b".
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

}  // namespace

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kText: return "text";
    case ControlKind::kGroup: return "group";
    case ControlKind::kImage: return "image";
    case ControlKind::kButton: return "button";
    case ControlKind::kRadio: return "radio";
    case ControlKind::kCheck: return "check";
    case ControlKind::kEdit: return "edit";
    case ControlKind::kPassword: return "password";
    case ControlKind::kList: return "list";
    case ControlKind::kCombo: return "combo";
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

// Linear scan: the first control with this id, or null when there is none.
const ControlState* Snapshot::Find(int id) const {
  for (const ControlState& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

std::string Describe(const Snapshot& s) {
  std::string out = "[" + s.caption + "] dialog " + std::to_string(s.template_id);
  if (s.owner_template >= 0) out += " over dialog " + std::to_string(s.owner_template);
  out += "\n";
  if (!s.pages.empty()) {
    out += "  pages:";
    for (size_t i = 0; i < s.pages.size(); ++i)
      out += (static_cast<int>(i) == s.page ? " >" : " ") + std::to_string(i) + " " + Quote(s.pages[i]);
    out += "\n";
  }
  for (const ControlState& c : s.controls) {
    // Hidden controls are left out entirely.
    if (!c.visible) continue;
    out += "  ";
    out += c.id == kIdStatic ? "-" : std::to_string(c.id);
    out += std::string(" ") + KindName(c.kind);
    if (c.kind == ControlKind::kRadio || c.kind == ControlKind::kCheck) out += c.checked ? " (x)" : " ( )";
    // Edit and password boxes always print their text, so an empty box shows as "".
    if (!c.text.empty() || c.kind == ControlKind::kEdit || c.kind == ControlKind::kPassword) out += " " + Quote(c.text);
    if (c.is_default) out += " [default]";
    if (!c.enabled) out += " [disabled]";
    if (c.id == s.focus) out += " [focus]";
    out += "\n";
    if (c.kind == ControlKind::kList) {
      out += "     ";
      for (size_t i = 0; i < c.columns.size(); ++i) {
        out += (i ? " | " : "") + c.columns[i].heading;
        // A ^ or v after a heading marks the sorted column as ascending or descending.
        if (static_cast<int>(i) == c.sort_column) out += c.sort_ascending ? " ^" : " v";
      }
      out += "\n";
    }
    if (c.kind == ControlKind::kList || c.kind == ControlKind::kCombo) {
      for (size_t r = 0; r < c.rows.size(); ++r) {
        // The selected row is marked with ">". Each row is printed with its index; list rows also
        // show their image number in brackets.
        out += static_cast<int>(r) == c.selected ? "   > " : "     ";
        out += std::to_string(r);
        if (c.kind == ControlKind::kList) out += " [" + std::to_string(c.rows[r].image) + "]";
        for (size_t i = 0; i < c.rows[r].cells.size(); ++i) out += (i ? " | " : " ") + c.rows[r].cells[i];
        out += "\n";
      }
    }
  }
  if (s.menu_open) {
    out += "  menu:\n";
    for (const MenuItemState& m : s.menu) {
      // Separators (id 0, empty text) are skipped.
      if (m.id == 0 && m.text.empty()) continue;
      out += "    " + std::to_string(m.id) + " " + Quote(m.text);
      if (m.checked) out += " (x)";
      if (!m.enabled) out += " [disabled]";
      out += "\n";
    }
  }
  for (const Event& e : s.events) {
    switch (e.kind) {
      case Event::Kind::kBalloonShown:
        out += "  balloon at " + std::to_string(e.x) + "," + std::to_string(e.y) + ": " + Quote(e.title) + " " +
               Quote(e.text) + "\n";
        break;
      case Event::Kind::kBalloonClosed:
        out += "  balloon closed\n";
        break;
      case Event::Kind::kBanner:
        out += "  banner " + Quote(e.text) + "\n";
        break;
    }
  }
  if (!s.refused.empty()) out += "  refused: " + s.refused + "\n";
  return out;
}

}  // namespace dialog
