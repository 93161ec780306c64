/*
 * Answers GetVersionExA and GetUserDefaultLangID from registry values, with Windows 7 and Korean
 * as the answers when a value is missing. For the version, text that is present but malformed
 * makes the call fail instead of falling back.
 */
#include "SysInfo.h"

#include <cstring>
#include <optional>
#include <string>

#include "HexDigits.h"
#include "Registry.h"

namespace {

constexpr char kVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";

std::optional<uint32_t> Number(const std::string& text) {
  // At most nine digits, so the value stays below 10^9 and v cannot overflow uint32_t.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v;
}

}  // namespace

int GetVersionExA(OSVERSIONINFOA* info) {
  static_assert(sizeof(OSVERSIONINFOA) == 148, "the record Windows defines");
  // The caller must set dwOSVersionInfoSize to 148 before the call.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return 0;
  using winpath::Hive;
  uint32_t major = 6, minor = 1, build = 7601;
  if (const auto text = winpath::registry::GetString(Hive::kLocalMachine, kVersionKey, "CurrentVersion")) {
    const size_t dot = text->find('.');
    // "10", with no dot, fails; "6.1" gives major 6, minor 1.
    if (dot == std::string::npos) return 0;
    const auto ma = Number(text->substr(0, dot));
    const auto mi = Number(text->substr(dot + 1));
    if (!ma || !mi) return 0;
    major = *ma;
    minor = *mi;
    // Build resets to 0, so a version with no build number reports build 0, not 7601.
    build = 0;
  }
  if (const auto text = winpath::registry::GetString(Hive::kLocalMachine, kVersionKey, "CurrentBuildNumber")) {
    const auto b = Number(*text);
    if (!b) return 0;
    build = *b;
  }
  info->dwMajorVersion = major;
  info->dwMinorVersion = minor;
  info->dwBuildNumber = build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // The service-pack text is always left empty.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return 1;
}

uint16_t GetUserDefaultLangID() {
  constexpr uint16_t kKorean = 0x0412;
  const auto text =
      winpath::registry::GetString(winpath::Hive::kCurrentUser, "Control Panel\\International", "Locale");
  // Up to eight hex digits; "00000409" gives 0x0409. A zero low word also falls back to Korean.
  if (!text || text->empty() || text->size() > 8) return kKorean;
  uint64_t v = 0;
  if (!hexdigits::Number(*text, &v)) return kKorean;
  const uint16_t language = static_cast<uint16_t>(v & 0xFFFF);
  return language ? language : kKorean;
}
