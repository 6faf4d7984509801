// Headless front end.
#include "app/headless_run.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "backends/headless/headless_platform.h"
#include "backends/output/png_io.h"
#include "backends/output/screen_text.h"
#include "console/console.h"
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
  // A file that cannot be written is a failure, unless the run already failed.
  const auto written = [&code](bool ok) {
    if (!ok && code == 0) code = 1;
  };

  const Framebuffer& fb = console.screen.framebuffer();
  if (!options.screenshotPath.empty()) {
    const std::string error = writeScreenshot(options.screenshotPath, fb);
    if (!error.empty()) std::fprintf(stderr, "pelmorvian-grapher: %s\n", error.c_str());
    written(error.empty());
  }
  if (!options.textPath.empty()) written(writeFile(options.textPath, screenText(fb)));
  if (!options.tonesPath.empty()) written(writeFile(options.tonesPath, formatTones(platform.tones())));
  return code;
}

}  // namespace pelmorvian
