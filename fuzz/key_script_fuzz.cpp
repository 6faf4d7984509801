// libFuzzer target: the key-script parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backends/common/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pelmorvian::KeyScript s =
      pelmorvian::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  // A script is either an error with no keys, or keys that are each a character or an extended key,
  // but for the last, which may be the end of the run ({after N} with no key after it).
  if (!s.error.empty() && !s.keys.empty()) __builtin_trap();
  for (std::size_t i = 0; i < s.keys.size(); ++i) {
    const bool endMark = i + 1 == s.keys.size() && s.keys[i].ends() && s.keys[i].after > 0;
    if (s.keys[i].key.isNone() && !endMark) __builtin_trap();
  }
  // What a recording writes reads back as the same keys.
  if (s.error.empty() && pelmorvian::parseKeyScript(pelmorvian::formatKeyScript(s.keys)).keys != s.keys) {
    __builtin_trap();
  }
  return 0;
}
