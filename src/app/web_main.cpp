// The web page's program: the page's options as command-line arguments, the grapher on the browser
// backend, started afresh whenever the page opens a lesson or begins a recording.
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "backends/web/web_platform.h"
#include "backends/web/web_session.h"
#include "console/console.h"
#include "console/terminal_text.h"
#include "core/run_grapher.h"

int main(int argc, char** argv) {
  using namespace pelmorvian;
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc), LessonSource::kPage);
  const Options& options = parsed.options;
  WebPlatform platform({options.mute, options.plotRate});
  if (!parsed.error.empty()) {
    report(parsed.error);
    platform.end(2);
    return 2;
  }
  const double replayPause = static_cast<double>(options.replayDelay) / 1000;
  PageRestart run;
  for (;;) {
    try {
      WebSession session(platform, std::move(run), replayPause);
      Console console(session.platform());
      Grapher grapher(console);
      const int code = runProgram(grapher);
      session.finish();
      platform.end(code);
      run = platform.awaitRestart();
    } catch (PageRestart& restart) {
      run = std::move(restart);
    }
  }
}
