// The web page's program: the page's options as command-line arguments, the grapher on the browser backend.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "backends/web/web_platform.h"
#include "console/console.h"
#include "core/run_grapher.h"

int main(int argc, char** argv) {
  using namespace pelmorvian;
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  const Options& options = parsed.options;
  WebPlatform platform({options.mute, options.plotRate});
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "pelmorvian-grapher: %s\n", parsed.error.c_str());
    platform.end(2);
    return 2;
  }
  Console console(platform);
  Grapher grapher(console);
  const int code = runProgram(grapher);
  platform.end(code);
  return code;
}
