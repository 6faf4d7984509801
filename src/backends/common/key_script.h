// Key scripts: typed characters, {Named} keys and {after N}; for people writing lessons also
// {# comments}, {caption TEXT}, {pause} and {goal primary|secondary TYPE A P H,V}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/result.h"

namespace pelmorvian {

// A script that ends with {after N} ends the run there: its last ScriptKey has no key, and where
// the next key would have been taken (the N-th non-waiting poll, or a wait that comes first) the
// run ends, as the recorded session did in the middle of a plot.
struct ScriptKey {
  Key key;                  // none: the end of the run
  std::uint64_t after = 0;  // >0: also taken by the after-th non-waiting poll
  bool ends() const { return key.isNone(); }
  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

// A function a goal asks for, as the F1 dialog takes it.
struct GoalFunction {
  std::string type;  // "SIN" to "COT"; empty: the goal does not ask for this function
  float amplitude = 0;
  float period = 0;
  float hShift = 0;
  float vShift = 0;
  bool asked() const { return !type.empty(); }
  friend bool operator==(const GoalFunction&, const GoalFunction&) = default;
};

// The curves a student is to reach: goal marks in a row are one goal.
struct ScriptGoal {
  GoalFunction primary;
  GoalFunction secondary;  // linked to the primary
  std::size_t line = 0;    // of its first mark, from 1
  std::size_t end = 0;     // the byte just after its last mark, in the script without a byte-order mark
  friend bool operator==(const ScriptGoal&, const ScriptGoal&) = default;
};

// What a lesson says and where it stops, between its keys: never typed, never recorded.
struct ScriptMark {
  enum class Kind { kCaption, kPause, kGoal };
  std::size_t before = 0;  // the index of the key it comes before; keys.size() after the last
  Kind kind = Kind::kCaption;
  std::string caption;  // UTF-8, one line; empty clears the caption shown
  ScriptGoal goal{};    // a goal's; a goal is a step point too
  friend bool operator==(const ScriptMark&, const ScriptMark&) = default;
};

// Where something stands in a script, as an editor counts: lines and characters from 1.
struct ScriptPlace {
  std::size_t line = 1;
  std::size_t column = 1;
  friend bool operator==(const ScriptPlace&, const ScriptPlace&) = default;
};

struct KeyScript {
  std::vector<ScriptKey> keys;
  std::vector<ScriptMark> marks;    // in order
  std::vector<ScriptPlace> places;  // of each key as parsed: its character, its '{', or its {after N}
};

// A script's goals in order.
std::vector<ScriptGoal> scriptGoals(const KeyScript& script);

// The most characters a caption holds: a line to read beside the screen, not a page.
inline constexpr std::size_t kCaptionLimit = 1000;

// All the key scripts of a run together, in keys: far more than any session types. Keys rather
// than bytes, so that a session recorded (a line end after each Enter, the {after N} of a key
// taken in a plot) replays whenever the keys it took did.
inline constexpr std::size_t kKeyScriptLimit = std::size_t{1} << 20;
// The longest one key is written: "{after 1000000000000}{Backspace}".
inline constexpr std::size_t kLongestWrittenKey = 32;
// And their text, in bytes: enough for the most keys however written, and small enough that a
// mistaken file (a disk image, /dev/zero) is refused before it costs much memory.
inline constexpr std::size_t kKeyScriptTextLimit = kKeyScriptLimit * kLongestWrittenKey;

// Why the script `name` cannot run when it takes the scripts past kKeyScriptLimit keys or
// kKeyScriptTextLimit bytes.
std::string keyScriptLimitMessage(std::string_view name);

// What some editors (Notepad) put before a UTF-8 text: a script starting with it is read without it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Key names are read in any case. A script refused is refused with its fault and its place as an
// editor shows it: "line L, column C", characters counted from 1.
Result<KeyScript> parseKeyScript(std::string_view utf8);

// The place a fault of parseKeyScript names, or nothing in a text that names none.
std::optional<ScriptPlace> placeOfFault(std::string_view fault);

// The script that parses back to these keys: names for the named keys, {{ for '{', a line end
// after each Enter. Character 0 and an extended key without a name, which no backend delivers,
// are left out. An end of the run is its {after N} alone. Marks are not keys and are not written.
std::string formatKeyScript(const std::vector<ScriptKey>& keys);
// One key of it, added to `out`.
void appendKeyScript(std::string& out, const ScriptKey& key);

}  // namespace pelmorvian
