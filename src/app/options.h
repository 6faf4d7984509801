// Command-line options of pelmorvian-grapher.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backends/common/audio_sweep.h"
#include "backends/common/run_options.h"
#include "console/result.h"

namespace pelmorvian {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  // Headless: key script pieces in command-line order, each from --keys (text) or --keys-file.
  struct ScriptSource {
    bool isFile = false;
    std::string value;
  };
  std::vector<ScriptSource> scripts;
  std::string screenshotPath;
  std::string textPath;
  std::string tonesPath;
  std::string sonifyPath;                // the final screen's curves as an audio trace, a WAV file
  double sonifySeconds = kSweepSeconds;  // how long that trace sweeps each curve
  bool captions = false;                 // each caption on stderr as the run reaches it
  bool check = false;                    // the lesson's findings, counts and final state on stdout
  bool checkAnswers = false;             // each key file a student's answer, a line each on stdout
  // Window (and the page's address).
  RunOptions run;
  std::string recordPath;  // the keys taken, written as a key script when the program ends
  bool replayDelayGiven = false;
};

// The web page hands its lessons over while it runs, so there --replay-delay needs no script.
enum class LessonSource { kCommandLine, kPage };

// A command line that is wrong is refused with one line that says why.
Result<Options> parseOptions(const std::vector<std::string>& args, LessonSource lessons = LessonSource::kCommandLine);

std::string usageText();

// Name and version, copyright, licence and warranty, as GNU programs say them.
std::string versionText();

}  // namespace pelmorvian
