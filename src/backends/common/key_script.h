// Key scripts for the headless backend: typed characters, {Named} keys and {after N}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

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

struct KeyScript {
  std::vector<ScriptKey> keys;
  std::string error;  // empty when the script is good; else names the fault and its position
};

// All the key scripts of a run together, in bytes: far more than any session types, and small
// enough that a mistaken file (a disk image, /dev/zero) is refused before it costs memory.
inline constexpr std::size_t kKeyScriptLimit = std::size_t{1} << 20;

// Why the script `name` cannot run when it takes the scripts past kKeyScriptLimit.
std::string keyScriptLimitMessage(std::string_view name);

// Positions in errors count characters from 1.
KeyScript parseKeyScript(std::string_view utf8);

// The script that parses back to these keys: names for the named keys, {{ for '{', a line end
// after each Enter. Character 0 and an extended key without a name, which no backend delivers,
// are left out. An end of the run is its {after N} alone.
std::string formatKeyScript(const std::vector<ScriptKey>& keys);

}  // namespace pelmorvian
