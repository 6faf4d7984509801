// libFuzzer target: the key-script parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pelmorvian::KeyScript s =
      pelmorvian::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  // A script is either an error with no keys, or keys of one character or an extended pair.
  if (!s.error.empty() && !s.keys.empty()) __builtin_trap();
  for (const auto& k : s.keys) {
    if (k.text.size() != 1 && !(k.text.size() == 2 && k.text[0] == '\0')) __builtin_trap();
  }
  return 0;
}
