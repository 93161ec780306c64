/*
 * Computes where a caption line's text and lines go, without drawing. LayOutGroupLine places the
 * text by alignment and adds line segments on the free side or sides, leaving a gap of half the
 * text height. CGroupLine::Paint measures the text in a fixed font, asks the cached theme test and
 * passes both to the layout.
 */
#include "CGroupLine.h"

#include <algorithm>

#include "Registry.h"
#include "SysInfo.h"

namespace certpick {
namespace {

// The fixed-font measure Paint uses for every text.
constexpr int kCharWidth = 6;
constexpr int kTextHeight = 13;

void AddLine(GroupLinePaint* paint, int left, int right, int y, bool themed) {
  // No segment when the text leaves no room, such as a 200-pixel text in a 150-pixel control.
  if (right <= left) return;
  if (themed) {
    paint->lines.push_back({left, right, y, kThemedLine});
    return;
  }
  // The etched look: the shadow one pixel above the highlight.
  paint->lines.push_back({left, right, y - 1, kButtonShadow});
  paint->lines.push_back({left, right, y, kButtonHighlight});
}

}  // namespace

GroupLinePaint LayOutGroupLine(int width, int height, int text_width, int text_height, TextAlign align,
                               bool centre_vertically, bool themed, bool enabled, bool themed_when_disabled) {
  GroupLinePaint paint;
  // A text height of 13 gives a gap of 6 and, when not centred, the line at y 6.
  const int gap = text_height / 2;
  const int y = centre_vertically ? height / 2 : text_height / 2;
  const int text_top = centre_vertically ? (height - text_height) / 2 : 0;
  int text_left = 0;
  switch (align) {
    case TextAlign::kLeft:
      text_left = 0;
      AddLine(&paint, text_width + gap, width, y, themed);
      break;
    case TextAlign::kRight:
      text_left = width - text_width;
      // Width 100, text 60: the text starts at 40 and the line spans 0 to 34.
      AddLine(&paint, 0, text_left - gap, y, themed);
      break;
    case TextAlign::kCenter:
      text_left = (width - text_width) / 2;
      AddLine(&paint, 0, text_left - gap, y, themed);
      AddLine(&paint, text_left + text_width + gap, width, y, themed);
      break;
  }
  paint.text = {text_left, text_top, text_left + text_width, text_top + text_height};
  paint.themed_text = themed && (enabled || themed_when_disabled);
  paint.disabled_text = !enabled;
  return paint;
}

bool CGroupLine::IsThemed() {
  if (theme_mode == 1) return false;
  if (theme_mode == 2) return true;
  // Asked once; a later theme change is not seen by this control.
  if (theme_cache_ == 0) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    const bool recent = GetVersionExA(&version) &&
                        (version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1));
    const auto active = winpath::registry::GetString(
        winpath::Hive::kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "ThemeActive");
    // A missing value counts as themes on; any value but "1" as off.
    theme_cache_ = recent && (!active || *active == "1") ? 2 : 1;
  }
  return theme_cache_ == 2;
}

GroupLinePaint CGroupLine::Paint(int width, int height, const std::string& text, bool enabled) {
  // Capped at 10000 bytes, so the width stays at most 60000 and within int.
  const int text_width = static_cast<int>(std::min<size_t>(text.size(), 10000)) * kCharWidth;
  return LayOutGroupLine(width, height, text_width, kTextHeight, align, centre_vertically, IsThemed(), enabled,
                         themed_when_disabled);
}

}  // namespace certpick
