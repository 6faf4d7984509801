// The page's key names to keys: one table of names, and characters through code page 437.
#include "backends/web/web_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"

namespace pelmorvian {
namespace {

// Names of the extended keys; "Left" and friends are older browsers' names.
constexpr std::array<std::pair<std::string_view, ScanCode>, 25> kExtended = {{
    {"F1", ScanCode::kF1},          {"F2", ScanCode::kF2},
    {"F3", ScanCode::kF3},          {"F4", ScanCode::kF4},
    {"F5", ScanCode::kF5},          {"F6", ScanCode::kF6},
    {"F7", ScanCode::kF7},          {"F8", ScanCode::kF8},
    {"F9", ScanCode::kF9},          {"F10", ScanCode::kF10},
    {"ArrowLeft", ScanCode::kLeft}, {"ArrowRight", ScanCode::kRight},
    {"ArrowUp", ScanCode::kUp},     {"ArrowDown", ScanCode::kDown},
    {"Left", ScanCode::kLeft},      {"Right", ScanCode::kRight},
    {"Up", ScanCode::kUp},          {"Down", ScanCode::kDown},
    {"Home", ScanCode::kHome},      {"End", ScanCode::kEnd},
    {"PageUp", ScanCode::kPageUp},  {"PageDown", ScanCode::kPageDown},
    {"Insert", ScanCode::kInsert},  {"Delete", ScanCode::kDelete},
    {"Del", ScanCode::kDelete},
}};

// The code page 437 character of a key value that is one code point, or nothing.
std::optional<Key> typedCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t pos = 0;
  char32_t cp = 0;
  if (!cp437::decodeUtf8(key, pos, cp) || pos != key.size()) return std::nullopt;
  const int code = cp437::fromUnicode(cp);
  if (code <= 0) return std::nullopt;
  return Key::character(static_cast<char>(code));
}

}  // namespace

KeyDecision decideKey(const DomKeyDown& p) {
  if (p.meta) return {};
  if (p.key == "Enter" || p.key == "Escape" || p.key == "Esc") {
    if (p.ctrl) return {};
    const Key k = Key::character(p.key == "Enter" ? kEnterChar : kEscChar);
    if (p.repeat && !repeatsWhenHeld(k)) return {std::nullopt, true};
    return {k, true};
  }
  if (p.key == "Backspace") {
    if (p.ctrl) return {};
    return {Key::character(kBackspaceChar), true};
  }
  for (const auto& [name, code] : kExtended) {
    if (p.key != name) continue;
    if (p.ctrl) return {};
    if (p.repeat && !repeatsWhenHeld(Key::extended(code))) return {std::nullopt, true};
    return {Key::extended(code), true};
  }
  // Ctrl or Alt alone make a shortcut; both together are AltGr, which types.
  if (p.ctrl != p.alt) return {};
  if (const std::optional<Key> k = typedCharacter(p.key)) return {k, true};
  return {};
}

}  // namespace pelmorvian
