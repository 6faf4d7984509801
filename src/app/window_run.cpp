// Window front end: the window module loaded, the grapher run in its window, a script replayed
// in it and the session recorded when asked.
#include "app/window_run.h"

#include <cstdio>
#include <optional>

#include "app/run_files.h"
#include "backends/common/recording_platform.h"
#include "backends/common/replay_platform.h"
#include "backends/output/atomic_file.h"
#include "backends/sdl/window_loader.h"
#include "console/console.h"
#include "core/run_grapher.h"

namespace pelmorvian {

int runWindow(const Options& options) {
  // The files first: a bad script or a recording over a key file opens no window.
  if (const std::string clash = pathClash(options); !clash.empty()) {
    report(clash);
    return 2;
  }
  std::vector<ScriptKey> script;
  if (!options.scripts.empty()) {
    std::optional<std::vector<ScriptKey>> keys = readScripts(options);
    if (!keys) return 2;
    script = std::move(*keys);
  }

  std::string error;
  std::unique_ptr<Platform> window =
      openWindowModule({options.scale, options.mute, options.plotRate}, PELMORVIAN_WINDOW_MODULE_DIR, error);
  if (!window) {
    report(error);
    return 1;
  }
  Platform* platform = window.get();
  std::optional<ReplayPlatform> replay;
  if (!script.empty()) platform = &replay.emplace(*platform, std::move(script), options.replayDelay / 1000.0);
  std::optional<RecordingPlatform> recorder;
  if (!options.recordPath.empty()) platform = &recorder.emplace(*platform);

  Console console(*platform);
  Grapher grapher(console);
  int code = runProgram(grapher);
  if (recorder) {
    if (const std::string failed = writeFileAtomically(options.recordPath, formatKeyScript(recorder->keys()));
        !failed.empty()) {
      report(failed);
      if (code == 0) code = 1;
    }
  }
  return code;
}

}  // namespace pelmorvian
