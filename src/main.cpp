// pelmorvian-grapher: the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/options.h"
#include "app/window_run.h"

int main(int argc, char** argv) {
  using namespace pelmorvian;
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "pelmorvian-grapher: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("pelmorvian-grapher %s\n", kVersion);
    return 0;
  }
  return options.headless ? runHeadless(options) : runWindow(options);
}
