// Headless front end.
#include "app/headless_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/curve_sound.h"
#include "app/lesson_check.h"
#include "app/run_files.h"
#include "backends/headless/headless_platform.h"
#include "backends/output/atomic_file.h"
#include "backends/output/audio_trace.h"
#include "backends/output/png_io.h"
#include "backends/output/screen_text.h"
#include "console/console.h"
#include "console/terminal_text.h"
#include "core/run_grapher.h"

namespace pelmorvian {
namespace {

// A lesson's caption on standard error, a line of its own, escaped as the program's messages are.
void showCaption(std::string_view caption) {
  const std::string line = escapedForTerminal(caption) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// A class's answers, each file replayed by itself: a line each, the files in the order given.
int checkAnswers(const Options& options) {
  std::string table;
  // The code keeps the worst result so far: 2 for a file that cannot be read or is refused, 1 for
  // unmet goals. An unmet goal sets 1 only over 0, so a 2 from an earlier file stays.
  int code = 0;
  for (const Options::ScriptSource& source : options.scripts) {
    const Result<std::string> text = readKeyFile(source.value);
    if (!text) {
      table += escapedForTerminal(source.value) + ": " + escapedForTerminal(text.error()) + '\n';
      code = 2;
      continue;
    }
    const LessonCheck check = checkLesson(*text);
    table += answerLine(source.value, check);
    if (check.status == 2) {
      code = 2;
    } else if (goalsMet(check) < check.goals.size() && code == 0) {
      code = 1;
    }
  }
  // The flush is part of the test, since buffered output can fail as late as that. A failed write
  // returns 1 whatever the files gave.
  if (std::fwrite(table.data(), 1, table.size(), stdout) != table.size() || std::fflush(stdout) != 0) {
    report("cannot write the check to standard output");
    return 1;
  }
  return code;
}

}  // namespace

int runHeadless(const Options& options) {
  // Checking answers leaves before the path test and the script reading below, so none of the
  // output files is written in this mode.
  if (options.checkAnswers) return checkAnswers(options);
  if (const Outcome clash = pathClash(options); !clash) {
    report(clash.error());
    return 2;
  }
  std::optional<KeyScript> script = readScripts(options);
  if (!script) return 2;

  HeadlessPlatform::CaptionSink captions;
  if (options.captions) {
    captions = [](std::string_view caption) {
      if (!caption.empty()) showCaption(caption);  // a caption cleared says nothing here
    };
  }
  // The check reads the script's keys and marks as the run takes them.
  HeadlessPlatform platform(options.check ? script->keys : std::move(script->keys),
                            options.check ? script->marks : std::move(script->marks), std::move(captions));
  // Declared after the platform it wraps and before the console that uses it, so it is destroyed
  // after the console and before the platform.
  std::optional<LessonWatch> watch;
  if (options.check) watch.emplace(platform, *script);
  // The cast gives both arms of the conditional one type. With a check, the console's keys pass
  // through the watch, which counts them; without one the console talks to the platform directly.
  Console console(watch ? static_cast<Platform&>(*watch) : platform);
  if (watch) console.keyboard.watch(&*watch);
  Grapher grapher(console);
  // The state lives in the grapher, so it can be followed only from here on, and must be before
  // the run: goals are not tested while the watch has no state.
  if (watch) watch->follow(&grapher.state);
  int code = runProgram(grapher);
  // A file that cannot be written is a failure, unless the run already failed.
  const auto write = [&code](const Outcome& written) {
    // Each failed file is reported, but the code changes only from 0, so a code the run itself
    // returned is kept.
    if (written) return;
    report(written.error());
    if (code == 0) code = 1;
  };

  // Read after the run, so the screenshot and the text show the screen as the run left it.
  const Framebuffer& fb = console.screen.framebuffer();
  if (!options.screenshotPath.empty()) write(writeScreenshot(options.screenshotPath, fb));
  if (!options.textPath.empty()) write(writeFileAtomically(options.textPath, screenText(fb)));
  if (!options.tonesPath.empty()) write(writeFileAtomically(options.tonesPath, formatTones(platform.tones())));
  if (!options.sonifyPath.empty()) {
    const std::vector<AudioSweep> sweeps = audioSweeps(grapher.state);
    if (sweeps.empty()) {
      write(Failure{"--sonify: no curve to sound; the run ends with no function defined"});
    } else {
      write(writeFileAtomically(options.sonifyPath,
                                wavFile(audioTraceSamples(sweeps, options.sonifySeconds), kAudioTraceRate)));
    }
  }
  if (watch) {
    const LessonCheck check = watch->result(grapher.state);
    const std::string text = checkText(check);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      report("cannot write the check to standard output");
      return 1;
    }
    // The check's status counts only when the run and the files gave 0. A screenshot that failed
    // has already made the code 1, and a clean check does not bring it back to 0.
    if (code == 0) code = check.status;
  }
  return code;
}

}  // namespace pelmorvian
