// Headless front end.
#include "app/headless_run.h"

#include <optional>
#include <vector>

#include "app/curve_sound.h"
#include "app/run_files.h"
#include "backends/headless/headless_platform.h"
#include "backends/output/atomic_file.h"
#include "backends/output/audio_trace.h"
#include "backends/output/png_io.h"
#include "backends/output/screen_text.h"
#include "console/console.h"
#include "core/run_grapher.h"

namespace pelmorvian {

int runHeadless(const Options& options) {
  if (const std::string clash = pathClash(options); !clash.empty()) {
    report(clash);
    return 2;
  }
  std::optional<std::vector<ScriptKey>> keys = readScripts(options);
  if (!keys) return 2;

  HeadlessPlatform platform(std::move(*keys));
  Console console(platform);
  Grapher grapher(console);
  int code = runProgram(grapher);
  // A file that cannot be written is a failure, unless the run already failed.
  const auto write = [&code](const std::string& error) {
    if (error.empty()) return;
    report(error);
    if (code == 0) code = 1;
  };

  const Framebuffer& fb = console.screen.framebuffer();
  if (!options.screenshotPath.empty()) write(writeScreenshot(options.screenshotPath, fb));
  if (!options.textPath.empty()) write(writeFileAtomically(options.textPath, screenText(fb)));
  if (!options.tonesPath.empty()) write(writeFileAtomically(options.tonesPath, formatTones(platform.tones())));
  if (!options.sonifyPath.empty()) {
    const std::vector<AudioSweep> sweeps = audioSweeps(grapher.state);
    if (sweeps.empty()) {
      write("--sonify: no curve to sound; the run ends with no function defined");
    } else {
      write(writeFileAtomically(options.sonifyPath, wavFile(audioTraceSamples(sweeps), kAudioTraceRate)));
    }
  }
  return code;
}

}  // namespace pelmorvian
