// Key script parser.
#include "backends/common/key_script.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"

namespace pelmorvian {
namespace {

// Turns key script text into ScriptKeys and back. parseKeyScript makes one pass over the UTF-8: a
// braced name goes first to afterCount and then to namedKey, and other characters are mapped to
// code page 437. A count is held until the next key takes it, and the first fault discards the
// keys and leaves only an error. formatKeyScript draws on the same name table, so both directions
// agree on spelling.
constexpr std::uint64_t kMaxAfter = 1'000'000'000'000ULL;

// Every key the window can deliver has a name or is a character; F1 to F10 are made below.
constexpr std::array<std::pair<std::string_view, Key>, 13> kNames = {{
    {"Enter", Key::character(kEnterChar)},
    {"Esc", Key::character(kEscChar)},
    {"Backspace", Key::character(kBackspaceChar)},
    {"Left", Key::extended(ScanCode::kLeft)},
    {"Right", Key::extended(ScanCode::kRight)},
    {"Up", Key::extended(ScanCode::kUp)},
    {"Down", Key::extended(ScanCode::kDown)},
    {"Home", Key::extended(ScanCode::kHome)},
    {"End", Key::extended(ScanCode::kEnd)},
    {"PageUp", Key::extended(ScanCode::kPageUp)},
    {"PageDown", Key::extended(ScanCode::kPageDown)},
    {"Insert", Key::extended(ScanCode::kInsert)},
    {"Delete", Key::extended(ScanCode::kDelete)},
}};

// Names match exactly, case included. Function keys are worked out from their digits: "F10" gives
// 10, while "F0", "F01" and "F11" give nothing, so each key has one spelling.
std::optional<Key> namedKey(std::string_view name) {
  for (const auto& [n, k] : kNames) {
    if (name == n) return k;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const std::string_view digits = name.substr(1);
    if (digits.size() <= 2 && digits[0] != '0') {
      int n = 0;
      for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
      }
      if (n >= 1 && n <= 10) return Key::extended(functionKey(n));
    }
  }
  return std::nullopt;
}

// N of "after N", or 0 when the name is not one.
std::uint64_t afterCount(std::string_view name) {
  constexpr std::string_view kPrefix = "after ";
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  const std::string_view digits = name.substr(kPrefix.size());
  // Thirteen digits are enough for kMaxAfter and cannot overflow 64 bits; the exact limit is
  // checked at the end.
  if (digits.empty() || digits.size() > 13) return 0;
  std::uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n <= kMaxAfter ? n : 0;
}

// Joins pieces of a message (GCC 12 misreports "literal" + std::string chains).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out.append(p);
  return out;
}

std::string at(std::size_t position) { return cat({" at character ", std::to_string(position)}); }

}  // namespace

std::string keyScriptLimitMessage(std::string_view name) {
  return cat(
      {"the key scripts may hold 1 MiB (", std::to_string(kKeyScriptLimit), " bytes) in all; ", name, " goes past it"});
}

KeyScript parseKeyScript(std::string_view s) {
  KeyScript out;
  std::size_t pos = 0;
  std::size_t charIndex = 0;  // characters read so far
  std::uint64_t pendingAfter = 0;
  // Clearing the keys keeps a faulty script from being run in part.
  auto fail = [&](std::string message) {
    out.keys.clear();
    out.error = std::move(message);
    return out;
  };
  auto push = [&](Key k) {
    out.keys.push_back({k, pendingAfter});
    // A count belongs to one key only: "{after 5}{Left}x" gives Left with 5, then x with 0.
    pendingAfter = 0;
  };
  while (pos < s.size()) {
    const std::size_t start = ++charIndex;
    char32_t cp = 0;
    if (!cp437::decodeUtf8(s, pos, cp)) return fail(cat({"malformed UTF-8", at(start)}));
    // Line ends only lay out the script, though they still count as characters in error positions;
    // Enter has to be written {Enter}.
    if (cp == U'\n' || cp == U'\r') continue;
    if (cp == U'{') {
      if (pos < s.size() && s[pos] == '{') {
        ++pos;
        ++charIndex;
        push(Key::character('{'));
        continue;
      }
      const std::size_t close = s.find('}', pos);
      if (close == std::string_view::npos) return fail(cat({"unclosed {", at(start)}));
      const std::string_view name = s.substr(pos, close - pos);
      // Counts the name and its closing brace by skipping UTF-8 continuation bytes (10xxxxxx), so
      // positions are in characters, not bytes. In "{F1}x" the brace is character 1, this adds 3,
      // and x is character 5.
      for (std::size_t i = pos; i <= close; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++charIndex;
      }
      pos = close + 1;
      if (const std::uint64_t n = afterCount(name); n > 0) {
        if (pendingAfter > 0) return fail(cat({"{", name, "} follows another {after}", at(start)}));
        pendingAfter = n;
        continue;
      }
      const std::optional<Key> k = namedKey(name);
      if (!k) {
        // afterCount gives 0 both for a bad count and for a name of another kind. All digits after
        // "after " means a count out of range, such as {after 0}; otherwise the key is unknown.
        const std::string_view count = name.substr(0, 6) == "after " ? name.substr(6) : std::string_view();
        if (!count.empty() && count.find_first_not_of("0123456789") == std::string_view::npos) {
          return fail(cat({"{", name, "} is out of range (N from 1 to ", std::to_string(kMaxAfter), ")", at(start)}));
        }
        return fail(cat({"unknown key {", name, "}", at(start)}));
      }
      push(*k);
      continue;
    }
    const int code = cp437::fromUnicode(cp);
    if (code < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      std::string shown;
      // Control characters are reported by number alone, so that they don't disturb the message's
      // line.
      if (cp >= 0x20) cp437::appendUtf8(shown, cp);
      if (!shown.empty()) shown = cat({"'", shown, "' "});
      return fail(cat({"character ", shown, "(", hex, ") is not in code page 437", at(start)}));
    }
    push(Key::character(static_cast<char>(code)));
  }
  if (pendingAfter > 0) push(Key{});  // the run ends at that poll
  return out;
}

std::string formatKeyScript(const std::vector<ScriptKey>& keys) {
  std::string out;
  for (const ScriptKey& k : keys) {
    if (k.after > 0) out += cat({"{after ", std::to_string(k.after), "}"});
    if (k.ends()) {
      // An end with no count writes nothing, as the script has no notation for it.
      if (k.after > 0) out += '\n';
      continue;
    }
    if (k.key.isExtended()) {
      const int code = static_cast<int>(k.key.scanCode());
      // Relies on the scan codes of F1 to F10 being consecutive: F3 is kF1 + 2 and is written
      // {F3}.
      if (code >= static_cast<int>(ScanCode::kF1) && code <= static_cast<int>(ScanCode::kF10)) {
        out += cat({"{F", std::to_string(code - static_cast<int>(ScanCode::kF1) + 1), "}"});
        continue;
      }
    }
    // Names are tried before plain characters, since a key such as Enter or Esc has a character
    // code too and must come out in braces.
    const auto named = std::find_if(kNames.begin(), kNames.end(), [&](const auto& n) { return n.second == k.key; });
    if (named != kNames.end()) {
      out += cat({"{", named->first, "}"});
      if (k.key.isChar(kEnterChar)) out += '\n';  // one answer a line; line ends are not keys
    } else if (k.key.isChar('{')) {
      out += "{{";
    } else if (k.key.isChar() && k.key.code != 0) {
      cp437::appendUtf8(out, cp437::kToUnicode[k.key.code]);
    }
  }
  return out;
}

}  // namespace pelmorvian
