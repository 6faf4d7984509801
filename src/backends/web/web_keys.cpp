// The page's key names to keys: the named keys' table, and characters through code page 437.
#include "backends/web/web_keys.h"

#include "backends/common/key_names.h"
#include "console/cp437.h"

namespace pelmorvian {
namespace {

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
  for (const NamedKey& n : kNamedKeys) {
    if (p.key != n.browser[0] && (n.browser[1].empty() || p.key != n.browser[1])) continue;
    if (p.ctrl) return {};
    if (p.repeat && !repeatsWhenHeld(n.key)) return {std::nullopt, true};
    return {n.key, true};
  }
  // Ctrl or Alt alone make a shortcut; both together are AltGr, which types.
  if (p.ctrl != p.alt) return {};
  if (const std::optional<Key> k = typedCharacter(p.key)) return {k, true};
  return {};
}

}  // namespace pelmorvian
