// Command-line parsing.
#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include "backends/common/audio_sweep.h"
#include "backends/common/key_names.h"
#include "console/result.h"

namespace pelmorvian {
namespace {

// Turns the argument words into an Options value and at most one error line, and supplies the
// usage and version texts. parseOptions lets getopt_long walk a private copy of the words; each
// case stores its value or sets the error, and the first error ends the walk. Rules between
// options are checked only after the loop, when all of them are known. Numbers go through
// parseCount, which accepts a text only if all of it is a number in range, so "12x" is refused,
// and which leaves its output alone on failure.
bool parseCount(const std::string& text, long low, long high, long& out) {
  long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// Which runs an option is for: any (--headless itself, which chooses), or only the window's or
// the headless one's.
enum class Runs { kAny, kWindow, kHeadless };
// Where --help lists an option.
enum class Section { kNone, kWindow, kHeadless };

// One option: its name, the name of its value in --help (none: it takes none) and in the usage
// lines, which runs take it, what --help says of it (under `section`, wrapped to fit; none: not
// listed there) and what it does with its value.
struct OptionRow {
  std::string_view name;
  std::string_view value;
  std::string_view usageValue;
  Runs runs;
  Section section;
  std::string_view help;
  Outcome (*take)(Options& o, const std::string& value);
};

// The parts one after another: one loop for every message here, which the page's program loads.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out.append(part);
  return out;
}

// The file an option names: given once, and not empty.
Outcome setPath(std::string& path, std::string_view option, const std::string& value) {
  // One file per output: a second one would silently replace the first.
  if (path.empty() && !value.empty()) {
    path = value;
    return Outcome::done();
  }
  return Failure{joined({"--", option, path.empty() ? " needs a file name, not an empty one" : " is given twice"})};
}

// A count's value, or why it is refused.
Outcome setCount(long& field, std::string_view option, std::string_view what, long low, long high,
                 const std::string& value) {
  if (parseCount(value, low, high, field)) return Outcome::done();
  return Failure{joined({"--", option, " needs a whole number ", what, "from ", std::to_string(low), " to ",
                         std::to_string(high), ", not '", value, "'"})};
}

// --help's lines of an option. The page shows no --help: its build leaves them out.
#ifdef PELMORVIAN_NO_HELP
#define HELP(text) std::string_view()
#else
#define HELP(text) std::string_view(text)
#endif

constexpr Section kWindow = Section::kWindow;
constexpr Section kHeadless = Section::kHeadless;
// Lines of a section that are no option's.
constexpr OptionRow note(Section section, std::string_view text) {
  return {{}, {}, {}, Runs::kAny, section, text, nullptr};
}

// In the order of --help and of the messages that list them.
constexpr OptionRow kOptionRows[] = {
    {"help", {}, {}, Runs::kAny, {}, {}, nullptr},
    {"version", {}, {}, Runs::kAny, {}, {}, nullptr},
    {"headless",
     {},
     {},
     Runs::kAny,
     {},
     {},
     [](Options& o, const std::string&) {
       o.headless = true;
       return Outcome::done();
     }},
    {"scale", "N", "N", Runs::kWindow, kWindow,
     HELP("whole-number zoom of the 640x480 screen (default: largest that fits)"),
     [](Options& o, const std::string& v) { return setCount(o.run.scale, "scale", "", 1, 16, v); }},
    {"mute",
     {},
     {},
     Runs::kWindow,
     kWindow,
     HELP("no sound; tones keep their timing"),
     [](Options& o, const std::string&) {
       o.run.mute = true;
       return Outcome::done();
     }},
    {"plot-rate", "N", "N", Runs::kWindow, kWindow,
     HELP("key polls per second while plotting (default 5000; 0: unpaced)"),
     [](Options& o, const std::string& v) { return setCount(o.run.plotRate, "plot-rate", "", 0, 100'000'000, v); }},
    {"record", "FILE", "FILE", Runs::kWindow, kWindow,
     HELP("when the program ends, write every key it took as a key script "
          "that replays the session exactly (headless or in the window)"),
     [](Options& o, const std::string& v) { return setPath(o.recordPath, "record", v); }},
    note(kWindow, HELP("--keys, --keys-file without --headless: replay the script in the window, then "
                       "hand over the keyboard; a key pressed meanwhile stops the replay")),
    {"replay-delay",
     "MS",
     {},
     Runs::kWindow,
     kWindow,
     HELP("pause between replayed keys (default 150)"),
     [](Options& o, const std::string& v) {
       o.replayDelayGiven = true;
       return setCount(o.run.replayDelay, "replay-delay", "of milliseconds ", 0, 60'000, v);
     }},
    note(kWindow, HELP("In the window F11 or Alt+Enter toggles full screen, F12 saves a PNG screenshot "
                       "and Ctrl+L plays the curves' audio trace.")),
    {"keys",
     "SCRIPT",
     {},
     Runs::kAny,
     kHeadless,
     HELP("keys to type: characters, {named keys}, {{ for '{', "
          "names in any case; {after N} to let the N-th non-waiting poll "
          "take the next key (at the end of the last script: to end the "
          "run there); {# comment}, {caption TEXT}, {pause} and "
          "{goal primary|secondary TYPE A P H,V} are not keys"),
     [](Options& o, const std::string& v) {
       o.scripts.push_back({false, v});
       return Outcome::done();
     }},
    {"keys-file",
     "FILE",
     {},
     Runs::kAny,
     kHeadless,
     HELP("the same, read from a file (several scripts run in order; "
          "all of them together hold at most 1,048,576 keys)"),
     [](Options& o, const std::string& v) {
       o.scripts.push_back({true, v});
       return v.empty() ? Outcome(Failure{"--keys-file needs a file name, not an empty one"}) : Outcome::done();
     }},
    {"screenshot", "F", "OUT.png", Runs::kHeadless, kHeadless, HELP("write the final screen as an 8-bit palette PNG"),
     [](Options& o, const std::string& v) { return setPath(o.screenshotPath, "screenshot", v); }},
    {"text", "F", "OUT.txt", Runs::kHeadless, kHeadless, HELP("write the final text grid and its attributes"),
     [](Options& o, const std::string& v) { return setPath(o.textPath, "text", v); }},
    {"tones", "F", "OUT.txt", Runs::kHeadless, kHeadless, HELP("write one \"FREQUENCY DURATION\" line per tone"),
     [](Options& o, const std::string& v) { return setPath(o.tonesPath, "tones", v); }},
    {"sonify", "F", "OUT.wav", Runs::kHeadless, kHeadless,
     HELP("write the final screen's curves as an audio trace: each swept "
          "in 4 s, pitch 440 Hz * 2^(y/4), a tick at each zero (WAV, mono)"),
     [](Options& o, const std::string& v) { return setPath(o.sonifyPath, "sonify", v); }},
    {"sonify-seconds", "N", "N", Runs::kHeadless, kHeadless,
     HELP("how long --sonify sweeps each curve: 2, 4 (the default) or 8 seconds"),
     [](Options& o, const std::string& v) {
       long seconds = 0;
       const auto* speed = std::find(std::begin(kSweepSpeeds), std::end(kSweepSpeeds),
                                     parseCount(v, 1, 8, seconds) ? static_cast<double>(seconds) : 0.0);
       if (speed == std::end(kSweepSpeeds))
         return Outcome(Failure{joined({"--sonify-seconds needs 2, 4 or 8, not '", v, "'"})});
       o.sonifySeconds = *speed;
       return Outcome::done();
     }},
    {"captions",
     {},
     {},
     Runs::kHeadless,
     kHeadless,
     HELP("write each {caption TEXT} to standard error as it is reached"),
     [](Options& o, const std::string&) {
       o.captions = true;
       return Outcome::done();
     }},
    {"check",
     {},
     {},
     Runs::kHeadless,
     kHeadless,
     HELP("check a lesson before class: on standard output, each at its line and column, every "
          "answer refused, every command that changed nothing, every key dropped and every error "
          "shown; then the captions and step points reached and the final state (exit 1 with a finding)"),
     [](Options& o, const std::string&) {
       o.check = true;
       return Outcome::done();
     }},
    {"check-answers",
     {},
     {},
     Runs::kHeadless,
     kHeadless,
     HELP("check a class's answers saved after a challenge: each --keys-file replayed by itself, "
          "one line a file on standard output: its name, the goals met of all and the keys typed "
          "to meet them (exit 1 when a goal is not met)"),
     [](Options& o, const std::string&) {
       o.checkAnswers = true;
       return Outcome::done();
     }},
};

constexpr int kHelpCode = 'h';
constexpr int kVersionCode = 'V';
constexpr int kFirstRowCode = 256;

// getopt_long's table of the rows that are options.
// Made at compile time, as the program's own size is what the page loads first.
constexpr std::size_t kOptionCount = [] {
  std::size_t n = 0;
  for (const OptionRow& r : kOptionRows) n += r.name.empty() ? 0 : 1;
  return n;
}();
constexpr std::array<option, kOptionCount + 1> kLongOptions = [] {
  std::array<option, kOptionCount + 1> out{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
    const OptionRow& r = kOptionRows[i];
    if (r.name.empty()) continue;
    const int code = r.name == "help"      ? kHelpCode
                     : r.name == "version" ? kVersionCode
                                           : kFirstRowCode + static_cast<int>(i);
    // The names are literals, so their data ends in a zero.
    out[at++] = {r.name.data(), r.value.empty() ? no_argument : required_argument, nullptr, code};
  }
  return out;
}();

// "--a, --b and --c": the options of runs `runs` only, in the table's order; made at compile time.
struct Listed {
  std::array<char, 160> text{};
  std::size_t size = 0;
};
template <Runs runs>
constexpr Listed kListed = [] {
  const auto counts = [](const OptionRow& r) { return !r.name.empty() && r.runs == runs; };
  std::size_t left = 0;
  for (const OptionRow& r : kOptionRows) left += counts(r) ? 1 : 0;
  Listed out;
  const auto add = [&out](std::string_view part) {
    for (const char c : part) out.text[out.size++] = c;
  };
  for (const OptionRow& r : kOptionRows) {
    if (!counts(r)) continue;
    add("--");
    add(r.name);
    --left;
    add(left == 0 ? "" : left == 1 ? " and " : ", ");
  }
  return out;
}();
template <Runs runs>
constexpr std::string_view listed() {
  return {kListed<runs>.text.data(), kListed<runs>.size};
}

std::vector<std::string> usageWords(Runs runs) {
  std::vector<std::string> words;
  for (const OptionRow& r : kOptionRows) {
    if (r.name.empty() || r.runs != runs || r.section == Section::kNone || (r.usageValue.empty() && !r.value.empty()))
      continue;
    if (r.name == "check-answers") continue;  // a form of its own
    std::string word = "[--";
    word += r.name;
    if (!r.usageValue.empty()) word.append(" ").append(r.usageValue);
    words.push_back(word + "]");
  }
  return words;
}

// Lines of `words` after `first` (a line's start), joined by blanks and wrapped before column 80
// under `indent` blanks.
void wrapWords(std::string& out, std::string first, const std::vector<std::string>& words, std::size_t indent) {
  std::string line = std::move(first);
  std::size_t start = line.size();  // where the words of this line begin
  for (const std::string& word : words) {
    if (line.size() > start && line.size() + 1 + word.size() > 80) {
      out += line + '\n';
      line.assign(indent, ' ');
      start = indent;
    } else if (line.size() > start) {
      line += ' ';
    }
    line += word;
  }
  out += line + '\n';
}

// `text` wrapped as wrapWords wraps its words, one at each blank.
void wrapHelp(std::string& out, std::string first, std::string_view text, std::size_t indent) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  wrapWords(out, std::move(first), words, indent);
}

// The named keys as a list: {Enter}, {Esc}, ..., {F1}..{F10}.
std::string namedKeyList() {
  std::string out;
  std::string_view firstFunctionKey;
  std::string_view lastFunctionKey;
  for (const NamedKey& n : kNamedKeys) {
    if (n.name.size() > 1 && n.name[0] == 'F' && n.name[1] >= '0' && n.name[1] <= '9') {
      if (firstFunctionKey.empty()) firstFunctionKey = n.name;
      lastFunctionKey = n.name;
    } else {
      out.append(out.empty() ? "{" : ", {").append(n.name).append("}");
    }
  }
  if (!firstFunctionKey.empty()) {
    out.append(", {").append(firstFunctionKey).append("}..{").append(lastFunctionKey).append("}");
  }
  return out;
}

std::string helpSection(Section section) {
  constexpr std::size_t kColumn = 19;
  std::string out = section == kWindow ? "Window:\n" : "Headless:\n";
  for (const OptionRow& r : kOptionRows) {
    if (r.section != section) continue;
    if (r.name.empty()) {
      // A note on options hangs under their descriptions; any other is a paragraph.
      wrapHelp(out, "  ", r.help, r.help.starts_with("--") ? kColumn : 2);
      continue;
    }
    std::string line = "  --";
    line += r.name;
    if (!r.value.empty()) line.append(" ").append(r.value);
    line.append(line.size() < kColumn ? kColumn - line.size() : 1, ' ');
    std::string help(r.help);
    if (const std::size_t at = help.find("{named keys}"); at != std::string::npos) {
      help.replace(at, std::string_view("{named keys}").size(), namedKeyList());
    }
    wrapHelp(out, line, help, kColumn);
  }
  return out;
}

}  // namespace

std::string usageText() {
  const std::string program = "pelmorvian-grapher";
  const std::size_t indent = 7 + program.size() + 1;
  std::string out;
  wrapWords(out, "Usage: " + program + " ", usageWords(Runs::kWindow), indent);
  out += std::string(indent, ' ') + "[--keys SCRIPT | --keys-file FILE [--replay-delay MS]]\n";
  out += "       " + program + " --headless --keys SCRIPT [--keys-file FILE]\n";
  wrapWords(out, std::string(indent, ' '), usageWords(Runs::kHeadless), indent);
  out += "       " + program + " --headless --check-answers --keys-file FILE\n";
  out += std::string(indent, ' ') + "[--keys-file FILE]...\n";
  return out +
         "\n"
         "An interactive grapher of trigonometric functions, driven by F1 to F8.\n"
         "\n" +
         helpSection(kWindow) + "\n" + helpSection(kHeadless) +
         "\n"
         "The web page of the same program adds an Explore panel: sliders that type F7\n"
         "edits, Trace (Alt+T: the arrow keys read the curve's values aloud) and Listen\n"
         "(Alt+L: the audio trace --sonify writes).\n"
         "\n"
         "  -h, --help, -V, --version\n"
         "Options take their value as --scale 2 or --scale=2; -- ends the options.\n"
         "An output replaces its file whole, from a hidden\n"
         ".NAME.pelmorvian-PLACE-PID-XXXXXX beside it; a later write there from the same\n"
         "PID namespace and machine (PLACE) removes those of a writer killed outright.\n"
         "Exit codes: 0 normal end, 1 fatal error, --check's findings or a goal not met,\n"
         "2 bad command line or key script.\n"
         "\n"
         "Report bugs to <grapher@pelmorvian.org> with the key script that shows them.\n";
}

std::string versionText() {
  return std::string("pelmorvian-grapher ") + PELMORVIAN_VERSION +
         "\n"
         "Copyright (C) 2026 The Pelmorvian Function Grapher developers\n"
         "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

namespace {

// What getopt_long says of what it refused (its code, optopt, argv[optind - 1]), in its words.
// Refusing a long option it has moved optind past that word; optopt names no long option then.
std::string getoptMessage(int code, int refused, const std::string& word) {
  const auto named = [](int val) -> const char* {
    for (const option* o = kLongOptions.data(); o->name; ++o) {
      if (o->val == val) return o->name;
    }
    return nullptr;
  };
  if (code == ':') {
    if (const char* name = named(refused)) return std::string("option '--") + name + "' requires an argument";
    return std::string("option requires an argument -- '") + static_cast<char>(refused) + "'";
  }
  // -h and -V are valid: a refused 'h' or 'V' is --help=... or --version=..., a long option.
  if (const char* name = named(refused)) return std::string("option '--") + name + "' doesn't allow an argument";
  if (refused != 0) return std::string("invalid option -- '") + static_cast<char>(refused) + "'";
  const std::string typed = word.substr(2, word.find('=') - 2);
  std::vector<std::string> matches;
  for (const option* o = kLongOptions.data(); o->name && !typed.empty(); ++o) {
    if (std::string_view(o->name).substr(0, typed.size()) == typed)
      matches.push_back(std::string("'--") + o->name + "'");
  }
  if (matches.size() < 2) return "unrecognized option '" + word + "'";
  std::sort(matches.begin(), matches.end());
  std::string message = "option '" + word + "' is ambiguous; possibilities:";
  for (const std::string& m : matches) message += " " + m;
  return message;
}

}  // namespace

Result<Options> parseOptions(const std::vector<std::string>& args, LessonSource lessons) {
  Options o;
  // getopt_long takes C strings it may permute; these copies are its own.
  std::vector<std::string> words{"pelmorvian-grapher"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  bool windowOption = false;
  bool headlessOutput = false;
  opterr = 0;  // getopt would print them itself, unescaped and without the hint
  optind = 0;  // start afresh: the parser keeps its place between calls
  for (;;) {
    const int code = getopt_long(argc, argv.data(), ":hV", kLongOptions.data(), nullptr);
    if (code == -1) break;
    // As in coreutils, the first of --help, --version and an error wins.
    if (code == kHelpCode) {
      o.help = true;
      return o;
    }
    if (code == kVersionCode) {
      o.version = true;
      return o;
    }
    const auto row = static_cast<std::size_t>(code - kFirstRowCode);
    if (code < kFirstRowCode || row >= std::size(kOptionRows)) {  // ':' or '?'
      return Failure{getoptMessage(code, optopt, argv[static_cast<std::size_t>(optind - 1)]) + " (see --help)"};
    }
    const OptionRow& r = kOptionRows[row];
    if (const Outcome taken = r.take(o, optarg ? optarg : ""); !taken) return Failure{taken.error()};
    windowOption = windowOption || r.runs == Runs::kWindow;
    headlessOutput = headlessOutput || r.runs == Runs::kHeadless;
  }
  if (optind < argc) {
    return Failure{"unexpected argument '" + words[static_cast<std::size_t>(optind)] + "' (see --help)"};
  }
  if (o.headless && windowOption) {
    return Failure{joined({listed<Runs::kWindow>(), " are for the window, not --headless"})};
  }
  if (!o.headless && headlessOutput) return Failure{joined({listed<Runs::kHeadless>(), " need --headless"})};
  if (o.headless && o.scripts.empty()) return Failure{"--headless needs --keys SCRIPT or --keys-file FILE"};
  if (o.checkAnswers) {
    if (o.check) return Failure{"--check-answers checks each file by itself, not with --check"};
    if (std::any_of(o.scripts.begin(), o.scripts.end(), [](const Options::ScriptSource& s) { return !s.isFile; })) {
      return Failure{"--check-answers checks files: --keys-file FILE for each answer, not --keys"};
    }
    if (!o.screenshotPath.empty() || !o.textPath.empty() || !o.tonesPath.empty() || !o.sonifyPath.empty() ||
        o.captions) {
      return Failure{
          "--check-answers writes its table alone; --screenshot, --text, --tones, --sonify and --captions are "
          "for one run"};
    }
  }
  // Its places are lines and columns of one script.
  if (o.check && o.scripts.size() > 1) {
    return Failure{joined({"--check checks one key script, not ", std::to_string(o.scripts.size())})};
  }
  if (o.replayDelayGiven && o.scripts.empty() && lessons == LessonSource::kCommandLine) {
    return Failure{"--replay-delay needs --keys SCRIPT or --keys-file FILE to replay"};
  }
  return o;
}

}  // namespace pelmorvian
