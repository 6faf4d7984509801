// Key script parser.
#include "backends/common/key_script.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "backends/common/key_names.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/result.h"

namespace pelmorvian {
namespace {

// Turns key script text into ScriptKeys and back. parseKeyScript makes one pass over the UTF-8: a
// braced name goes first to afterCount and then to namedKey, and other characters are mapped to
// code page 437. A count is held until the next key takes it, and the first fault discards the
// keys and leaves only an error. formatKeyScript draws on the same name table, so both directions
// agree on spelling.
constexpr std::uint64_t kMaxAfter = 1'000'000'000'000ULL;

// Joins pieces of a message (GCC 12 misreports "literal" + std::string chains).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out.append(p);
  return out;
}

// A mark, or a word of one, as a fault quotes it: on one line, blanks run together, cut after as
// many characters as a misspelt name is compared by (a mark may run to 1 MiB over many lines).
std::string quoted(std::string_view text) {
  constexpr std::size_t kLimit = 40;
  std::string out;
  std::size_t characters = 0;
  bool blank = false;
  for (std::size_t pos = 0; pos < text.size();) {
    if (const char c = text[pos]; c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      blank = !out.empty();
      ++pos;
      continue;
    }
    if (characters + (blank ? 1 : 0) >= kLimit) return out + "\xE2\x80\xA6";  // …
    if (std::exchange(blank, false)) {
      out += ' ';
      ++characters;
    }
    std::size_t next = pos + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    out.append(text.substr(pos, next - pos));
    ++characters;
    pos = next;
  }
  return out;
}

// Where the `index`-th character (from 1) of a script stands, as a person finds it in an editor:
// its line and column. A line ends at a line feed, a carriage return, or both together.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view s, std::size_t index) {
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t pos = 0;
  for (std::size_t i = 1; i < index && pos < s.size(); ++i) {
    char32_t cp = 0;
    if (!cp437::decodeUtf8(s, pos, cp)) break;  // nothing past a malformed byte is placed
    if (cp == U'\n' || (cp == U'\r' && (pos >= s.size() || s[pos] != '\n'))) {
      ++line;
      column = 1;
    } else if (cp != U'\r') {
      ++column;
    }
  }
  return {line, column};
}

// " at line L, column C".
std::string placeOf(std::string_view s, std::size_t index) {
  const auto [line, column] = lineAndColumn(s, index);
  return cat({" at line ", std::to_string(line), ", column ", std::to_string(column)});
}

// The places of byte offsets taken in order, counted as placeOf counts them, in one pass.
class Placer {
 public:
  explicit Placer(std::string_view s) : s_(s) {}
  ScriptPlace at(std::size_t offset) {
    while (pos_ < offset && pos_ < s_.size()) {
      char32_t cp = 0;
      // One byte on, as decodeUtf8 steps: a script that holds such a byte is refused anyway.
      if (!cp437::decodeUtf8(s_, pos_, cp)) cp = 0;
      if (cp == U'\n' || (cp == U'\r' && (pos_ >= s_.size() || s_[pos_] != '\n'))) {
        ++place_.line;
        place_.column = 1;
      } else if (cp != U'\r') {
        ++place_.column;
      }
    }
    return place_;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  ScriptPlace place_;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The rest of `name` after a word and a blank, in any case, or nothing when it does not start so.
std::optional<std::string_view> after(std::string_view name, std::string_view word) {
  if (name.size() < word.size() || !sameLetters(name.substr(0, word.size()), word)) return std::nullopt;
  if (name.size() == word.size()) return std::string_view();
  if (name[word.size()] != ' ') return std::nullopt;
  return name.substr(word.size() + 1);
}

std::optional<Key> namedKey(std::string_view name) {
  for (const NamedKey& n : kNamedKeys) {
    if (sameLetters(name, n.name)) return n.key;
  }
  return std::nullopt;
}

// N of "after N", or 0 when the name is not one.
std::uint64_t afterCount(std::string_view name) {
  const std::optional<std::string_view> digits = after(name, "after");
  if (!digits || digits->empty() || digits->size() > 13) return 0;
  std::uint64_t n = 0;
  for (const char c : *digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n <= kMaxAfter ? n : 0;
}

// What a '{' starts. A kind added here is a case the parser's switch must take.
enum class MarkKind {
  kBrace,     // {{, the key '{'
  kUnclosed,  // no '}' ends it
  kComment,   // {# ...}
  kCaption,   // {caption TEXT}
  kPause,     // {pause}
  kGoal,      // {goal ...}
  kAfter,     // {after N}
  kKey,       // a named key
  kUnknown,   // a name that is none of these
};

struct Mark {
  MarkKind kind = MarkKind::kUnclosed;
  std::string_view name{};  // between the braces
  std::string_view text{};  // a caption's, a goal's
  std::uint64_t count = 0;  // N of {after N}
  Key key{};                // a named key
  std::size_t end = 0;      // just past it
};

// The mark whose '{' is just before s[pos], told apart once.
Mark readMark(std::string_view s, std::size_t pos) {
  if (pos < s.size() && s[pos] == '{') return {.kind = MarkKind::kBrace, .end = pos + 1};
  std::size_t close = s.find('}', pos);
  // A comment or a caption may name keys in braces: it ends at the brace that closes it.
  if (const std::string_view head = s.substr(pos, 8); head.starts_with('#') || after(head, "caption")) {
    std::size_t depth = 0;
    for (close = pos; close < s.size(); ++close) {
      if (s[close] == '{') ++depth;
      if (s[close] == '}' && depth-- == 0) break;
    }
    if (close == s.size()) close = std::string_view::npos;
  }
  if (close == std::string_view::npos) return {.kind = MarkKind::kUnclosed, .end = pos};
  Mark mark{.name = s.substr(pos, close - pos), .end = close + 1};
  if (mark.name.starts_with('#')) {
    mark.kind = MarkKind::kComment;
  } else if (const std::optional<std::string_view> text = after(mark.name, "caption")) {
    mark.kind = MarkKind::kCaption;
    mark.text = *text;
  } else if (sameLetters(mark.name, "pause")) {
    mark.kind = MarkKind::kPause;
  } else if (const std::optional<std::string_view> goal = after(mark.name, "goal")) {
    mark.kind = MarkKind::kGoal;
    mark.text = *goal;
  } else if ((mark.count = afterCount(mark.name)) > 0) {
    mark.kind = MarkKind::kAfter;
  } else if (const std::optional<Key> key = namedKey(mark.name)) {
    mark.kind = MarkKind::kKey;
    mark.key = *key;
  } else {
    mark.kind = MarkKind::kUnknown;
  }
  return mark;
}

// The names a script may hold beside the keys', with what follows them as a script writes them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kOtherNames = {{
    {"pause", ""},
    {"goal", " primary TYPE A P H,V"},
    {"caption", " TEXT"},
    {"after", " N"},
}};

// Edits (insertions, deletions, changes) from a to a known name b, letters in any case.
std::size_t distance(std::string_view a, std::string_view b) {
  std::array<std::size_t, 16> row{};  // the longest known name has 9 letters
  b = b.substr(0, row.size() - 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known name nearest to an unknown one, as it is written in a script.
std::string nearestName(std::string_view name) {
  // A misspelt word with text after it is most likely {caption ...}, {goal ...} or {after N}.
  const std::string_view whole = name.substr(0, 40);
  const std::string_view word = whole.substr(0, whole.find(' '));
  std::pair<std::string_view, std::string_view> best;
  std::size_t bestDistance = std::string_view::npos;
  const auto consider = [&](std::string_view known, std::string_view rest) {
    const std::size_t d = std::min(distance(whole, known), distance(word, known));
    if (d < bestDistance) {
      bestDistance = d;
      best = {known, rest};
    }
  };
  for (const NamedKey& n : kNamedKeys) consider(n.name, "");
  for (const auto& [known, rest] : kOtherNames) consider(known, rest);
  return cat({"{", best.first, best.second, "}"});
}

// The parser's faults are worded out of line, where their temporaries cost its loop nothing (in
// WebAssembly, cleaning up each would otherwise be a trip out of it).
// A place is what placeOf says.
[[gnu::noinline]] std::string faultAt(std::initializer_list<std::string_view> parts, std::string_view place) {
  return cat(parts).append(place);
}

[[gnu::noinline]] std::string controlInCaption(char32_t cp, std::string_view position) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
  return faultAt({"a caption may not hold the control character ", hex}, position);
}

[[gnu::noinline]] std::string captionTooLong(std::size_t characters, std::string_view position) {
  return faultAt({"the caption"}, position) + " has " + std::to_string(characters) +
         " characters; a caption may hold " + std::to_string(kCaptionLimit);
}

// The caption's text on one line: line ends and tabs are blanks, runs of blanks one, none at
// either end. `position` is the text's first character in the script `s`, for messages.
Result<std::string> captionText(std::string_view text, std::size_t position, std::string_view s) {
  std::string caption;
  std::size_t pos = 0;
  std::size_t characters = 0;
  bool blank = false;
  for (std::size_t index = position; pos < text.size(); ++index) {
    char32_t cp = 0;
    if (!cp437::decodeUtf8(text, pos, cp)) return Failure{faultAt({"malformed UTF-8"}, placeOf(s, index))};
    if (cp == U'\n' || cp == U'\r' || cp == U'\t' || cp == U' ') {
      blank = !caption.empty();
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return Failure{controlInCaption(cp, placeOf(s, index))};
    if (blank) {
      caption += ' ';
      ++characters;
      blank = false;
    }
    cp437::appendUtf8(caption, cp);
    ++characters;
  }
  if (characters > kCaptionLimit) return Failure{captionTooLong(characters, placeOf(s, position - 9))};
  return caption;
}

// Where the step point stands comes first: the reason is the rest of the line. `stop` is the
// mark, braces and all.
[[gnu::noinline]] std::string pauseBeside(std::string_view stop, bool pauseFirst, std::uint64_t after,
                                          std::string_view position) {
  const std::string held = cat({"{after ", std::to_string(after), "}"});
  return faultAt({"{", quoted(stop.substr(1, stop.size() - 2)), "}"}, position)
      .append(
          cat({" comes ", pauseFirst ? "before " : "after ", held, ": a replay cannot stop in the middle of a plot"}));
}

// Names a writer may try for a key that has another name here.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kOtherWords = {{
    {"Return", "Enter"},
    {"Escape", "Esc"},
    {"Back", "Backspace"},
    {"BS", "Backspace"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"PgUp", "PageUp"},
    {"PgDn", "PageDown"},
    {"PgDown", "PageDown"},
    {"Ins", "Insert"},
    {"Del", "Delete"},
    {"Esc key", "Esc"},
}};

// Keys of a keyboard that the grapher has no use for: no script can type them.
constexpr std::array<std::string_view, 18> kKeysNotUsed = {
    "Tab",   "Shift",    "Ctrl",    "Control",    "Alt",         "AltGr", "Meta", "Win", "Cmd",
    "Super", "CapsLock", "NumLock", "ScrollLock", "PrintScreen", "Menu",  "F11",  "F12", "Break",
};

[[gnu::noinline]] std::string unknownName(std::string_view name, std::string_view position) {
  const std::optional<std::string_view> count = after(name, "after");
  if (count && !count->empty() && count->find_first_not_of("0123456789") == std::string_view::npos) {
    return faultAt({"{", name, "} is out of range (N from 1 to ", std::to_string(kMaxAfter), ")"}, position);
  }
  std::string fault = faultAt({"unknown key {", name, "}"}, position);
  if (sameLetters(name, "Space") || name == " ") return fault.append("; a blank is typed as it stands: ' '");
  for (const std::string_view unused : kKeysNotUsed) {
    if (sameLetters(name, unused)) return fault.append("; the grapher has no use for that key, and no script types it");
  }
  for (const auto& [word, known] : kOtherWords) {
    if (sameLetters(name, word)) return fault.append(cat({"; here it is {", known, "}"}));
  }
  // A blank after the brace: the mark or key it would be without it.
  if (const std::size_t first = name.find_first_not_of(' '); first > 0 && first != std::string_view::npos) {
    const std::string_view meant = name.substr(first);
    if (meant.starts_with('#') || after(meant, "caption") || sameLetters(meant, "pause") || after(meant, "goal") ||
        afterCount(meant) > 0 || namedKey(meant)) {
      return fault.append(cat({"; a mark begins right after its brace: {", meant, "}"}));
    }
  }
  return fault.append("; the nearest known name is ").append(nearestName(name));
}

[[gnu::noinline]] std::string notInCodePage(char32_t cp, std::string_view position) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
  std::string shown;
  if (cp >= 0x20) cp437::appendUtf8(shown, cp);
  if (!shown.empty()) shown = cat({"'", shown, "' "});
  return faultAt({"character ", shown, "(", hex, ") is not in code page 437"}, position);
}

// A goal's words: which function, then its type, amplitude, period and shifts as the F1 dialog
// takes them; a long mark may run over lines. The reason it cannot be read, or nothing.
std::optional<std::string> readGoalFunction(std::string_view marked, bool& secondary, GoalFunction& f) {
  std::string blanked(marked);
  for (char& c : blanked) c = c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  const std::string_view text = blanked;
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (words.size() < 4) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  const std::string_view shifts = at == std::string_view::npos ? std::string_view() : text.substr(at);
  const std::string_view usage = "it reads {goal primary TYPE A P H,V} or {goal secondary TYPE A P H,V}";
  if (words.empty() || (!sameLetters(words[0], "primary") && !sameLetters(words[0], "secondary"))) {
    return std::string(usage);
  }
  secondary = sameLetters(words[0], "secondary");
  if (words.size() < 4 || shifts.find_first_not_of(' ') == std::string_view::npos) {
    return cat({"the function lacks its ",
                words.size() < 2   ? "type"
                : words.size() < 3 ? "amplitude"
                : words.size() < 4 ? "period"
                                   : "shifts",
                "; ", usage});
  }
  static constexpr std::array<std::string_view, 6> kTypes = {"SIN", "COS", "TAN", "CSC", "SEC", "COT"};
  f.type = words[1];
  for (char& c : f.type) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if (std::find(kTypes.begin(), kTypes.end(), f.type) == kTypes.end()) {
    return cat({"the type ", quoted(words[1]), " is none of SIN, COS, TAN, CSC, SEC and COT"});
  }
  static constexpr InputTarget kOne[] = {InputTarget::kReal};
  static constexpr InputTarget kTwo[] = {InputTarget::kReal, InputTarget::kReal};
  const auto real = [](const std::vector<InputValue>& v, std::size_t k) { return std::get<float>(v[k]); };
  // A number the dialog refuses all the same is beyond a single's range.
  static constexpr std::string_view kRange = " out of range (beyond 3.4e38)";
  const auto refused = [](std::string_view what, std::string_view word) {
    return cat({"the ", what, " ", quoted(word), isDecimalNumber(word) ? " is" : " is not a number",
                isDecimalNumber(word) ? kRange : ""});
  };
  const auto amplitude = parseInputLine(words[2], kOne);
  if (!amplitude) return refused("amplitude", words[2]);
  f.amplitude = real(*amplitude, 0);
  if (f.amplitude == 0) return std::string("the amplitude may not be 0");
  const auto period = parseInputLine(words[3], kOne);
  if (!period) return refused("period", words[3]);
  f.period = real(*period, 0);
  if (!(f.period > 0)) return cat({"the period ", quoted(words[3]), " is not above 0"});
  const auto both = parseInputLine(shifts, kTwo);
  if (!both) {
    const std::size_t comma = shifts.find(',');
    const auto numberOrNone = [](std::string_view part) {
      const std::size_t first = part.find_first_not_of(' ');
      if (first == std::string_view::npos) return true;
      return isDecimalNumber(part.substr(first, part.find_last_not_of(' ') + 1 - first));
    };
    const bool numbers = comma != std::string_view::npos && shifts.find(',', comma + 1) == std::string_view::npos &&
                         numberOrNone(shifts.substr(0, comma)) && numberOrNone(shifts.substr(comma + 1));
    return cat({"the shifts ", quoted(shifts), numbers ? " are" : " are not two numbers H,V", numbers ? kRange : ""});
  }
  f.hShift = real(*both, 0);
  f.vShift = real(*both, 1);
  return std::nullopt;
}

[[gnu::noinline]] std::string goalFault(std::string_view name, std::string_view reason, std::string_view position) {
  return faultAt({"{", quoted(name), "}"}, position).append(": ").append(reason);
}
}  // namespace

std::string keyScriptLimitMessage(std::string_view name) {
  return cat({"the key scripts may hold 1,048,576 keys (", std::to_string(kKeyScriptTextLimit / (1 << 20)),
              " MiB of text) in all; ", name, " goes past it"});
}

Result<KeyScript> parseKeyScript(std::string_view s) {
  if (s.starts_with(kUtf8ByteOrderMark)) s.remove_prefix(kUtf8ByteOrderMark.size());
  KeyScript out;
  std::size_t pos = 0;
  std::size_t charIndex = 0;  // characters read so far
  std::uint64_t pendingAfter = 0;
  Placer placer(s);
  std::size_t keyStart = 0;    // the byte where the key being read is written
  std::size_t afterStart = 0;  // and the last {after N}, the place of the run's end
  auto push = [&](Key k) {
    out.keys.push_back({k, pendingAfter});
    out.places.push_back(placer.at(k.isNone() ? afterStart : keyStart));
    pendingAfter = 0;
  };
  // A key held by {after N} is taken in the middle of a plot, where a replay cannot wait.
  std::size_t pausePosition = 0;
  std::string_view pauseName;  // "{pause}", or the goal's mark
  const auto pausedHere = [&] {
    for (auto m = out.marks.rbegin(); m != out.marks.rend() && m->before == out.keys.size(); ++m) {
      if (m->kind != ScriptMark::Kind::kCaption) return true;
    }
    return false;
  };
  while (pos < s.size()) {
    const std::size_t start = ++charIndex;
    keyStart = pos;
    char32_t cp = 0;
    if (!cp437::decodeUtf8(s, pos, cp)) return Failure{faultAt({"malformed UTF-8"}, placeOf(s, start))};
    if (cp == U'\n' || cp == U'\r') continue;
    if (cp == U'{') {
      const Mark mark = readMark(s, pos);
      for (std::size_t i = pos; i < mark.end; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++charIndex;
      }
      pos = mark.end;
      switch (mark.kind) {
        case MarkKind::kBrace:
          push(Key::character('{'));
          break;
        case MarkKind::kUnclosed:
          return Failure{faultAt({"unclosed {"}, placeOf(s, start))};
        case MarkKind::kComment: {
          // Read as the rest of the script is, so that every place after it is counted alike.
          std::size_t at = 0;
          for (std::size_t index = start + 1; at < mark.name.size(); ++index) {
            char32_t c = 0;
            if (!cp437::decodeUtf8(mark.name, at, c)) return Failure{faultAt({"malformed UTF-8"}, placeOf(s, index))};
          }
          break;
        }
        case MarkKind::kCaption: {
          Result<std::string> caption = captionText(mark.text, start + 9, s);
          if (!caption) return Failure{caption.error()};
          out.marks.push_back({out.keys.size(), ScriptMark::Kind::kCaption, std::move(*caption)});
          break;
        }
        case MarkKind::kPause:
          if (pendingAfter > 0) return Failure{pauseBeside("{pause}", false, pendingAfter, placeOf(s, start))};
          out.marks.push_back({out.keys.size(), ScriptMark::Kind::kPause, {}});
          pausePosition = start;
          pauseName = "{pause}";
          break;
        case MarkKind::kGoal: {
          const std::string_view whole = s.substr(pos - mark.name.size() - 2, mark.name.size() + 2);
          if (pendingAfter > 0) return Failure{pauseBeside(whole, false, pendingAfter, placeOf(s, start))};
          bool secondary = false;
          GoalFunction f;
          if (const std::optional<std::string> fault = readGoalFunction(mark.text, secondary, f)) {
            return Failure{goalFault(mark.name, *fault, placeOf(s, start))};
          }
          // Goal marks in a row, with nothing but comments between, are one goal.
          ScriptMark* last = out.marks.empty() ? nullptr : &out.marks.back();
          if (!last || last->kind != ScriptMark::Kind::kGoal || last->before != out.keys.size()) {
            out.marks.push_back({out.keys.size(), ScriptMark::Kind::kGoal, {}, {}});
            last = &out.marks.back();
            last->goal.line = placer.at(keyStart).line;
          }
          GoalFunction& slot = secondary ? last->goal.secondary : last->goal.primary;
          if (slot.asked()) {
            return Failure{goalFault(mark.name,
                                     cat({"this goal already asks for a ", secondary ? "secondary" : "primary"}),
                                     placeOf(s, start))};
          }
          slot = std::move(f);
          last->goal.end = pos;
          pausePosition = start;
          pauseName = whole;
          break;
        }
        case MarkKind::kAfter:
          if (pendingAfter > 0) {
            return Failure{faultAt({"{", mark.name, "} follows another {after}"}, placeOf(s, start))};
          }
          if (pausedHere()) return Failure{pauseBeside(pauseName, true, mark.count, placeOf(s, pausePosition))};
          pendingAfter = mark.count;
          afterStart = keyStart;
          break;
        case MarkKind::kKey:
          push(mark.key);
          break;
        case MarkKind::kUnknown:
          return Failure{unknownName(mark.name, placeOf(s, start))};
      }
      continue;
    }
    const int code = cp437::fromUnicode(cp);
    if (code < 0) return Failure{notInCodePage(cp, placeOf(s, start))};
    push(Key::character(static_cast<char>(code)));
  }
  if (pendingAfter > 0) push(Key{});  // the run ends at that poll
  return out;
}

std::optional<ScriptPlace> placeOfFault(std::string_view fault) {
  // A name the fault quotes stands in braces and holds no '}': a place there is not the fault's.
  // An unclosed '{' quotes nothing.
  constexpr std::string_view kLine = " at line ";
  constexpr std::string_view kColumn = ", column ";
  const auto number = [&fault](std::size_t& at) {
    std::size_t n = 0;
    const std::size_t from = at;
    for (; at < fault.size() && fault[at] >= '0' && fault[at] <= '9' && at - from < 19; ++at) {
      n = n * 10 + static_cast<std::size_t>(fault[at] - '0');
    }
    return at > from ? std::optional<std::size_t>(n) : std::nullopt;
  };
  for (std::size_t at = 0; at < fault.size(); ++at) {
    if (const std::size_t close = fault.find('}', at); fault[at] == '{' && close != std::string_view::npos) {
      at = close;
      continue;
    }
    if (fault.substr(at, kLine.size()) != kLine) continue;
    std::size_t next = at + kLine.size();
    const std::optional<std::size_t> line = number(next);
    if (!line || fault.substr(next, kColumn.size()) != kColumn) continue;
    next += kColumn.size();
    if (const std::optional<std::size_t> column = number(next)) return ScriptPlace{*line, *column};
  }
  return std::nullopt;
}

std::vector<ScriptGoal> scriptGoals(const KeyScript& script) {
  std::vector<ScriptGoal> goals;
  for (const ScriptMark& m : script.marks) {
    if (m.kind == ScriptMark::Kind::kGoal) goals.push_back(m.goal);
  }
  return goals;
}

void appendKeyScript(std::string& out, const ScriptKey& k) {
  if (k.after > 0) out += cat({"{after ", std::to_string(k.after), "}"});
  if (k.ends()) {
    if (k.after > 0) out += '\n';
    return;
  }
  const auto named =
      std::find_if(kNamedKeys.begin(), kNamedKeys.end(), [&](const NamedKey& n) { return n.key == k.key; });
  if (named != kNamedKeys.end()) {
    out += '{';
    out += named->name;
    out += '}';
    if (k.key.isChar(kEnterChar)) out += '\n';  // one answer a line; line ends are not keys
  } else if (k.key.isChar('{')) {
    out += "{{";
  } else if (k.key.isChar() && k.key.code != 0) {
    cp437::appendUtf8(out, cp437::kToUnicode[k.key.code]);
  }
}

std::string formatKeyScript(const std::vector<ScriptKey>& keys) {
  std::string out;
  for (const ScriptKey& k : keys) appendKeyScript(out, k);
  return out;
}

}  // namespace pelmorvian
