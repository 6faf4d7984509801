// Command-line parsing.
#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace pelmorvian {
namespace {

bool parseCount(const std::string& text, long low, long high, long& out) {
  long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

std::string usageText() {
  return "Usage: pelmorvian-grapher [--scale N] [--mute] [--plot-rate N] [--record FILE]\n"
         "                          [--keys SCRIPT | --keys-file FILE [--replay-delay MS]]\n"
         "       pelmorvian-grapher --headless --keys SCRIPT [--keys-file FILE]\n"
         "                          [--screenshot OUT.png] [--text OUT.txt] [--tones OUT.txt]\n"
         "                          [--sonify OUT.wav] [--captions]\n"
         "\n"
         "An interactive grapher of trigonometric functions, driven by F1 to F8.\n"
         "\n"
         "Window:\n"
         "  --scale N        whole-number zoom of the 640x480 screen (default: largest that fits)\n"
         "  --mute           no sound; tones keep their timing\n"
         "  --plot-rate N    key polls per second while plotting (default 5000; 0: unpaced)\n"
         "  --record FILE    when the program ends, write every key it took as a key script\n"
         "                   that replays the session exactly (headless or in the window)\n"
         "  --keys, --keys-file without --headless: replay the script in the window, then\n"
         "                   hand over the keyboard; a key pressed meanwhile stops the replay\n"
         "  --replay-delay MS pause between replayed keys (default 150)\n"
         "  In the window F11 or Alt+Enter toggles full screen, F12 saves a PNG screenshot\n"
         "  and Ctrl+L plays the curves' audio trace.\n"
         "\n"
         "Headless:\n"
         "  --keys SCRIPT    keys to type: characters, {F1}..{F10}, {Enter}, {Esc},\n"
         "                   {Backspace}, {Left}, {Right}, {Up}, {Down}, {{ for '{',\n"
         "                   names in any case; {after N} to let the N-th non-waiting poll\n"
         "                   take the next key (at the end of the last script: to end the\n"
         "                   run there); {# comment}, {caption TEXT} and {pause} are not keys\n"
         "  --keys-file FILE the same, read from a file (several scripts run in order;\n"
         "                   all of them together hold at most 1 MiB)\n"
         "  --screenshot F   write the final screen as an 8-bit palette PNG\n"
         "  --text F         write the final text grid and its attributes\n"
         "  --tones F        write one \"FREQUENCY DURATION\" line per tone\n"
         "  --sonify F       write the final screen's curves as an audio trace: each swept\n"
         "                   in 4 s, pitch 440 Hz * 2^(y/4), a tick at each zero (WAV, mono)\n"
         "  --captions       write each {caption TEXT} to standard error as it is reached\n"
         "\n"
         "The web page of the same program adds an Explore panel: sliders that type F7\n"
         "edits, Trace (Alt+T: the arrow keys read the curve's values aloud) and Listen\n"
         "(Alt+L: the audio trace --sonify writes).\n"
         "\n"
         "  -h, --help, -V, --version\n"
         "Options take their value as --scale 2 or --scale=2; -- ends the options.\n"
         "Exit codes: 0 normal end, 1 fatal error, 2 bad command line or key script.\n"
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

enum OptionCode : int {
  kHelp = 'h',
  kVersionCode = 'V',
  kHeadless = 256,
  kKeys,
  kKeysFile,
  kScreenshot,
  kText,
  kTones,
  kSonify,
  kCaptions,
  kScale,
  kMute,
  kPlotRate,
  kRecord,
  kReplayDelay,
};

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersionCode},
    {"headless", no_argument, nullptr, kHeadless},
    {"keys", required_argument, nullptr, kKeys},
    {"keys-file", required_argument, nullptr, kKeysFile},
    {"screenshot", required_argument, nullptr, kScreenshot},
    {"text", required_argument, nullptr, kText},
    {"tones", required_argument, nullptr, kTones},
    {"sonify", required_argument, nullptr, kSonify},
    {"captions", no_argument, nullptr, kCaptions},
    {"scale", required_argument, nullptr, kScale},
    {"mute", no_argument, nullptr, kMute},
    {"plot-rate", required_argument, nullptr, kPlotRate},
    {"record", required_argument, nullptr, kRecord},
    {"replay-delay", required_argument, nullptr, kReplayDelay},
    {nullptr, 0, nullptr, 0},
};

// What getopt_long says of what it refused (its code, optopt, argv[optind - 1]), in its words.
// Refusing a long option it has moved optind past that word; optopt names no long option then.
std::string getoptMessage(int code, int refused, const std::string& word) {
  const auto named = [](int val) -> const char* {
    for (const option* o = kLongOptions; o->name; ++o) {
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
  for (const option* o = kLongOptions; o->name && !typed.empty(); ++o) {
    if (std::string_view(o->name).substr(0, typed.size()) == typed)
      matches.push_back(std::string("'--") + o->name + "'");
  }
  if (matches.size() < 2) return "unrecognized option '" + word + "'";
  std::sort(matches.begin(), matches.end());
  std::string message = "option '" + word + "' is ambiguous; possibilities:";
  for (const std::string& m : matches) message += " " + m;
  return message;
}

// The file an option names: given once, and not empty.
std::string setPath(std::string& path, const std::string& option, const std::string& value) {
  // One file per output: a second one would silently replace the first.
  if (!path.empty()) return option + " is given twice";
  if (value.empty()) return option + " needs a file name, not an empty one";
  path = value;
  return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, LessonSource lessons) {
  ParsedOptions parsed;
  Options& o = parsed.options;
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
    const int code = getopt_long(argc, argv.data(), ":hV", kLongOptions, nullptr);
    if (code == -1) break;
    const std::string value = optarg ? optarg : "";
    std::string& error = parsed.error;
    switch (code) {
      // As in coreutils, the first of --help, --version and an error wins.
      case kHelp:
        o.help = true;
        return parsed;
      case kVersionCode:
        o.version = true;
        return parsed;
      case kHeadless:
        o.headless = true;
        break;
      case kKeys:
        o.scripts.push_back({false, value});
        break;
      case kKeysFile:
        if (value.empty()) error = "--keys-file needs a file name, not an empty one";
        o.scripts.push_back({true, value});
        break;
      case kScreenshot:
        error = setPath(o.screenshotPath, "--screenshot", value);
        headlessOutput = true;
        break;
      case kText:
        error = setPath(o.textPath, "--text", value);
        headlessOutput = true;
        break;
      case kTones:
        error = setPath(o.tonesPath, "--tones", value);
        headlessOutput = true;
        break;
      case kSonify:
        error = setPath(o.sonifyPath, "--sonify", value);
        headlessOutput = true;
        break;
      case kCaptions:
        o.captions = true;
        headlessOutput = true;
        break;
      case kRecord:
        error = setPath(o.recordPath, "--record", value);
        windowOption = true;
        break;
      case kScale: {
        long n = 0;
        if (!parseCount(value, 1, 16, n)) error = "--scale needs a whole number from 1 to 16, not '" + value + "'";
        o.scale = static_cast<int>(n);
        windowOption = true;
        break;
      }
      case kPlotRate:
        if (!parseCount(value, 0, 100'000'000, o.plotRate)) {
          error = "--plot-rate needs a whole number from 0 to 100000000, not '" + value + "'";
        }
        windowOption = true;
        break;
      case kReplayDelay:
        if (!parseCount(value, 0, 60'000, o.replayDelay)) {
          error = "--replay-delay needs a whole number of milliseconds from 0 to 60000, not '" + value + "'";
        }
        o.replayDelayGiven = true;
        windowOption = true;
        break;
      case kMute:
        o.mute = true;
        windowOption = true;
        break;
      default:  // ':' or '?'
        error = getoptMessage(code, optopt, argv[static_cast<std::size_t>(optind - 1)]) + " (see --help)";
        break;
    }
    if (!error.empty()) return parsed;
  }
  if (optind < argc) {
    parsed.error = "unexpected argument '" + words[static_cast<std::size_t>(optind)] + "' (see --help)";
    return parsed;
  }
  if (o.help || o.version) return parsed;
  if (o.headless && windowOption) {
    parsed.error = "--scale, --mute, --plot-rate, --record and --replay-delay are for the window, not --headless";
  } else if (!o.headless && headlessOutput) {
    parsed.error = "--screenshot, --text, --tones, --sonify and --captions need --headless";
  } else if (o.headless && o.scripts.empty()) {
    parsed.error = "--headless needs --keys SCRIPT or --keys-file FILE";
  } else if (o.replayDelayGiven && o.scripts.empty() && lessons == LessonSource::kCommandLine) {
    parsed.error = "--replay-delay needs --keys SCRIPT or --keys-file FILE to replay";
  }
  return parsed;
}

}  // namespace pelmorvian
