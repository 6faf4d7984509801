// Soak: seeded random key scripts run headless in-process, with the state's invariants checked
// between commands and every run required to end within bounded work; then writers of an output
// file ended by SIGTERM at random moments, each leaving the old file or the new one and nothing else.
//   soak [--scripts N] [--kills K] [--seed S] [--verbose]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "backends/output/atomic_file.h"
#include "console/console.h"
#include "console/program_end.h"
#include "core/run_grapher.h"

namespace pelmorvian {
namespace {

// Far beyond any script's real work: a pass polls at most 14,401 times.
constexpr std::uint64_t kMaxPolls = 50'000'000;

// Counts the backend's calls so a run that would not end is caught.
class CountingPlatform final : public Platform {
 public:
  explicit CountingPlatform(std::vector<ScriptKey> keys) : inner_(std::move(keys)) {}
  void attach(const Framebuffer& fb) override { inner_.attach(fb); }
  Key pollKey() override {
    // The count goes up before the inner poll, so call 50,000,001 throws instead of reaching the
    // script. Only polling is bounded here; the two waiting calls pass straight through uncounted.
    if (++polls_ > kMaxPolls) throw ProgramEnd{3, "soak: unbounded polling"};
    return inner_.pollKey();
  }
  Key waitKey() override { return inner_.waitKey(); }
  Key waitKeyUntil(double deadline) override { return inner_.waitKeyUntil(deadline); }
  void playTone(int f, double t) override { inner_.playTone(f, t); }
  double now() override { return inner_.now(); }
  std::uint64_t polls() const { return polls_; }

 private:
  HeadlessPlatform inner_;
  std::uint64_t polls_ = 0;
};

// Builds key scripts as text from a single random engine, so one seed gives the same run of
// scripts on the same build. The engine carries on from script to script: to see script n again,
// start from the seed and make the ones before it too.
class ScriptMaker {
 public:
  explicit ScriptMaker(std::uint64_t seed) : rng_(seed) {}

  // A token may be one key or a whole dialog's answers, so 5 to 60 tokens give a far wider spread
  // of key counts.
  std::string make() {
    std::string s;
    const int tokens = pick(5, 60);
    for (int i = 0; i < tokens; ++i) s += token();
    return s;
  }

 private:
  // Both ends are included, and lo must not exceed hi. pick(0, 9) has ten outcomes.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <std::size_t N>
  const char* oneOf(const char* const (&options)[N]) {
    // N is deduced from the array, and the - 1 is needed because pick can return its upper end.
    return options[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
  }

  std::string line() {
    // Answers for whatever prompt happens to be open: good numbers, names, pairs, and text that
    // fits none of them. 1e39 lies beyond a float's range while 3e38 is just inside it, and ""
    // sends Enter alone. An entry must still parse as part of a key script, or main stops there.
    static const char* const kLines[] = {
        "1",         "360",  "-2",    ".5",   "90",    "2.5",   "0",        "-1",    "6.5", "7",
        "1e38",      "1e39", "-1e39", "3e38", "1e-30", "1,2,3", "\"a, b\"", "1,2",   "0,0", "-45, 1.5",
        "1e30,1e30", "abc",  "12x",   "",     "sin",   "COS",   "tan",      "csc",   "Sec", "cot",
        "y",         "n",    "Y",     "yes",  "SINE",  "éΘ█½",  " 4 ",      "\"5\"", "1e",  ".",
    };
    // One line in 31 is a single letter typed 300 times, far longer than any entry in the table.
    if (pick(0, 30) == 0) return std::string(300, static_cast<char>('a' + pick(0, 25))) + "{Enter}";
    return std::string(oneOf(kLines)) + "{Enter}";
  }

  std::string token() {
    // The case labels are weights out of ten: two for commands, three for typed lines, one each
    // for a special key, a letter and a delayed Esc, and two for a whole set-up.
    switch (pick(0, 9)) {
      case 0:
      case 1: {
        // F8 is missing here on purpose and comes only from the branch below: one command token in
        // 41, a quarter of those answered y. That makes about one token in 820 (2/10 x 1/41 x
        // 1/4).
        static const char* const kCommands[] = {"{F1}", "{F2}", "{F3}", "{F4}", "{F5}",
                                                "{F6}", "{F7}", "{F9}", "{F10}"};
        // F8 is answered with a no nearly always, so most scripts run to their end.
        if (pick(0, 40) == 0) return pick(0, 3) == 0 ? "{F8}y{Enter}" : "{F8}n{Enter}";
        return oneOf(kCommands);
      }
      case 2:
      case 3:
      case 4:
        return line();
      case 5: {
        static const char* const kKeys[] = {"{Left}", "{Right}", "{Up}", "{Down}", "{Enter}", "{Esc}", "{Backspace}"};
        return oneOf(kKeys);
      }
      case 6:
        return std::string(1, static_cast<char>('a' + pick(0, 25)));
      case 7:
        // The delay is counted in polls. A pass at density 1 polls 1,441 times and one at density
        // 10 polls 14,401 times, so the Esc can fall inside a pass or outlast it.
        return "{after " + std::to_string(pick(1, 20000)) + "}{Esc}";
      default:
        // A whole set-up, so that plots, links and edits happen often.
        return std::string("{F1}") + (pick(0, 1) ? "y{Enter}" : "") + oneOf(kTypes) + "{Enter}" + oneOf(kNumbers) +
               "{Enter}" + oneOf(kPeriods) + "{Enter}" + oneOf(kShifts) + "{Enter}" + oneOf(kSets) + "{Enter}";
    }
  }

  static constexpr const char* kTypes[] = {"sin", "cos", "tan", "csc", "sec", "cot"};
  static constexpr const char* kNumbers[] = {"1", "-2", "0.5", "3e38", "4"};
  static constexpr const char* kPeriods[] = {"360", "180", "90", "1e-30", "720", "0.5"};
  static constexpr const char* kShifts[] = {"0,0", "90,0", "0,2", "-45,1.5", "1e30,-1e30", "30,-5"};
  // 0.4 and 6.5 sit near the two ends of the open range (0, 7) that brokenInvariant allows.
  static constexpr const char* kSets[] = {"1", "2.5", "3", "6", "6.5", "0.4"};

  std::mt19937_64 rng_;
};

// The invariants of the state between commands; the first one broken, or "".
std::string brokenInvariant(const GrapherState& st) {
  // Compares two yes-or-no answers, so a link without the secondary and a secondary without the
  // link both fail. A currentFunction of 3 with link 0 gets past this line and is caught by the
  // next.
  if ((st.link == 1) != (st.currentFunction == 2)) return "link is 1 exactly when currentFunction is 2";
  if (st.currentFunction != 1 && st.currentFunction != 2) return "currentFunction is 1 or 2";
  if ((st.colorSet == 0) != !isDefined(st.functions[1])) return "colorSet is 0 exactly when no primary exists";
  // Written as a negated condition so that a NaN, for which each comparison is false, counts as
  // broken. The density check below relies on the same form.
  if (!(st.colorSet == 0 || (st.colorSet > 0 && st.colorSet < 7))) return "colorSet is 0 or within (0, 7)";
  // Doubling turns steps of 0.5 into whole numbers: 2.5 becomes 5 and passes, 2.3 becomes about
  // 4.6 and fails.
  if (!(st.density >= 0.5f && st.density <= 10 && std::floor(st.density * 2) == st.density * 2)) {
    return "density is 0.5 to 10 in steps of 0.5";
  }
  for (const float flag : {st.connection, st.summation, st.link}) {
    if (flag != 0 && flag != 1) return "flags are 0 or 1";
  }
  if (st.primarySamples.size() != kPrimarySampleCount) return "primarySamples keeps its size";
  return {};
}

// Children writing an output over and over, each sent SIGTERM after a random delay: the folder
// must then hold the output alone, whole, with one of the contents written. "" or the fault.
std::string killedWriters(long kills, std::uint64_t seed) {
  namespace fs = std::filesystem;
  // The process id keeps two soaks running at once out of each other's folder, which matters
  // because any extra file found there is a fault.
  const fs::path dir = fs::temp_directory_path() / ("pelmorvian-soak-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string target = (dir / "out.txt").string();
  // From one byte to 3 MB, so that the signal lands in every step of a write.
  const auto content = [](long n) {
    // The length tells apart contents that share a letter: n = 0 is a single 'a', n = 26 is
    // 205,895 of them.
    return std::string(static_cast<std::size_t>(1 + (n * 7919) % 3'000'000), static_cast<char>('a' + n % 26));
  };
  constexpr long kContents = 52;
  std::mt19937_64 rng(seed);
  std::string fault;
  for (long k = 0; k < kills && fault.empty(); ++k) {
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      // Starts at k rather than 0, so successive writers open with different contents.
      for (long n = k;; ++n) {
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent.
        // Status 3 shows up below as an end other than by SIGTERM, so a failed write is reported
        // as a fault.
        if (!writeFileAtomically(target, content(n % kContents)).ok()) ::_exit(3);
      }
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 20000)(rng)));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string which = "after writer " + std::to_string(k) + " ";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) {
      fault = which + "ended otherwise than by SIGTERM (status " + std::to_string(status) + ")";
      break;
    }
    // The child has been reaped by now, so nothing is writing while the folder is listed.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    if (names.empty()) continue;  // ended before its first write was in place
    if (names.size() > 1 || names[0] != "out.txt") {
      fault = which + "the folder holds " + std::to_string(names.size()) + " files, the first " + names[0];
      break;
    }
    std::ifstream in(target, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool whole = false;
    // Compares with the whole set, not just this writer's contents, because a writer stopped early
    // rightly leaves its predecessor's file in place.
    for (long n = 0; n < kContents && !whole; ++n) whole = got == content(n);
    if (!whole) fault = which + "the output is not one of the contents written";
  }
  fs::remove_all(dir);
  return fault;
}

}  // namespace
}  // namespace pelmorvian

int main(int argc, char** argv) {
  using namespace pelmorvian;
  long scripts = 300;
  long kills = 0;
  std::uint64_t seed = 20261222;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last without its value fails the i + 1 test and ends up at the usage message
    // with status 2.
    if (a == "--scripts" && i + 1 < argc) {
      scripts = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--kills" && i + 1 < argc) {
      kills = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: soak [--scripts N] [--kills K] [--seed S] [--verbose]\n");
      return 2;
    }
  }
  ScriptMaker maker(seed);
  std::uint64_t keys = 0, polls = 0, commands = 0;
  for (long n = 0; n < scripts; ++n) {
    const std::string script = maker.make();
    Result<KeyScript> parsed = parseKeyScript(script);
    if (!parsed) {
      std::fprintf(stderr, "soak: script %ld does not parse (%s):\n%s\n", n, parsed.error().c_str(), script.c_str());
      return 1;
    }
    // Has to come before the next line, which moves the keys away.
    keys += parsed->keys.size();
    // Platform, console and grapher are new for each script, so no state carries over. Each is
    // built on the one before, which fixes their order.
    CountingPlatform platform(std::move(parsed->keys));
    Console console(platform);
    Grapher grapher(console);
    std::string broken;
    grapher.betweenCommands = [&](const GrapherState& st) {
      ++commands;
      // Keeps the first breach only; the script still runs on, and the breach is reported after
      // runProgram returns.
      if (broken.empty()) broken = brokenInvariant(st);
    };
    const int code = runProgram(grapher);
    polls += platform.polls();
    if (code != 0 || !broken.empty()) {
      // The strings built in these arguments live until the call ends, so their c_str() pointers
      // stay valid while it prints.
      std::fprintf(stderr, "soak: script %ld (seed %llu) %s:\n%s\n", n, static_cast<unsigned long long>(seed),
                   broken.empty() ? ("ended with " + std::to_string(code)).c_str() : ("broke: " + broken).c_str(),
                   script.c_str());
      return 1;
    }
    if (verbose) std::printf("%ld: %zu keys\n", n, script.size());
  }
  std::printf("soak: %ld scripts, %llu keys, %llu commands, %llu polls: clean\n", scripts,
              static_cast<unsigned long long>(keys), static_cast<unsigned long long>(commands),
              static_cast<unsigned long long>(polls));
  if (kills > 0) {
    if (const std::string fault = killedWriters(kills, seed); !fault.empty()) {
      std::fprintf(stderr, "soak: %s (seed %llu)\n", fault.c_str(), static_cast<unsigned long long>(seed));
      return 1;
    }
    std::printf("soak: %ld writers ended by SIGTERM: each left the old or the new output, nothing else\n", kills);
  }
  return 0;
}
