// Reads a key script as the program does and writes its keys, one a line, for the page's tests:
// "AFTER name NAME" for a named key (its key-script name), "AFTER char C" for a character (UTF-8),
// "AFTER end" for the end of the run; AFTER is the {after N} that holds it, 0 for none. A script
// the program refuses is refused here with its reason (exit 2).
// Usage: pelmorvian_key_steps FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/common/key_names.h"
#include "backends/common/key_script.h"
#include "console/cp437.h"

int main(int argc, char** argv) {
  using namespace pelmorvian;
  if (argc != 2) {
    std::fputs("usage: pelmorvian_key_steps FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pelmorvian_key_steps: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Result<KeyScript> script = parseKeyScript(text);
  if (!script) {
    std::fprintf(stderr, "%s\n", script.error().c_str());
    return 2;
  }
  std::string out;
  for (const ScriptKey& k : script->keys) {
    out += std::to_string(k.after);
    if (k.ends()) {
      out += " end\n";
      continue;
    }
    const NamedKey* named = nullptr;
    for (const NamedKey& n : kNamedKeys) {
      if (n.key == k.key) named = &n;
    }
    if (named) {
      out += " name " + std::string(named->name) + "\n";
    } else {
      out += " char " + cp437::toUtf8(k.key.code) + "\n";
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
