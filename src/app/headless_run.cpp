// Headless front end.
#include "app/headless_run.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/headless_platform.h"
#include "console/png_io.h"
#include "console/screen_text.h"
#include "core/run_grapher.h"

namespace pelmorvian {
namespace {

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  out.close();
  if (!out) {
    std::fprintf(stderr, "pelmorvian-grapher: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int runHeadless(const Options& options) {
  std::vector<ScriptKey> keys;
  for (const Options::ScriptSource& source : options.scripts) {
    std::string text = source.value;
    if (source.isFile) {
      std::ifstream in(source.value, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "pelmorvian-grapher: cannot read key file %s\n", source.value.c_str());
        return 2;
      }
      std::ostringstream content;
      content << in.rdbuf();
      text = content.str();
    }
    KeyScript script = parseKeyScript(text);
    if (!script.error.empty()) {
      std::fprintf(stderr, "pelmorvian-grapher: %s: %s\n", source.isFile ? source.value.c_str() : "--keys",
                   script.error.c_str());
      return 2;
    }
    keys.insert(keys.end(), script.keys.begin(), script.keys.end());
  }

  HeadlessPlatform platform(std::move(keys));
  Console console(platform);
  Grapher grapher(console);
  int code = runProgram(grapher);

  const Framebuffer& fb = console.screen.framebuffer();
  if (!options.screenshotPath.empty()) {
    if (const std::string error = writeScreenshot(options.screenshotPath, fb); !error.empty()) {
      std::fprintf(stderr, "pelmorvian-grapher: %s\n", error.c_str());
      code = code == 0 ? 1 : code;
    }
  }
  if (!options.textPath.empty() && !writeFile(options.textPath, screenText(fb))) code = code == 0 ? 1 : code;
  if (!options.tonesPath.empty() && !writeFile(options.tonesPath, formatTones(platform.tones()))) {
    code = code == 0 ? 1 : code;
  }
  return code;
}

}  // namespace pelmorvian
