// Key scripts for the headless backend: typed characters, {Named} keys and {after N}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace pelmorvian {

struct ScriptKey {
  Key key;
  std::uint64_t after = 0;  // >0: also taken by the after-th non-waiting poll
  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

struct KeyScript {
  std::vector<ScriptKey> keys;
  std::string error;  // empty when the script is good; else names the fault and its position
};

// Positions in errors count characters from 1.
KeyScript parseKeyScript(std::string_view utf8);

// The script that parses back to these keys: names for the named keys, {{ for '{', a line end
// after each Enter. Character 0 and an extended key without a name, which no backend delivers,
// are left out.
std::string formatKeyScript(const std::vector<ScriptKey>& keys);

}  // namespace pelmorvian
