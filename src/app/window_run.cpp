// Window front end: the window module loaded, the grapher run in its window, a script replayed
// in it and the session recorded when asked.
#include "app/window_run.h"

#include <cstdio>
#include <optional>

#include "app/curve_sound.h"
#include "app/run_files.h"
#include "app/window_loader.h"
#include "backends/common/recording_platform.h"
#include "backends/common/replay_platform.h"
#include "backends/output/atomic_file.h"
#include "backends/output/audio_trace.h"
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

  // The recording's file is made now: a folder it cannot go to is found before the lesson is taught.
  std::optional<PendingFile> recording;
  if (!options.recordPath.empty()) {
    if (const std::string& failed = recording.emplace(options.recordPath).error(); !failed.empty()) {
      report(failed);
      return 2;
    }
  }

  // Made before the window and gone after it: the window's last words may reach them.
  std::optional<ReplayPlatform> replay;
  std::optional<RecordingPlatform> recorder;
  bool kept = false;  // the recording is written once, whichever end comes first
  const auto keep = [&recording, &kept](const std::vector<ScriptKey>& keys) {
    if (kept) return true;
    kept = true;
    if (const std::string failed = recording->commit(formatKeyScript(keys)); !failed.empty()) {
      report(failed);
      return false;
    }
    return true;
  };
  WindowOptions windowOptions{options.scale, options.mute, options.plotRate, {}, {}, kAudioTraceRate};
  // Ctrl+L in the window: the curves of the grapher's state, once there is one.
  const GrapherState* shown = nullptr;
  windowOptions.audioTrace = [&shown] {
    return shown ? audioTraceSamples(audioSweeps(*shown)) : std::vector<std::int16_t>{};
  };
  // The X server gone: the process ends inside the window's code, with the session recorded.
  windowOptions.lastWords = [&recorder, &keep] {
    if (recorder) keep(recorder->keys());
  };

  std::string error;
  std::unique_ptr<Platform> window = openWindowModule(windowOptions, PELMORVIAN_WINDOW_MODULE_DIR, error);
  if (!window) {
    report(error);
    return 1;
  }
  Platform* platform = window.get();
  if (!script.empty()) platform = &replay.emplace(*platform, std::move(script), options.replayDelay / 1000.0);
  if (!options.recordPath.empty()) platform = &recorder.emplace(*platform);

  Console console(*platform);
  Grapher grapher(console);
  shown = &grapher.state;
  int code = runProgram(grapher);
  shown = nullptr;
  if (recorder && !keep(recorder->keys()) && code == 0) code = 1;
  return code;
}

}  // namespace pelmorvian
