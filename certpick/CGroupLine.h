// The caption line: a static text followed by a horizontal etched line, in
// the look of a group box's caption. Without a screen it paints into a
// description of what it draws: where the text goes and the lines.
#pragma once

#include <string>
#include <vector>

#include "Snapshot.h"

namespace certpick {

struct Colour {
  int r = 0, g = 0, b = 0;
  bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The line's colour under a theme, and the system's button highlight and
// shadow colours of the classic look.
constexpr Colour kThemedLine{208, 208, 191};
constexpr Colour kButtonHighlight{255, 255, 255};
constexpr Colour kButtonShadow{160, 160, 160};

struct LineSegment {
  int left = 0, right = 0, y = 0;   // pixels of the control's client area, right excluded
  Colour colour;
};

struct GroupLinePaint {
  dialog::Rect text;                // where the text is drawn
  std::vector<LineSegment> lines;   // one per pixel row
  bool themed_text = false;         // drawn with the group box's theme
  bool disabled_text = false;       // drawn in the disabled state
};

enum class TextAlign { kLeft, kCenter, kRight };

// What the caption line draws in a client area of `width` x `height` for a
// text of `text_width` x `text_height` pixels.
GroupLinePaint LayOutGroupLine(int width, int height, int text_width, int text_height, TextAlign align,
                               bool centre_vertically, bool themed, bool enabled, bool themed_when_disabled);

class CGroupLine {
 public:
  // 0 follows the system, 1 never themed, 2 always themed.
  int theme_mode = 0;
  // Whether a disabled control draws its text with the theme too.
  bool themed_when_disabled = false;
  TextAlign align = TextAlign::kLeft;
  bool centre_vertically = false;

  // The system's answer to the theme test, asked once per control: themes
  // on Windows 5.1 or later when the user's visual style is on
  // (HKEY_CURRENT_USER "Software\Microsoft\Windows\CurrentVersion\ThemeManager"
  // "ThemeActive" is "1"; missing counts as on).
  bool IsThemed();

  // The paint of a control of that size with that text. Texts are measured
  // in a fixed font: 6 pixels a byte, 13 pixels high.
  GroupLinePaint Paint(int width, int height, const std::string& text, bool enabled);

 private:
  int theme_cache_ = 0;   // 0 not asked, 1 no themes, 2 themes
};

}  // namespace certpick
