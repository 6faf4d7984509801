// The pelmorvian-grapher command line, run as a process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <numbers>
#include <sstream>
#include <vector>

#include "backends/common/key_names.h"
#include "backends/headless/headless_platform.h"
#include "backends/output/png_io.h"
#include "support/read_file.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;
using testing::fileText;
using testing::writeFile;

struct Result {
  int exitCode = -1;  // -1 when the program was killed
  std::string out;
  std::string err;
};

// Runs a shell command line and collects its output; stderr goes through a file in a temporary
// folder of its own, removed again.
Result runShell(const std::string& commandLine) {
  std::string folder = (fs::temp_directory_path() / "pelmorvian-cli-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return {};
  const std::string errFile = (fs::path(folder) / "stderr").string();
  const std::string command = "{ " + commandLine + "\n} 2>" + errFile;
  Result r;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  r.err = fileText(errFile);
  fs::remove_all(folder);
  return r;
}

// Runs the binary with arguments (already shell-quoted) and collects its output.
Result run(const std::string& args) { return runShell(std::string(PELMORVIAN_BINARY) + " " + args); }

// The same after shell commands that set its limits.
Result runLimited(const std::string& limits, const std::string& args) {
  return runShell(limits + "; exec " + PELMORVIAN_BINARY + " " + args);
}

// text as one word for the shell.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The names in a folder, sorted.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Address space limits (`ulimit -v`) cannot be used under AddressSanitizer, which reserves far
// more than any limit allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimitsWork = false;
#else
constexpr bool kAddressLimitsWork = true;
#endif
#else
constexpr bool kAddressLimitsWork = true;
#endif

constexpr std::size_t kMiB = 1024 * 1024;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmorvian-cli-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(CliTest, HelpAndVersion) {
  const Result help = run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("{after N}"), std::string::npos);
  EXPECT_NE(help.out.find("TYPE A P H,V}"), std::string::npos);
  EXPECT_NE(help.out.find("at most 1,048,576 keys"), std::string::npos);
  EXPECT_NE(help.out.find("Report bugs to <grapher@pelmorvian.org>"), std::string::npos);
  for (const char* flag : {"--version", "-V"}) {
    const Result version = run(flag);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), std::string("pelmorvian-grapher ") + PELMORVIAN_VERSION);
    EXPECT_NE(version.out.find("Copyright (C) "), std::string::npos);
    EXPECT_NE(version.out.find("GPL version 2 or later"), std::string::npos);
    EXPECT_NE(version.out.find("NO WARRANTY"), std::string::npos);
  }
  EXPECT_EQ(run("-h").out, help.out);
}

// Every option --help names is in the man page and in the completion's list, and --help's lines
// fit a terminal.
TEST_F(CliTest, TheManPageAndTheCompletionKnowEveryOption) {
  const std::string help = run("--help").out;
  std::vector<std::string> names;
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) || help[end] == '-')) ++end;
    if (end > at + 2 && std::find(names.begin(), names.end(), help.substr(at, end - at)) == names.end())
      names.push_back(help.substr(at, end - at));
  }
  const std::string manPage = fileText(std::string(PELMORVIAN_DOCS) + "/pelmorvian-grapher.1.in");
  // The words the completion offers where an option may stand.
  const std::string completion = fileText(std::string(PELMORVIAN_DOCS) + "/../data/pelmorvian-grapher.bash-completion");
  const std::size_t from = completion.find("compgen -W \"--help") + 12;
  std::istringstream listed(completion.substr(from, completion.find('"', from) - from));
  std::vector<std::string> offered{std::istream_iterator<std::string>(listed), {}};
  std::sort(offered.begin(), offered.end());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(offered, sorted);
  EXPECT_NE(std::find(names.begin(), names.end(), "--plot-rate"), names.end());
  for (const std::string& name : names) {
    std::string roff;  // as roff writes it: \-\-plot\-rate
    for (const char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manPage.find(roff), std::string::npos) << name << " is not in the man page";
  }
  for (std::size_t start = 0, end = 0; start < help.size(); start = end + 1) {
    end = std::min(help.find('\n', start), help.size());
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

// --help, the man page and the README's table of the key-script language name every named key
// (the function keys as a range).
TEST_F(CliTest, EveryNamedKeyIsNamedInTheHelpAndTheDocuments) {
  const std::string help = run("--help").out;
  const std::string manPage = fileText(std::string(PELMORVIAN_DOCS) + "/pelmorvian-grapher.1.in");
  const std::string readme = fileText(std::string(PELMORVIAN_DOCS) + "/../README.md");
  std::string joined;  // --help's lines as one, so that a name wrapped over two still counts
  for (const char c : help) joined += c == '\n' ? ' ' : c;
  for (const NamedKey& n : kNamedKeys) {
    const std::string name = std::string("{").append(n.name).append("}");
    if (n.name.starts_with('F') && n.name != "F1" && n.name != "F10") continue;
    EXPECT_NE(joined.find(name), std::string::npos) << name << " is not in --help";
    EXPECT_NE(manPage.find(name), std::string::npos) << name << " is not in the man page";
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name << " is not in the README";
  }
}

// Values after = as well as after a blank; -- ends the options, and nothing may follow it.
TEST_F(CliTest, OptionsTakeTheirValueEitherWay) {
  const std::string script = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";
  const Result spaced = run("--headless --keys '" + script + "' --text " + path("a.txt"));
  const Result joined = run("--headless --keys='" + script + "' --text=" + path("b.txt"));
  EXPECT_EQ(spaced.exitCode, 0) << spaced.err;
  EXPECT_EQ(joined.exitCode, 0) << joined.err;
  EXPECT_EQ(fileText(path("a.txt")), fileText(path("b.txt")));
  const Result operand = run("--headless --keys x -- --text " + path("c.txt"));
  EXPECT_EQ(operand.exitCode, 2);
  EXPECT_EQ(operand.err, "pelmorvian-grapher: unexpected argument '--text' (see --help)\n");
  EXPECT_FALSE(fs::exists(path("c.txt")));
}

TEST_F(CliTest, BadCommandLinesGetOneLineAndExitCode2) {
  for (const char* args :
       {"--bogus", "--scale", "--scale 0", "--scale x", "--scale 2x", "--plot-rate -1", "--headless", "--text t.txt",
        "--scale=0", "--mute=1", "--replay-delay 5", "--headless --keys x --record r.txt",
        "--keys x --replay-delay 99999999", "stray", "--headless --keys '' --scale 2", "--headless --mute --keys ''",
        "--headless --keys-file /nonexistent/file", "--captions --keys x", "--check --keys x"}) {
    const Result r = run(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("pelmorvian-grapher: ", 0), 0u) << r.err;
  }
}

// getopt's own words for what it refuses, on the program's one line with its hint; the first of
// --help, --version and an error decides.
TEST_F(CliTest, RefusedOptionsAreNamedAsGetoptNamesThem) {
  struct Case {
    std::string args;
    int exitCode;
    std::string err;  // without the program's name
    std::string outStart;
  };
  const std::string hint = " (see --help)";
  const std::vector<Case> cases = {
      {"--sc 2", 2, "option '--sc' is ambiguous; possibilities: '--scale' '--screenshot'" + hint, ""},
      {"--he=x", 2, "option '--he=x' is ambiguous; possibilities: '--headless' '--help'" + hint, ""},
      {"--mute=yes", 2, "option '--mute' doesn't allow an argument" + hint, ""},
      {"--help=x", 2, "option '--help' doesn't allow an argument" + hint, ""},
      {"--scale", 2, "option '--scale' requires an argument" + hint, ""},
      {"--mute --sca", 2, "option '--scale' requires an argument" + hint, ""},
      {"--x", 2, "unrecognized option '--x'" + hint, ""},
      {"--=2", 2, "unrecognized option '--=2'" + hint, ""},
      {quote("--\x1b[2J"), 2, "unrecognized option '--\\e[2J'" + hint, ""},
      {"-q", 2, "invalid option -- 'q'" + hint, ""},
      {"-qh", 2, "invalid option -- 'q'" + hint, ""},
      {"--bogus --help", 2, "unrecognized option '--bogus'" + hint, ""},
      {"--scale 0 --help", 2, "--scale needs a whole number from 1 to 16, not '0'", ""},
      {"--help --bogus", 0, "", "Usage: "},
      {"-hq --sc", 0, "", "Usage: "},
      {"stray --help", 0, "", "Usage: "},
      {"--version --help", 0, "", "pelmorvian-grapher "},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_EQ(r.err, c.err.empty() ? "" : "pelmorvian-grapher: " + c.err + "\n") << c.args;
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << c.args;
  }
}

TEST_F(CliTest, ABadScriptRunsNothingAndNamesTheFault) {
  const std::string shot = path("never.png");
  const Result r = run("--headless --keys '{F6}ab{F13}' --screenshot " + shot);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "pelmorvian-grapher: --keys: unknown key {F13} at line 1, column 7; the nearest known name is {F1}\n");
  EXPECT_FALSE(fs::exists(shot));
  const Result euro = run("--headless --keys 'x€'");
  EXPECT_EQ(euro.exitCode, 2);
  EXPECT_NE(euro.err.find("U+20AC"), std::string::npos);
  EXPECT_NE(euro.err.find("line 1, column 2"), std::string::npos);
  // A script that ends the run before another one.
  const Result ended = run("--headless --keys '{F1}{after 5}' --keys x --screenshot " + shot);
  EXPECT_EQ(ended.exitCode, 2);
  EXPECT_EQ(ended.err,
            "pelmorvian-grapher: --keys: its last {after 5} ends the run, but another key script follows it\n");
  EXPECT_FALSE(fs::exists(shot));
  // Scripts good alone but not one after another: refused, never run with no keys at all.
  const Result joined = run("--headless --keys 'x{pause}' --keys '{after 3}y' --screenshot " + shot);
  EXPECT_EQ(joined.exitCode, 2);
  EXPECT_EQ(joined.err,
            "pelmorvian-grapher: the key scripts read one after another: {pause} at line 1, column 2 comes before "
            "{after 3}: a replay cannot stop in the middle of a plot\n");
  EXPECT_FALSE(fs::exists(shot));
}

// Bytes from a key file or the command line reach stderr escaped: none a terminal takes as a
// command, and a NUL cuts nothing short.
TEST_F(CliTest, MessagesShowControlBytesEscaped) {
  const std::string keys = path("keys.txt");
  struct Case {
    std::string script;  // the key file's content
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"{\x1b]0;PWNED\x07}", "--keys-file " + quote(keys),
       keys + ": unknown key {\\e]0;PWNED\\a} at line 1, column 1; the nearest known name is {Down}"},
      {std::string("{a\0b}", 5), "--keys-file " + quote(keys),
       keys + ": unknown key {a\\0b} at line 1, column 1; the nearest known name is {Esc}"},
      {"", "--keys-file " + quote(path("\x9bJ")),
       "cannot read the key file " + path("\\x9bJ") + ": No such file or directory"},
      {"", "--scale " + quote("\x1b[2J\xc2\x9b\\"),
       "--scale needs a whole number from 1 to 16, not '\\e[2J\\xc2\\x9b\\\\'"},
  };
  for (const Case& c : cases) {
    writeFile(keys, c.script);
    const Result r = run("--headless " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_EQ(r.err, "pelmorvian-grapher: " + c.message + "\n") << c.args;
    EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end() - 1, [](char b) { return b >= 0x20 && b < 0x7F; })) << r.err;
  }
}

TEST_F(CliTest, WritesScreenshotTextAndTonesThatMatchTheInProcessRun) {
  writeFile(path("keys.txt"), "{F8}n\n{Enter}\n{F5}");
  const Result r = run("--headless --keys '{F9}' --keys-file " + path("keys.txt") + " --screenshot " + path("s.png") +
                       " --text " + path("s.txt") + " --tones " + path("t.txt"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  testing::Session s("{F9}{F8}n{Enter}{F5}");
  s.run();

  const auto png = readPalettePng(path("s.png"));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 640);
  EXPECT_EQ(png->height, 480);
  ASSERT_EQ(png->palette.size(), 16u);
  EXPECT_EQ(png->palette[6], (std::array<std::uint8_t, 3>{170, 170, 0}));
  EXPECT_EQ(png->palette[8], (std::array<std::uint8_t, 3>{85, 85, 85}));
  EXPECT_EQ(png->palette[9], (std::array<std::uint8_t, 3>{85, 85, 255}));
  EXPECT_EQ(png->palette[15], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), s.fb().pixels.begin()));

  const std::string text = fileText(path("s.txt"));
  EXPECT_EQ(text, screenText(s.fb()));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 61);
  EXPECT_EQ(fileText(path("t.txt")), "");
}

// Two lessons as Notepad saves them (a byte-order mark, Windows line ends), one after the other:
// the screen of the keys alone.
TEST_F(CliTest, KeyFilesFromNotepadReplayAsTheirKeys) {
  writeFile(path("one.keys"), "\xEF\xBB\xBF{F1}sin{Enter}\r\n2{Enter}\r\n360{Enter}\r\n");
  writeFile(path("two.keys"),
            "\xEF\xBB\xBF"
            "0,0{Enter}\r\n3{Enter}\r\n");
  const Result r = run("--headless --keys-file " + path("one.keys") + " --keys-file " + path("two.keys") + " --text " +
                       path("s.txt"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  testing::Session s("{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}");
  s.run();
  EXPECT_EQ(fileText(path("s.txt")), screenText(s.fb()));
}

TEST_F(CliTest, F8AnsweredYesEndsWithExitCode0AndTheFilesWritten) {
  const Result r = run("--headless --keys '{F8}y{Enter}{F5}' --text " + path("s.txt"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(fileText(path("s.txt")).find("ARE YOU SURE? y"), std::string::npos);
}

// Captions go to stderr as the run reaches them, only with --captions; the screen is the same.
TEST_F(CliTest, CaptionsAreWrittenAsTheRunReachesThem) {
  writeFile(path("lesson.keys"),
            "{# amplitude}{caption Look: the sine}{F1}sin{enter}2{ENTER}360{Enter}0,0{Enter}{pause}\n"
            "{caption Twice as tall}{f7}4{Enter}{caption}{caption Fin}");
  const Result with =
      run("--headless --keys-file " + path("lesson.keys") +
          " --captions --keys '{caption Quitting}{F8}y{Enter}{caption Not reached}' --text " + path("a.txt"));
  EXPECT_EQ(with.exitCode, 0);
  EXPECT_EQ(with.err, "Look: the sine\nTwice as tall\nFin\nQuitting\n");
  const Result without = run("--headless --keys-file " + path("lesson.keys") + " --text " + path("b.txt"));
  EXPECT_EQ(without.err, "");
  run("--headless --keys '{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}{F7}4{Enter}' --text " + path("c.txt"));
  EXPECT_EQ(fileText(path("b.txt")), fileText(path("c.txt")));
}

TEST_F(CliTest, AnUnwritableOutputIsAnError) {
  const Result r = run("--headless --keys '' --screenshot /nonexistent/dir/s.png");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("/nonexistent/dir/s.png"), std::string::npos);
}

// A reader gone (a pipe or FIFO closed by the other end) and a file-size limit fail the write they
// stop with its own message; the other outputs are still written and the run ends with 1.
TEST_F(CliTest, ABrokenPipeOrAFileSizeLimitFailsItsWriteAlone) {
  const std::string script = quote("{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}");
  const std::string fifo = quote(path("fifo"));
  // The shell opens the FIFO's writing end, waits until its one reader has left, then runs.
  const Result piped =
      runShell("mkfifo " + fifo + "; (exec <" + fifo + ") & exec >" + fifo + "; wait; exec " + PELMORVIAN_BINARY +
               " --headless --keys " + script + " --text - --tones " + quote(path("tones.txt")));
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_EQ(piped.err, "pelmorvian-grapher: -: Broken pipe\n");
  ASSERT_EQ(run("--headless --keys " + script + " --tones " + quote(path("expected.txt"))).exitCode, 0);
  EXPECT_EQ(fileText(path("tones.txt")), fileText(path("expected.txt")));

  // 512-byte blocks: the screenshot is larger, the tones are not.
  const Result limited = runLimited("ulimit -f 1", "--headless --keys " + script + " --screenshot " +
                                                       quote(path("big.png")) + " --tones " + quote(path("small.txt")));
  EXPECT_EQ(limited.exitCode, 1);
  EXPECT_EQ(limited.err, std::string("pelmorvian-grapher: ").append(path("big.png")).append(": File too large\n"));
  EXPECT_FALSE(fs::exists(path("big.png")));
  EXPECT_TRUE(fs::exists(path("small.txt")));
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"expected.txt", "fifo", "small.txt", "tones.txt"}));
}

// As a shell's redirect would, a user's write is refused where the file's mode and ACL do not let
// the user write; a file of another owner or group the user may write is written in place, its
// owner, group, mode and ACL kept. The user is a bare number of no account (setpriv).
TEST_F(CliTest, AFileTheUserMayNotWriteIsRefusedAndAForeignOneKeepsItsOwner) {
  if (::geteuid() != 0 || runShell("command -v setpriv && command -v setfacl").exitCode != 0) {
    GTEST_SKIP() << "needs root, setpriv and setfacl";
  }
  constexpr int kUser = 54321;
  const std::string asUser = "setpriv --reuid=54321 --regid=54321 --clear-groups ";
  if (runShell(asUser + "test -x " + quote(PELMORVIAN_BINARY)).exitCode != 0) {
    GTEST_SKIP() << "user " << kUser << " cannot run " << PELMORVIAN_BINARY
                 << ": a folder above it is closed to others";
  }
  const fs::path home = dir / "user";
  fs::create_directories(home);
  ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
  // Under a TMPDIR others cannot search (mode 700) the user reaches its folder only where it is
  // bound elsewhere, in a mount namespace of the run's own.
  std::string reach;
  fs::path seen = home;
  if (runShell(asUser + "test -w " + quote(home.string())).exitCode != 0) {
    if (runShell("unshare -m true").exitCode != 0 || !fs::is_directory("/mnt")) {
      GTEST_SKIP() << "user " << kUser << " cannot reach " << home
                   << " (a folder above it is closed to others) and unshare -m cannot bind it over /mnt";
    }
    reach = "unshare -m sh -c 'mount --bind \"$1\" /mnt && shift && exec \"$@\"' sh " + quote(home.string()) + " ";
    seen = "/mnt";
  }
  struct File {
    std::string name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string acl;      // setfacl's entries, if any
    std::string refusal;  // empty: written
  };
  const std::vector<File> files{
      {"mine-read-only.txt", kUser, kUser, 0444, "", "Permission denied"},
      {"roots.txt", 0, 0, 0644, "", "Permission denied"},
      {"roots-acl-denies.txt", 0, 0, 0666, "u:54321:r", "Permission denied"},
      {"roots-acl-grants.txt", 0, 0, 0644, "u:54321:rw", ""},
      {"mine-in-roots-group.txt", kUser, 0, 0664, "", ""},
  };
  const std::string script = quote("{F1}sin{Enter}");
  ASSERT_EQ(run("--headless --keys " + script + " --text " + quote(path("expected.txt"))).exitCode, 0);
  for (const File& f : files) {
    const std::string file = (home / f.name).string();
    writeFile(file, "old\n");
    ASSERT_EQ(::chown(file.c_str(), f.owner, f.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), f.mode), 0);
    if (!f.acl.empty()) {
      ASSERT_EQ(runShell("setfacl -m " + f.acl + " " + quote(file)).exitCode, 0);
    }
    const std::string aclBefore = runShell("getfacl -cp " + quote(file)).out;
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string target = (seen / f.name).string();
    const Result r =
        runShell(reach + asUser + PELMORVIAN_BINARY + " --headless --keys " + script + " --text " + quote(target));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    if (f.refusal.empty()) {
      EXPECT_EQ(r.exitCode, 0) << f.name << ": " << r.err;
      EXPECT_EQ(fileText(file), fileText(path("expected.txt"))) << f.name;
    } else {
      EXPECT_EQ(r.exitCode, 1) << f.name;
      EXPECT_EQ(r.err, std::string("pelmorvian-grapher: ").append(target).append(": ").append(f.refusal).append("\n"));
      EXPECT_EQ(fileText(file), "old\n") << f.name;
    }
    EXPECT_EQ(status.st_uid, f.owner) << f.name;
    EXPECT_EQ(status.st_gid, f.group) << f.name;
    EXPECT_EQ(status.st_mode, before.st_mode) << f.name;
    EXPECT_EQ(runShell("getfacl -cp " + quote(file)).out, aclBefore) << f.name;
  }
  EXPECT_EQ(listing(home).size(), files.size());

  // The user's own writable file in a folder only root may write: written where it stands, as
  // the user's `echo > file` writes it; a new file there is refused.
  const fs::path locked = home / "locked";
  fs::create_directories(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  const std::string mine = (locked / "mine.txt").string();
  writeFile(mine, "old\n");
  ASSERT_EQ(::chown(mine.c_str(), kUser, kUser), 0);
  struct stat before {};
  ASSERT_EQ(::stat(mine.c_str(), &before), 0);
  const Result written = runShell(reach + asUser + PELMORVIAN_BINARY + " --headless --keys " + script + " --text " +
                                  quote((seen / "locked" / "mine.txt").string()));
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(fileText(mine), fileText(path("expected.txt")));
  struct stat after {};
  ASSERT_EQ(::stat(mine.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const std::string fresh = (seen / "locked" / "new.txt").string();
  const Result refused =
      runShell(reach + asUser + PELMORVIAN_BINARY + " --headless --keys " + script + " --text " + quote(fresh));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "pelmorvian-grapher: " + fresh + ": Permission denied\n");
  EXPECT_EQ(listing(locked), (std::vector<std::string>{"mine.txt"}));
}

// Standard descriptors closed at start stay closed to the program's writes: no output lands
// where one of them was, and a write to one fails as before.
TEST_F(CliTest, ClosedStandardDescriptorsTakeNoOutput) {
  const Result r = runShell("exec 0<&- 1>&-; " + std::string(PELMORVIAN_BINARY) + " --headless --keys " +
                            quote("{F1}sin{Enter}") + " --text " + quote(path("screen.txt")) + " --tones -");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "pelmorvian-grapher: -: Bad file descriptor\n");
  ASSERT_EQ(run("--headless --keys " + quote("{F1}sin{Enter}") + " --text " + quote(path("expected.txt"))).exitCode, 0);
  EXPECT_EQ(fileText(path("screen.txt")), fileText(path("expected.txt")));
}

TEST_F(CliTest, HelpAndVersionThatCannotBeWrittenAreAnError) {
  for (const char* args : {"--help >/dev/full", "--version >/dev/full"}) {
    const Result r = run(args);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_EQ(r.err, "pelmorvian-grapher: cannot write to standard output: No space left on device\n") << args;
  }
}

TEST_F(CliTest, AnAfterCountOutOfRangeSaysSo) {
  for (const char* count : {"0", "1000000000001", "99999999999999999999"}) {
    const Result r = run(std::string("--headless --keys 'a{after ") + count + "}b'");
    EXPECT_EQ(r.exitCode, 2) << count;
    EXPECT_EQ(r.err, std::string("pelmorvian-grapher: --keys: {after ") + count +
                         "} is out of range (N from 1 to 1000000000000) at line 1, column 2\n");
  }
}

// A key file that cannot be read, or key scripts over the limit, stop the run before it starts.
TEST_F(CliTest, KeyScriptsThatCannotBeReadWholeRunNothing) {
  // The limit counts keys: line ends are none, and a key's text may be long.
  const std::string most = path("most.txt"), over = path("over.txt"), shot = path("never.png");
  const std::string lines = path("lines.txt"), text = path("text.txt");
  writeFile(most, std::string(kMiB, 'a'));
  writeFile(over, std::string(kMiB + 1, 'a'));
  writeFile(lines, std::string(kMiB, '\n') + "{F5}");
  writeFile(text, std::string(32 * kMiB + 1, '\n'));
  const std::string limit = "the key scripts may hold 1,048,576 keys (32 MiB of text) in all; ";
  struct Case {
    std::string limits;  // shell commands run first, or ""
    std::string args;
    std::string message;
  };
  std::vector<Case> cases = {
      {"", "--keys-file " + quote(dir.string()), "cannot read the key file " + dir.string() + ": Is a directory"},
      {"", "--keys-file /proc/self/mem", "cannot read the key file /proc/self/mem: Input/output error"},
      {"", "--keys-file " + quote(path("missing")),
       "cannot read the key file " + path("missing") + ": No such file or directory"},
      {"", "--keys-file " + quote(over), limit + over + " goes past it"},
      {"", "--keys-file " + quote(most) + " --keys x", limit + "--keys goes past it"},
      {"", "--keys x --keys-file " + quote(most), limit + most + " goes past it"},
      {"", "--keys-file " + quote(text), limit + text + " goes past it"},
  };
  // Read without a limit, /dev/zero used up all memory and aborted.
  if (kAddressLimitsWork)
    cases.push_back({"ulimit -v 400000", "--keys-file /dev/zero", limit + "/dev/zero goes past it"});
  for (const Case& c : cases) {
    const std::string args = "--headless " + c.args + " --screenshot " + quote(shot);
    const Result r = c.limits.empty() ? run(args) : runLimited(c.limits, args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(r.err, "pelmorvian-grapher: " + c.message + "\n") << args;
    EXPECT_FALSE(fs::exists(shot)) << args;
  }
  // Exactly the limit is allowed, and a megabyte of line ends with a key after it.
  for (const std::string& allowed : {most, lines}) {
    const Result r = run("--headless --keys-file " + quote(allowed) + " --screenshot " + quote(shot));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
    fs::remove(shot);
  }
}

// Many small key files cost no more memory than one file of their bytes.
TEST_F(CliTest, ManySmallKeyFilesRunInLittleMemory) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
  writeFile(path("k"), "\n");
  std::string args;
  for (int i = 0; i < 20'000; ++i) args += "--keys-file k\n";
  writeFile(path("args"), args);
  const Result r = runLimited("cd " + quote(dir.string()) + " && ulimit -v 262144", "--headless $(cat args)");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Out of memory is a fatal error with a message, not an abort: a megabyte of keys under an address
// space limit just above what a run with no keys needs.
TEST_F(CliTest, RunningOutOfMemoryEndsWithExitCode1AndOneLine) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
  const auto runsWithin = [](long kib) {
    return runLimited("ulimit -v " + std::to_string(kib), "--headless --keys ''");
  };
  long low = 1024, high = 1024 * 1024;  // KiB: too little, and surely enough
  ASSERT_EQ(runsWithin(high).exitCode, 0);
  while (high - low > 1024) {
    const long mid = (low + high) / 2;
    (runsWithin(mid).exitCode == 0 ? high : low) = mid;
  }
  const std::string keys = path("keys.txt");
  writeFile(keys, std::string(kMiB, 'a'));
  const Result r = runLimited("ulimit -v " + std::to_string(high + 4096), "--headless --keys-file " + quote(keys));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "pelmorvian-grapher: out of memory\n");
}

// Each case names one output that cannot be written. A file already there keeps its content to the
// byte, and nothing else is left in its folder.
TEST_F(CliTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::string old = "the earlier good file\n";
  const std::string keyFile = path("keys.txt");
  writeFile(keyFile, "{F7}");  // a beep, so that there are tones to write
  // A file size limit makes each write past 1 KiB fail as a full disk would.
  const std::string sizeLimit = "trap '' XFSZ; ulimit -f 2";
  struct Case {
    std::string limits;
    std::string option;
    std::string target;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {sizeLimit, "--screenshot", path("s.png"), "File too large"},
      {sizeLimit, "--text", path("s.txt"), "File too large"},
      {"", "--screenshot", keyFile + "/s.png", "Not a directory"},
      {"", "--text", path("missing/s.txt"), "No such file or directory"},
      {"", "--screenshot", "/dev/full", "No space left on device"},
      {"", "--text", "/dev/full", "No space left on device"},
      {"", "--tones", "/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    const bool inFolder = c.target.rfind(dir.string(), 0) == 0 && fs::is_directory(fs::path(c.target).parent_path());
    if (inFolder) writeFile(c.target, old);
    const std::vector<std::string> before = listing(dir);
    const std::string args = "--headless --keys-file " + quote(keyFile) + " " + c.option + " " + quote(c.target);
    const Result r = c.limits.empty() ? run(args) : runLimited(c.limits, args);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_EQ(r.err, "pelmorvian-grapher: " + c.target + ": " + c.reason + "\n") << args;
    if (inFolder) {
      EXPECT_EQ(fileText(c.target), old) << args;
    }
    EXPECT_EQ(listing(dir), before) << args;
  }
  // A file with another name too is written in place: the limit is found before its first byte.
  writeFile(path("linked.txt"), old);
  fs::create_hard_link(path("linked.txt"), path("other-name.txt"));
  const Result linked =
      runLimited(sizeLimit, "--headless --keys-file " + quote(keyFile) + " --text " + quote(path("linked.txt")));
  EXPECT_EQ(linked.exitCode, 1);
  EXPECT_EQ(linked.err, "pelmorvian-grapher: " + path("linked.txt") + ": File too large (the old content is kept)\n");
  EXPECT_EQ(fileText(path("other-name.txt")), old);
}

// A full disk, made as a small file system of its own where one can be mounted.
TEST_F(CliTest, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::string disk = path("disk"), out = path("out");
  fs::create_directories(disk);
  fs::create_directories(out);
  const std::string script =
      "mount -t tmpfs -o size=16k tmpfs " + quote(disk) + " || exit 99; cd " + quote(disk) +
      " && echo 'the earlier good file' >s.png && { head -c 1000000 /dev/zero >fill 2>/dev/null; true; } && " +
      PELMORVIAN_BINARY + " --headless --keys '{F9}' --screenshot s.png; code=$?; cp s.png " + quote(out) +
      "/s.png; ls -A >" + quote(out) + "/listing; exit $code";
  const Result r = runShell("unshare -rm sh -c " + quote(script));
  if (r.exitCode == 99 || !fs::exists(out + "/listing")) GTEST_SKIP() << "no tmpfs can be mounted here: " << r.err;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "pelmorvian-grapher: s.png: No space left on device\n");
  EXPECT_EQ(fileText(out + "/s.png"), "the earlier good file\n");
  EXPECT_EQ(fileText(out + "/listing"), "fill\ns.png\n");
}

// Killed part way through a write (here by the file size limit's signal), the old file is whole.
TEST_F(CliTest, AWriteKilledPartWayLeavesTheOldFileWhole) {
  const std::string shot = path("s.png");
  writeFile(shot, "the earlier good file\n");
  const Result r = runLimited("ulimit -f 2", "--headless --keys '{F9}' --screenshot " + quote(shot));
  // Killed unless the signal is ignored where the tests run: then the write fails instead.
  EXPECT_NE(r.exitCode, 0) << r.err;
  EXPECT_EQ(fileText(shot), "the earlier good file\n");
}

TEST_F(CliTest, OutputsReplaceOldFilesWholeKeepTheirPermissionsAndLeaveNothingElse) {
  writeFile(path("s.png"), "old");
  fs::permissions(path("s.png"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Result r = run("--headless --keys '{F9}' --screenshot " + quote(path("s.png")) + " --text " +
                       quote(path("s.txt")) + " --tones " + quote(path("t.txt")));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(readPalettePng(path("s.png")).has_value());
  EXPECT_EQ(fs::status(path("s.png")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"s.png", "s.txt", "t.txt"}));
  // A device is written where it is; several outputs may share it.
  const Result shared = run("--headless --keys '{F9}' --text /dev/stdout --tones /dev/stdout");
  EXPECT_EQ(shared.exitCode, 0) << shared.err;
  EXPECT_EQ(shared.out, fileText(path("s.txt")));
}

// A standard stream is the program's own descriptor: outputs sent to it follow each other there,
// into a file as into a pipe. A file that is also named would replace what they wrote.
TEST_F(CliTest, OutputsToAStandardStreamFollowEachOther) {
  const std::string script = "--headless --keys '{F9}{F7}' ";
  const Result apart = run(script + "--text " + quote(path("s.txt")) + " --tones " + quote(path("t.txt")));
  ASSERT_EQ(apart.exitCode, 0) << apart.err;
  ASSERT_NE(fileText(path("t.txt")), "");
  const std::string both = fileText(path("s.txt")) + fileText(path("t.txt"));
  const std::string log = path("log"), keys = path("keys.txt");
  writeFile(keys, "{F9}{F7}");
  struct Case {
    std::string before;  // the log's content first
    std::string args;
    int exitCode;
    std::string log;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"", script + "--text /dev/stdout --tones /dev/stdout >" + quote(log), 0, both, ""},
      {"earlier\n", script + "--text - --tones /dev/fd/1 >>" + quote(log), 0, "earlier\n" + both, ""},
      {"",
       "--headless --keys-file /dev/stdin --text /dev/stdout --tones /dev/stderr <" + quote(keys) + " >" + quote(log) +
           " 2>&1",
       0, both, ""},
      {"", script + "--text /dev/stdout --tones " + quote(log) + " >" + quote(log), 2, "",
       "pelmorvian-grapher: --text and --tones name the same file (" + log + ")\n"},
  };
  for (const Case& c : cases) {
    writeFile(log, c.before);
    const Result r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(fileText(log), c.log) << c.args;
  }
}

// Outputs that name one file, or the key file, and empty or repeated names are refused before
// anything runs; the key file is untouched.
TEST_F(CliTest, ClashingFileNamesAreRefusedBeforeAnythingRuns) {
  const std::string keys = path("keys.txt"), out = path("o.txt");
  writeFile(keys, "{F9}");
  fs::create_hard_link(keys, path("hard.txt"));
  fs::create_symlink(keys, path("soft.txt"));
  // Links to a file not there yet, one through the other: an output there is written at b.png.
  fs::create_symlink("b.png", path("a.wav"));
  fs::create_symlink("a.wav", path("c.wav"));
  const std::string k = " --keys-file " + quote(keys) + " ";
  struct Case {
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--keys '' --screenshot " + out + " --text " + out + " --tones " + out,
       "--screenshot and --text name the same file (" + out + ")"},
      {"--keys '' --text " + out + " --tones " + dir.string() + "/./o.txt",
       "--text and --tones name the same file (" + dir.string() + "/./o.txt)"},
      {k + "--text " + keys, "--text " + keys + " would overwrite the key file " + keys},
      {k + "--tones " + dir.string() + "//keys.txt",
       "--tones " + dir.string() + "//keys.txt would overwrite the key file " + keys},
      {k + "--screenshot " + path("hard.txt"),
       "--screenshot " + path("hard.txt") + " would overwrite the key file " + keys},
      {k + "--text " + path("soft.txt"), "--text " + path("soft.txt") + " would overwrite the key file " + keys},
      {"--keys '' --sonify " + path("a.wav") + " --screenshot " + path("b.png"),
       "--screenshot and --sonify name the same file (" + path("a.wav") + ")"},
      {"--keys '' --text " + path("c.wav") + " --tones " + path("b.png"),
       "--text and --tones name the same file (" + path("b.png") + ")"},
      {k + "--screenshot " + out + " --screenshot " + path("p.png"), "--screenshot is given twice"},
      {k + "--screenshot ''", "--screenshot needs a file name, not an empty one"},
      {k + "--text ''", "--text needs a file name, not an empty one"},
      {k + "--tones ''", "--tones needs a file name, not an empty one"},
      {"--keys-file ''", "--keys-file needs a file name, not an empty one"},
  };
  for (const Case& c : cases) {
    const Result r = run("--headless " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_EQ(r.err, "pelmorvian-grapher: " + c.message + "\n") << c.args;
    EXPECT_EQ(fileText(keys), "{F9}") << c.args;
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"a.wav", "c.wav", "hard.txt", "keys.txt", "soft.txt"})) << c.args;
  }
}

// The samples of a mono 16-bit WAV file, after checking its header says so.
std::vector<std::int16_t> wavSamples(const std::string& bytes) {
  const auto u32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const auto u16 = [&bytes](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 1);  // mono
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(u16(44 + 2 * i));
  return samples;
}

// The mean frequency of the samples in [from, to): rising zero crossings, placed between samples.
double frequencyBetween(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  std::vector<double> crossings;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      crossings.push_back(static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]));
    }
  }
  if (crossings.size() < 2) return 0;
  return static_cast<double>(crossings.size() - 1) / ((crossings.back() - crossings.front()) / 44100);
}

TEST_F(CliTest, SonifyWritesEachCurvesPitchAsAWav) {
  // 2 sin x, then a linked cos x: two sweeps of 4 s with half a second between.
  const std::string keys =
      "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}1{Enter}{F1}y{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}";
  const Result r = run("--headless --keys " + quote(keys) + " --sonify " + path("trace.wav"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::int16_t> samples = wavSamples(fileText(path("trace.wav")));
  ASSERT_EQ(samples.size(), 44100u * 17 / 2);
  struct Curve {
    std::size_t start;
    double (*y)(double);
  };
  const Curve curves[] = {{0, [](double x) { return 2 * std::sin(x * std::numbers::pi / 180); }},
                          {44100 * 9 / 2, [](double x) { return std::cos(x * std::numbers::pi / 180); }}};
  int checked = 0;
  for (const Curve& c : curves) {
    for (int x = -705; x <= 705; x += 15) {
      const double y = c.y(x);
      if (std::fabs(y) < 0.2) continue;  // a zero's tick sounds there
      // 20 ms about the moment the sweep reaches x: 1440 degrees in 4 s.
      const auto at = c.start + static_cast<std::size_t>((x + 720) / 360.0 * 44100);
      const double heard = frequencyBetween(samples, at - 441, at + 441);
      EXPECT_NEAR(heard, 440 * std::exp2(y / 4), 440 * std::exp2(y / 4) * 0.005) << "x = " << x;
      ++checked;
    }
  }
  EXPECT_GT(checked, 150);
  // Between the sweeps, silence.
  EXPECT_TRUE(
      std::all_of(samples.begin() + 44100 * 4, samples.begin() + 44100 * 9 / 2, [](std::int16_t v) { return v == 0; }));
}

TEST_F(CliTest, SonifyIsSilentOffTheScreenAndRefusesWithoutACurve) {
  // A vertical shift of 6: the whole curve lies above the graph.
  const Result above =
      run("--headless --keys '{F1}sin{Enter}1{Enter}360{Enter}0,6{Enter}1{Enter}' --sonify " + path("a.wav"));
  ASSERT_EQ(above.exitCode, 0) << above.err;
  const std::vector<std::int16_t> samples = wavSamples(fileText(path("a.wav")));
  EXPECT_EQ(samples.size(), 44100u * 4);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t v) { return v == 0; }));

  const Result none = run("--headless --keys '{F5}' --sonify " + path("n.wav"));
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "pelmorvian-grapher: --sonify: no curve to sound; the run ends with no function defined\n");
  EXPECT_FALSE(fs::exists(path("n.wav")));
  EXPECT_EQ(run("--sonify " + path("w.wav")).exitCode, 2);
}

// How rough a tone in [from, to) sounds at `hertz`: the RMS of its steps over what a sine of that
// pitch and RMS steps by, 2 sin(pi f / rate). 1 for a sine; more with higher harmonics.
double roughnessBetween(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to, double hertz) {
  double power = 0;
  double stepPower = 0;
  for (std::size_t i = from; i < to; ++i) {
    power += static_cast<double>(s[i]) * s[i];
    if (i > from) stepPower += (static_cast<double>(s[i]) - s[i - 1]) * (static_cast<double>(s[i]) - s[i - 1]);
  }
  const double rms = std::sqrt(power / static_cast<double>(to - from));
  const double stepRms = std::sqrt(stepPower / static_cast<double>(to - from - 1));
  return stepRms / (rms * 2 * std::sin(std::numbers::pi * hertz / 44100));
}

// The amplitude (of full scale) of the 2 kHz in the samples [from, to), under a Hann window.
double twoKilohertzBetween(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double re = 0;
  double im = 0;
  double weights = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double u = static_cast<double>(i - from) / static_cast<double>(to - from);
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * u);
    const double angle = 2 * std::numbers::pi * 2000 * static_cast<double>(i - from) / 44100;
    re += w * s[i] / 32767 * std::cos(angle);
    im -= w * s[i] / 32767 * std::sin(angle);
    weights += w;
  }
  return 2 * std::hypot(re, im) / weights;
}

// sec x, then a linked -cos x: off the screen about each pole of the first, below the axis at the
// second's ends, and no zero at any edge.
const std::string kSecantAndCosine =
    "{F1}sec{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}{F1}y{Enter}cos{Enter}-1{Enter}360{Enter}0,0{Enter}";

TEST_F(CliTest, SonifySweepsInTwoFourOrEightSeconds) {
  struct Case {
    std::string option;
    std::size_t samples;  // two sweeps and half a second between
  };
  const Case cases[] = {
      {"--sonify-seconds 2", 198450}, {"--sonify-seconds=4", 374850}, {"", 374850}, {"--sonify-seconds 8", 727650}};
  for (const Case& c : cases) {
    const Result r =
        run("--headless --keys " + quote(kSecantAndCosine) + " --sonify " + path("s.wav") + " " + c.option);
    ASSERT_EQ(r.exitCode, 0) << c.option << ": " << r.err;
    EXPECT_EQ(wavSamples(fileText(path("s.wav"))).size(), c.samples) << c.option;
  }
  for (const char* refused : {"3", "0", "16", "4.0", "x", ""}) {
    const Result r = run("--headless --keys x --sonify " + path("r.wav") + " --sonify-seconds " + quote(refused));
    EXPECT_EQ(r.exitCode, 2) << refused;
    EXPECT_EQ(r.err, std::string("pelmorvian-grapher: --sonify-seconds needs 2, 4 or 8, not '") + refused + "'\n");
    EXPECT_FALSE(fs::exists(path("r.wav")));
  }
  // --help names the three, its words apart however its lines wrap.
  const std::string help = run("--help").out;
  EXPECT_NE(help.find("--sonify-seconds N"), std::string::npos);
  EXPECT_NE(help.find(" 8 seconds\n"), std::string::npos) << help;
  EXPECT_EQ(run("--sonify-seconds 2").err,
            "pelmorvian-grapher: --screenshot, --text, --tones, --sonify, --sonify-seconds, --captions, --check and "
            "--check-answers need --headless\n");
}

// Every stretch of sound fades in and out: at each sweep's start and end and about each stretch
// off the screen. A fade of 5 ms keeps the first and last millisecond of a sound under a tenth of
// its level, so a step there stays under 2 % of full scale; a tone at its full level steps by up
// to 7 % (the hollow wave's steepest, at 440 Hz), and one cut off by up to its level, 50 %.
TEST_F(CliTest, SonifyFadesInAndOutAtEveryEdge) {
  constexpr int kLargestEdgeStep = 655;  // 2 % of 32767
  constexpr std::size_t kMillisecond = 44;
  for (const int seconds : {2, 4, 8}) {
    const Result r = run("--headless --keys " + quote(kSecantAndCosine) + " --sonify " + path("e.wav") +
                         " --sonify-seconds " + std::to_string(seconds));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::int16_t> s = wavSamples(fileText(path("e.wav")));
    ASSERT_FALSE(s.empty());
    // The silences: a millisecond or more of zeros.
    std::vector<std::pair<std::size_t, std::size_t>> silences;
    for (std::size_t i = 0; i < s.size();) {
      std::size_t end = i;
      while (end < s.size() && s[end] == 0) ++end;
      if (end - i >= kMillisecond) silences.emplace_back(i, end);
      i = std::max(end, i + 1);
    }
    // Off the screen where |sec x| > 4, about x = -630, -450, ..., 630; then the gap between the sweeps.
    const double perDegree = seconds * 44100.0 / 1440;
    std::vector<double> middles;
    for (int pole = -630; pole <= 630; pole += 180) middles.push_back((pole + 720) * perDegree);
    middles.push_back((seconds + 0.25) * 44100);
    ASSERT_EQ(silences.size(), middles.size()) << seconds << " s";
    std::vector<std::size_t> edges{0, s.size()};
    for (std::size_t k = 0; k < silences.size(); ++k) {
      const auto [from, to] = silences[k];
      EXPECT_NEAR((static_cast<double>(from) + static_cast<double>(to)) / 2, middles[k], 2 * perDegree)
          << seconds << " s, silence " << k;
      edges.push_back(from);
      edges.push_back(to);
    }
    for (const std::size_t edge : edges) {
      int largest = 0;
      const std::size_t from = edge > kMillisecond ? edge - kMillisecond : 0;
      for (std::size_t i = from + 1; i < std::min(edge + kMillisecond, s.size()); ++i)
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
      EXPECT_LT(largest, kLargestEdgeStep) << seconds << " s, at sample " << edge;
    }
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
  }
}

// Above the axis a sine, below it a hollower wave: rougher at the same pitch.
TEST_F(CliTest, SonifySoundsValuesBelowTheAxisInAnotherTimbre) {
  const Result r =
      run("--headless --keys '{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}1{Enter}' --sonify " + path("t.wav"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::int16_t> s = wavSamples(fileText(path("t.wav")));
  ASSERT_EQ(s.size(), 176400u);
  int above = 0;
  int below = 0;
  for (int x = -705; x <= 705; x += 15) {
    const double y = 2 * std::sin(x * std::numbers::pi / 180);
    if (std::fabs(y) < 0.5) continue;
    const auto at = static_cast<std::size_t>((x + 720) / 360.0 * 44100);
    const double hertz = frequencyBetween(s, at - 441, at + 441);
    const double rough = roughnessBetween(s, at - 441, at + 441, hertz);
    if (y > 0) {
      EXPECT_LT(rough, 1.05) << "x = " << x;
      ++above;
    } else {
      EXPECT_GT(rough, 1.25) << "x = " << x;
      ++below;
    }
  }
  EXPECT_GT(above, 30);
  EXPECT_GT(below, 30);
}

// sin x crosses zero at -720, -540, ..., 720: a tick at each, the last one in the sweep's last 5 ms;
// none at its maxima and minima.
TEST_F(CliTest, SonifyTicksAtEveryZeroTheEndsIncluded) {
  for (const int seconds : {2, 4, 8}) {
    const Result r = run("--headless --keys '{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}' --sonify " +
                         path("z.wav") + " --sonify-seconds " + std::to_string(seconds));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::int16_t> s = wavSamples(fileText(path("z.wav")));
    ASSERT_EQ(s.size(), static_cast<std::size_t>(seconds) * 44100);
    const std::size_t tick = 220;  // 5 ms
    for (int x = -720; x <= 720; x += 90) {
      const auto at = static_cast<std::size_t>(std::lround((x + 720) / 1440.0 * seconds * 44100));
      const std::size_t from = std::min(at, s.size() - tick);
      const double amplitude = twoKilohertzBetween(s, from, from + tick);
      if (x % 180 == 0) {
        EXPECT_GT(amplitude, 0.2) << seconds << " s, x = " << x;
      } else {
        EXPECT_LT(amplitude, 0.02) << seconds << " s, x = " << x;
      }
    }
  }
}

// --check replays a lesson and lists each finding at its line and column, then the captions and
// step points reached and the final state; exit 1 with a finding, 0 without.
TEST_F(CliTest, CheckListsEachFindingAtItsPlace) {
  const std::string primary = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";
  const std::string sine2 =
      "state: primary SIN amp. 2, period 360, h. shift 0, v. shift 0; secondary none; color set 2; ";
  const std::string options = "density 1; connect OFF; summation OFF; link OFF";
  const std::string none = "state: primary none; secondary none; color set 0; " + options;
  struct Case {
    std::string script;
    std::string out;
    int exitCode;
  };
  const Case cases[] = {
      {"{caption A sine}" + primary + "{pause}\n{caption Twice as tall}{F7}2{Enter}3{Enter}{caption}",
       "2 captions, 1 step point; 0 findings\nstate: primary SIN amp. 3, period 360, h. shift 0, v. shift 0; secondary "
       "none; color set 2; " +
           options + "\n",
       0},
      {"{# typo}\n{F1}sine{Enter}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}",
       "line 2, column 5: FUNCTION TYPE:? refused \"sine\", asked again\n0 captions, 0 step points; 1 finding\n" +
           sine2 + options + "\n",
       1},
      {"{F1}sin{Enter}\r\n{#}2x{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}",
       "line 2, column 4: AMPLITUDE:? refused \"2x\": Redo from start, asked again\n0 captions, 0 step points; 1 "
       "finding\n" +
           sine2 + options + "\n",
       1},
      {primary + "\n{F3}{Enter}",
       "line 2, column 1: {F3} changed nothing: connect stays OFF ({Right} or {Left} switches it)\n0 captions, 0 step "
       "points; 1 finding\n" +
           sine2 + options + "\n",
       1},
      {primary + "\n{F7}2{Enter}2{Enter}",
       "line 2, column 1: {F7} changed nothing: AMPLITUDE:? answered \"2\", the value it had\n0 captions, 0 step "
       "points; 1 finding\n" +
           sine2 + options + "\n",
       1},
      {"{Up}x{F1}s\\n{Enter}",
       "line 1, column 1: {Up} dropped at the command bar\nline 1, column 5: \"x\" dropped at the command bar\n"
       "line 1, column 10: FUNCTION TYPE:? refused \"s\\\\n\", asked again\n0 captions, 0 step points; 3 findings\n"
       "state: primary none; secondary none; color set 0; " +
           options + "; waiting at FUNCTION TYPE:?\n",
       1},
      {primary + "{after 100}x{F4}{Right}{Left}{Enter}",
       "line 1, column 62: \"x\" dropped during the plot\nline 1, column 63: {F4} changed nothing: summation stays "
       "OFF ({Right} or {Left} switches it)\n0 captions, 0 step points; 2 findings\n" +
           sine2 + options + "\n",
       1},
      {"{F7}{Enter}{Esc}",
       "line 1, column 1: {F7} shows \"ERROR!  NO FUNCTION HAS BEEN DEFINED YET.\" and waits for {Esc}\n"
       "line 1, column 5: {Enter} dropped at the error message, which only {Esc} leaves\n0 captions, 0 step points; 2 "
       "findings\n" +
           none + "\n",
       1},
      {"{F8}yes{Enter}{F8}y{Enter}{pause}{caption Never}{F1}",
       "line 1, column 1: {F8} changed nothing: ARE YOU SURE? answered \"yes\", and the program goes on\n"
       "line 1, column 49: the program has ended before this key: 1 key is never read\n0 captions, 0 step points; 2 "
       "findings\n" +
           none + "; ended by {F8}\n",
       1},
  };
  for (const Case& c : cases) {
    writeFile(path("lesson.keys"), c.script);
    const Result r = run("--headless --keys-file " + path("lesson.keys") + " --check");
    EXPECT_EQ(r.out, c.out) << c.script;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
    EXPECT_EQ(r.err, "") << c.script;
  }
  // The same with --keys, beside the other outputs of the run.
  const Result both = run("--headless --keys '" + primary + "{F3}{Enter}' --check --text " + path("t.txt"));
  EXPECT_EQ(both.exitCode, 1);
  EXPECT_EQ(both.out.substr(0, both.out.find('\n')),
            "line 1, column 51: {F3} changed nothing: connect stays OFF ({Right} or {Left} switches it)");
  EXPECT_NE(fileText(path("t.txt")).find("Equation:"), std::string::npos);
  // A script that cannot be read runs nothing and says why, where.
  writeFile(path("bad.keys"), "{F1}sin{Enter}\n  {Tab}");
  const Result bad = run("--headless --keys-file " + path("bad.keys") + " --check");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "pelmorvian-grapher: " + path("bad.keys") +
                         ": unknown key {Tab} at line 2, column 3; the grapher has no use for that key, and no "
                         "script types it\n");
  // Its places are those of one script.
  const Result two = run("--headless --keys x --keys y --check");
  EXPECT_EQ(two.exitCode, 2);
  EXPECT_EQ(two.err, "pelmorvian-grapher: --check checks one key script, not 2\n");
  // A page of findings is listed, the rest counted: 250 stray keys make 200 lines, not 250.
  writeFile(path("stray.keys"), std::string(250, 'x'));
  const Result stray = run("--headless --keys-file " + path("stray.keys") + " --check");
  EXPECT_EQ(stray.exitCode, 1);
  EXPECT_NE(stray.out.find("line 1, column 200: \"x\" dropped at the command bar\nand 50 findings more, not listed\n"
                           "0 captions, 0 step points; 250 findings\n"),
            std::string::npos)
      << stray.out;
  EXPECT_EQ(stray.out.find("column 201"), std::string::npos);
}

// The README's example of --check is what the program says.
TEST_F(CliTest, TheReadmesCheckExampleIsTheProgramsOutput) {
  const std::string readme = fileText(std::string(PELMORVIAN_DOCS) + "/../README.md");
  const std::string command = "```console\n$ pelmorvian-grapher ";
  const std::size_t at = readme.find(command);
  ASSERT_NE(at, std::string::npos);
  const std::size_t args = at + command.size();
  const std::size_t out = readme.find('\n', args) + 1;
  const Result r = run(readme.substr(args, out - 1 - args));
  EXPECT_EQ(r.out, readme.substr(out, readme.find("```", out) - out));
  EXPECT_EQ(r.exitCode, 1);
}

// The shipped lessons have nothing to find; a challenge's goals are the student's to meet, and
// its own keys meet none of them.
TEST_F(CliTest, TheShippedLessonsCheckClean) {
  int challenges = 0;
  for (const auto& entry : fs::directory_iterator(std::string(PELMORVIAN_DOCS) + "/../lessons")) {
    if (entry.path().extension() != ".keys") continue;
    const Result r = run("--headless --keys-file " + quote(entry.path().string()) + " --check");
    EXPECT_NE(r.out.find("; 0 findings\nstate: primary "), std::string::npos) << r.out;
    const std::string text = fileText(entry.path().string());
    std::size_t goals = 0;
    for (std::size_t at = text.find("\n{goal"); at != std::string::npos; at = text.find("\n{goal", at + 1)) ++goals;
    std::size_t notMet = 0;
    for (std::size_t at = r.out.find("): not met\n"); at != std::string::npos;
         at = r.out.find("): not met\n", at + 1)) {
      ++notMet;
    }
    EXPECT_EQ(notMet, goals) << r.out;
    EXPECT_EQ(r.out.find("met after"), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, goals > 0 ? 1 : 0) << entry.path() << "\n" << r.out;
    challenges += goals > 0;
  }
  EXPECT_EQ(challenges, 3);
}

// A student's answer: the lesson as the page saves it after a challenge, the keys typed at each
// goal just after its marks.
struct Answer {
  std::string file;
  const char* lesson;
  std::vector<std::pair<std::string, std::string>> typed;  // a goal's marks, the keys typed there
};

std::string answerText(const Answer& a) {
  std::string text = fileText(std::string(PELMORVIAN_DOCS) + "/../lessons/" + a.lesson + ".keys");
  for (const auto& [marks, keys] : a.typed) {
    const std::size_t at = text.find(marks);
    EXPECT_NE(at, std::string::npos) << marks;
    if (at != std::string::npos) text.insert(at + marks.size(), keys);
  }
  return text;
}

// --check of an answer says of each goal after which key it was met; --check-answers gives a
// class's answers a line each.
TEST_F(CliTest, AnswersSayWhereEachGoalWasMet) {
  const Answer answers[] = {
      {"ana.keys",
       "match-amplitude-period",
       {{"{goal primary sin 2 360 0,0}", "{F7}2{Enter}2{Enter}"},
        {"{goal primary sin 2 180 0,0}", "{F7}3{Enter}180{Enter}"},
        {"{goal primary sin 1 720 0,0}", "{F7}2{Enter}1{Enter}{F7}3{Enter}720{Enter}"}}},
      {"ben.keys",
       "match-shifts",
       {{"{goal primary sin 1 360 0,1}", "{F7}4{Enter}0,1{Enter}"},
        {"{goal primary sin 1 360 90,0}", "{F7}4{Enter}90,0{Enter}"}}},
      // One degree short: the second goal is missed, and the cosine with it.
      {"cy\tweek 2.keys",
       "match-shifts",
       {{"{goal primary sin 1 360 0,1}", "{F7}4{Enter}0,1{Enter}"},
        {"{goal primary sin 1 360 90,0}", "{F7}4{Enter}89,0{Enter}"}}},
      {"dee.keys",
       "match-linked-pair",
       {{"{goal secondary sin -2 360 0,0}", "{F1}y{Enter}sin{Enter}-2{Enter}360{Enter}0,0{Enter}"},
        {"{goal secondary cos 2 360 0,0}", "{F7}{Enter}1{Enter}cos{Enter}{F7}{Enter}2{Enter}2{Enter}"}}},
  };
  const struct {
    std::string goals;
    int exitCode;
  } checked[] = {
      {"goal 1 (line 7): met after key 22\ngoal 2 (line 9): met after key 29\ngoal 3 (line 11): met after key 41\n"
       "5 captions, 1 step point, 3 of 3 goals met; 0 findings\n",
       0},
      {"goal 1 (line 7): met after key 24\ngoal 2 (line 9): met after key 32\ngoal 3 (line 11): met after key 32\n"
       "5 captions, 1 step point, 3 of 3 goals met; 0 findings\n",
       0},
      {"goal 1 (line 7): met after key 24\ngoal 2 (line 9): not met\ngoal 3 (line 11): not met\n"
       "5 captions, 1 step point, 1 of 3 goals met; 0 findings\n",
       1},
      {"goal 1 (line 7): met after key 35\ngoal 2 (line 11): met after key 52\n"
       "5 captions, 1 step point, 2 of 2 goals met; 0 findings\n",
       0},
  };
  std::string all;
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    writeFile((dir / answers[i].file).string(), answerText(answers[i]));
    const Result r = run("--headless --check --keys-file " + quote((dir / answers[i].file).string()));
    EXPECT_EQ(r.out.substr(0, r.out.find("state: ")), checked[i].goals) << answers[i].file;
    EXPECT_EQ(r.exitCode, checked[i].exitCode) << answers[i].file;
    all += " --keys-file " + quote(answers[i].file);
  }
  const struct {
    std::string files;
    std::string out;
    int exitCode;
  } tables[] = {
      {" --keys-file ana.keys --keys-file ben.keys --keys-file dee.keys",
       "ana.keys: 3 of 3 goals met, 24 keys\nben.keys: 3 of 3 goals met, 15 keys\ndee.keys: 2 of 2 goals met, 32 "
       "keys\n",
       0},
      {all,
       "ana.keys: 3 of 3 goals met, 24 keys\nben.keys: 3 of 3 goals met, 15 keys\ncy\\tweek 2.keys: 1 of 3 goals met, "
       "7 "
       "keys\ndee.keys: 2 of 2 goals met, 32 keys\n",
       1},
      {" --keys-file ben.keys --keys-file lost.keys --keys-file bad.keys",
       "ben.keys: 3 of 3 goals met, 15 keys\nlost.keys: cannot be read: No such file or directory\n"
       "bad.keys: unknown key {Tab} at line 1, column 1; the grapher has no use for that key, and no script types it\n",
       2},
  };
  writeFile(path("bad.keys"), "{Tab}");
  for (const auto& t : tables) {
    const Result r = runShell("cd " + quote(dir.string()) + " && exec " + PELMORVIAN_BINARY +
                              " --headless --check-answers" + t.files);
    EXPECT_EQ(r.out, t.out) << t.files;
    EXPECT_EQ(r.exitCode, t.exitCode) << t.files;
    EXPECT_EQ(r.err, "") << t.files;
  }
  // The README's examples of an answer and of a class's answers are what the program says.
  writeFile(path("cy.keys"), answerText(answers[2]));
  const std::string readme = fileText(std::string(PELMORVIAN_DOCS) + "/../README.md");
  const std::string command = "```console\n$ pelmorvian-grapher ";
  int examples = 0;
  for (std::size_t at = readme.find(command); at != std::string::npos; at = readme.find(command, at + 1)) {
    const std::size_t args = at + command.size();
    const std::size_t out = readme.find('\n', args) + 1;
    const std::string line = readme.substr(args, out - 1 - args);
    if (line.find("ben.keys") == std::string::npos) continue;
    const Result r = runShell("cd " + quote(dir.string()) + " && exec " + PELMORVIAN_BINARY + " " + line);
    EXPECT_EQ(r.out, readme.substr(out, readme.find("```", out) - out));
    EXPECT_EQ(r.exitCode, line.find("cy.keys") == std::string::npos ? 0 : 1) << line;
    ++examples;
  }
  EXPECT_EQ(examples, 2);
  const struct {
    const char* args;
    const char* err;
  } refused[] = {
      {"--headless --check-answers --keys x",
       "--check-answers checks files: --keys-file FILE for each answer, not --keys"},
      {"--headless --check-answers --check --keys-file a",
       "--check-answers checks each file by itself, not with --check"},
      {"--headless --check-answers --keys-file a --text t",
       "--check-answers writes its table alone; --screenshot, --text, --tones, --sonify and --captions are for one "
       "run"},
      {"--check-answers --keys-file a",
       "--screenshot, --text, --tones, --sonify, --sonify-seconds, --captions, --check and --check-answers need "
       "--headless"},
  };
  for (const auto& c : refused) {
    const Result r = run(c.args);
    EXPECT_EQ(r.err, std::string("pelmorvian-grapher: ") + c.err + "\n") << c.args;
    EXPECT_EQ(r.exitCode, 2) << c.args;
  }
}

}  // namespace
}  // namespace pelmorvian
