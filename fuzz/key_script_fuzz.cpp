// libFuzzer target: the key-script parser.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "backends/common/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pelmorvian::Result<pelmorvian::KeyScript> s =
      pelmorvian::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  // A script is either refused with its reason, or keys that are each a character or an extended
  // key, but for the last, which may be the end of the run ({after N} with no key after it).
  // A refusal names its place; each key has one, never before the one before it.
  if (!s) {
    if (s.error().empty() || !pelmorvian::placeOfFault(s.error())) __builtin_trap();
    return 0;
  }
  const std::vector<pelmorvian::ScriptKey>& keys = s->keys;
  if (s->places.size() != keys.size()) __builtin_trap();
  for (std::size_t i = 1; i < s->places.size(); ++i) {
    const pelmorvian::ScriptPlace& a = s->places[i - 1];
    const pelmorvian::ScriptPlace& b = s->places[i];
    if (b.line < a.line || (b.line == a.line && b.column <= a.column)) __builtin_trap();
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool endMark = i + 1 == keys.size() && keys[i].ends() && keys[i].after > 0;
    if (keys[i].key.isNone() && !endMark) __builtin_trap();
  }
  // A goal asks for at least one function, each one the F1 dialog would take.
  for (const pelmorvian::ScriptGoal& g : pelmorvian::scriptGoals(*s)) {
    if (!g.primary.asked() && !g.secondary.asked()) __builtin_trap();
    for (const pelmorvian::GoalFunction* f : {&g.primary, &g.secondary}) {
      if (f->asked() && (f->amplitude == 0 || !(f->period > 0))) __builtin_trap();
    }
  }
  // What a recording writes reads back as the same keys.
  const pelmorvian::Result<pelmorvian::KeyScript> again = pelmorvian::parseKeyScript(pelmorvian::formatKeyScript(keys));
  if (!again || again->keys != keys) __builtin_trap();
  return 0;
}
