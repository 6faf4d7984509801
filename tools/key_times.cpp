// Times a headless run inside its process: for each key the program takes while it waits, the
// microseconds from taking it to the program's next wait (or its end), one a line, for the
// measuring scripts. A process's start and exit are in no figure, so a fresh process's first
// replot is its own line, not a difference of two runs' wall times.
// Usage: pelmorvian_key_times FILE
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "backends/common/key_script.h"
#include "backends/headless/headless_platform.h"
#include "console/console.h"
#include "core/run_grapher.h"
#include "model/grapher.h"

namespace {

using namespace pelmorvian;
using Clock = std::chrono::steady_clock;

// The headless backend, with the time each key taken by a wait kept until the next wait.
class TimedPlatform final : public Platform {
 public:
  explicit TimedPlatform(HeadlessPlatform& inner) : inner_(inner) {}
  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  Key pollKey() override { return inner_.pollKey(); }
  Key waitKey() override {
    stop();
    const Key k = inner_.waitKey();
    taken_ = Clock::now();
    timing_ = true;
    return k;
  }
  Key waitKeyUntil(double deadline) override { return inner_.waitKeyUntil(deadline); }
  void playTone(int frequency, double ticks) override { inner_.playTone(frequency, ticks); }
  double now() override { return inner_.now(); }
  // The key being timed reached a wait, or the end.
  void stop() {
    if (!std::exchange(timing_, false)) return;
    times_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - taken_).count());
  }
  const std::vector<double>& times() const { return times_; }

 private:
  HeadlessPlatform& inner_;
  Clock::time_point taken_;
  bool timing_ = false;
  std::vector<double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pelmorvian_key_times FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pelmorvian_key_times: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Result<KeyScript> script = parseKeyScript(text);
  if (!script) {
    std::fprintf(stderr, "%s\n", script.error().c_str());
    return 2;
  }
  HeadlessPlatform headless(std::move(script->keys), std::move(script->marks));
  TimedPlatform timed(headless);
  Console console(timed);
  Grapher grapher(console);
  runProgram(grapher);
  timed.stop();
  std::string out;
  for (const double t : timed.times()) {
    char line[32];
    std::snprintf(line, sizeof line, "%.3f\n", t);
    out += line;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
