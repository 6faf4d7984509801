// Command-line parsing.
#include "app/options.h"

#include <charconv>

namespace pelmorvian {
namespace {

bool parseCount(const std::string& text, long low, long high, long& out) {
  long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// The path an output option sets, or nothing for any other option.
std::string* outputPath(Options& o, const std::string& option) {
  if (option == "--screenshot") return &o.screenshotPath;
  if (option == "--text") return &o.textPath;
  if (option == "--tones") return &o.tonesPath;
  return nullptr;
}

}  // namespace

std::string usageText() {
  return "Usage: pelmorvian-grapher [--scale N] [--mute] [--plot-rate N]\n"
         "       pelmorvian-grapher --headless --keys SCRIPT [--keys-file FILE]\n"
         "                          [--screenshot OUT.png] [--text OUT.txt] [--tones OUT.txt]\n"
         "\n"
         "An interactive grapher of trigonometric functions, driven by F1 to F8.\n"
         "\n"
         "Window:\n"
         "  --scale N        whole-number zoom of the 640x480 screen (default: largest that fits)\n"
         "  --mute           no sound; tones keep their timing\n"
         "  --plot-rate N    key polls per second while plotting (default 5000; 0: unpaced)\n"
         "  In the window F11 or Alt+Enter toggles full screen and F12 saves a PNG screenshot.\n"
         "\n"
         "Headless:\n"
         "  --keys SCRIPT    keys to type: characters, {F1}..{F10}, {Enter}, {Esc},\n"
         "                   {Backspace}, {Left}, {Right}, {Up}, {Down}, {{ for '{',\n"
         "                   {after N} to let the N-th non-waiting poll take the next key\n"
         "  --keys-file FILE the same, read from a file (several scripts run in order;\n"
         "                   all of them together hold at most 1 MiB)\n"
         "  --screenshot F   write the final screen as an 8-bit palette PNG\n"
         "  --text F         write the final text grid and its attributes\n"
         "  --tones F        write one \"FREQUENCY DURATION\" line per tone\n"
         "\n"
         "  --help, --version\n"
         "Exit codes: 0 normal end, 1 fatal error, 2 bad command line or key script.\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  bool windowOption = false;
  bool headlessOption = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        parsed.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--keys" || a == "--keys-file") {
      if (!value(v)) return parsed;
      if (a == "--keys-file" && v.empty()) {
        parsed.error = "--keys-file needs a file name, not an empty one";
        return parsed;
      }
      o.scripts.push_back({a == "--keys-file", v});
      headlessOption = true;
    } else if (std::string* out = outputPath(o, a)) {
      if (!value(v)) return parsed;
      // One file per output: a second one would silently replace the first.
      if (!out->empty()) {
        parsed.error = a + " is given twice";
        return parsed;
      }
      if (v.empty()) {
        parsed.error = a + " needs a file name, not an empty one";
        return parsed;
      }
      *out = v;
      headlessOption = true;
    } else if (a == "--scale") {
      long n = 0;
      if (!value(v)) return parsed;
      if (!parseCount(v, 1, 16, n)) {
        parsed.error = "--scale needs a whole number from 1 to 16, not '" + v + "'";
        return parsed;
      }
      o.scale = static_cast<int>(n);
      windowOption = true;
    } else if (a == "--plot-rate") {
      if (!value(v)) return parsed;
      if (!parseCount(v, 0, 100'000'000, o.plotRate)) {
        parsed.error = "--plot-rate needs a whole number from 0 to 100000000, not '" + v + "'";
        return parsed;
      }
      windowOption = true;
    } else if (a == "--mute") {
      o.mute = true;
      windowOption = true;
    } else {
      parsed.error = "unknown option '" + a + "' (see --help)";
      return parsed;
    }
  }
  if (o.help || o.version) return parsed;
  if (o.headless && windowOption) {
    parsed.error = "--scale, --mute and --plot-rate are for the window, not --headless";
  } else if (!o.headless && headlessOption) {
    parsed.error = "--keys, --keys-file, --screenshot, --text and --tones need --headless";
  } else if (o.headless && o.scripts.empty()) {
    parsed.error = "--headless needs --keys SCRIPT or --keys-file FILE";
  }
  return parsed;
}

}  // namespace pelmorvian
