// F12's screenshot file, in the current folder or else the user's pictures folder.
#include "backends/sdl/screenshot_file.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backends/output/png_io.h"
#include "console/terminal_text.h"

namespace pelmorvian {
namespace {

using Clock = std::chrono::steady_clock;

// How long xdg-user-dir, a small shell script, may take to answer.
constexpr double kCommandSeconds = 2;
// A user-dirs.dirs file is a few lines; anything much larger is not one.
constexpr std::size_t kUserDirsLimit = 64 * 1024;

// The first free name for the picture in folder ("" for the current one).
std::string freeName(const std::string& folder, const std::string& stamp) {
  // An empty folder leaves the name relative, so the path later printed is the bare file name.
  const auto in = [&](const std::string& name) {
    return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
  };
  std::string path = in("pelmorvian-" + stamp + ".png");
  // A folder that cannot be looked into ends the search; writing then says what is wrong.
  std::error_code ec;
  // A second picture within the same second gets "-2", the next "-3". When exists() fails it sets
  // ec and returns false, which also ends the loop.
  for (int n = 2; std::filesystem::exists(path, ec); ++n) {
    path = in("pelmorvian-" + stamp + "-" + std::to_string(n) + ".png");
  }
  return path;
}

// Rounded up, so 0.3 ms left makes poll wait 1 ms rather than spin on 0. A deadline already past
// gives 0, never a negative number, which poll would take as no time limit.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for the child to end until deadline, then kills it; returns whether it exited with 0.
bool reap(pid_t child, Clock::time_point deadline) {
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    // With no child left to wait for, its exit status cannot be known, so that counts as failure.
    if (done < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon; without it the killed child
      // would stay a zombie.
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives the whole file or nothing: text over limit is refused, not cut short. The size is checked
// after each block, so at most one block more than limit is ever held.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[4096];
  // The last, shorter block makes read() fail yet still has a count, so gcount() keeps the file's
  // tail.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) return std::nullopt;
  }
  return text;
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A value as the shell reads it from the file: quoted with backslash escapes, or bare.
std::optional<std::string> unquoted(std::string_view value) {
  // A bare value holding blanks, quotes, backslashes or backticks would mean something else to the
  // shell, so it is refused. An empty value comes back as an empty string, which
  // picturesInUserDirs then ignores.
  if (value.empty() || value.front() != '"') {
    if (value.find_first_of(" \t\"'\\`") != std::string_view::npos) return std::nullopt;
    return std::string(value);
  }
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    // The closing quote must end the value: "a" is taken, "a"b is not.
    if (c == '"') return i + 1 == value.size() ? std::optional<std::string>(out) : std::nullopt;
    if (c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else {
      out += c;
    }
  }
  return std::nullopt;  // not closed
}

}  // namespace

// The last usable line wins, as a later assignment does in the shell; a malformed or relative
// value leaves an earlier one standing.
std::optional<std::string> picturesInUserDirs(std::string_view text, const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.starts_with(kKey)) continue;
    const std::optional<std::string> value = unquoted(line.substr(kKey.size()));
    if (!value) continue;
    // $HOME/Pictures with home /home/u gives /home/u/Pictures, and $HOME alone gives home itself.
    // The size test comes first so that index 5 exists; $HOMEPAGE/x is not taken for $HOME.
    if (value->starts_with("$HOME") && (value->size() == 5 || (*value)[5] == '/')) {
      found = home + value->substr(5);
    } else if (value->starts_with('/')) {
      found = *value;
    }
  }
  return found;
}

// Runs command without a shell and gives its standard output only if it closed that output in
// time, stayed within limit and exited with 0. One deadline covers both the reading and the wait
// for the exit.
std::optional<std::string> commandOutput(const std::vector<std::string>& command, double timeoutSeconds,
                                         std::size_t limit) {
  if (command.empty()) return std::nullopt;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  int pipeEnds[2];
  // Close-on-exec keeps both pipe ends out of the command, except the copy made as its standard
  // output. A stray write end left open there would hold back the end of file awaited below.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return std::nullopt;
  }
  // Its complaints would be noise on the program's stderr: a failure is told by its exit status.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  // The pointers borrow the strings of command, which outlives the spawn.
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The signals the program ignores for its own writes are the command's as usual.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t usual;
  sigemptyset(&usual);
  sigaddset(&usual, SIGPIPE);
  sigaddset(&usual, SIGXFSZ);
  // An ignored signal stays ignored across exec, unlike a handled one, so it has to be reset
  // explicitly.
  posix_spawnattr_setsigdefault(&attributes, &usual);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }
  std::string out;
  bool complete = false;
  for (;;) {
    pollfd readable{pipeEnds[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the deadline passed without output; complete stays false and what was read is
    // dropped.
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      complete = true;
      break;
    }
    if (out.size() + static_cast<std::size_t>(n) > limit) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  // After the end of file the command has the rest of its time to exit. After a timeout, an error
  // or too much output the deadline is now, so a command still running is killed at once.
  const bool succeeded = reap(child, complete ? deadline : Clock::now());
  if (!complete || !succeeded) return std::nullopt;
  return out;
}

// Asks xdg-user-dir first, then reads user-dirs.dirs, then falls back to Pictures in the home
// folder. Without an absolute HOME it fails with an empty message, which saveScreenshotFile takes
// as nothing to add.
Result<std::string> picturesFolder() {
  const char* homeVariable = std::getenv("HOME");
  if (!homeVariable || homeVariable[0] != '/') return Failure{};
  const std::string home = homeVariable;
  std::optional<std::string> folder;
  if (std::optional<std::string> said = commandOutput({"xdg-user-dir", "PICTURES"}, kCommandSeconds)) {
    if (said->ends_with('\n')) said->pop_back();
    if (said->starts_with('/')) folder = std::move(*said);
  }
  if (!folder) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configFolder = config && config[0] == '/' ? std::string(config) : home + "/.config";
    if (const auto text = readSmallFile(configFolder + "/user-dirs.dirs", kUserDirsLimit)) {
      folder = picturesInUserDirs(*text, home);
    }
  }
  if (!folder) folder = home + "/Pictures";
  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(*folder, ec);
  if (ec) {
    return Failure{*folder + ": " + ec.message()};
  }
  return *folder;
}

// Returns "saved PATH" for the caller, or an empty string once the failure has been reported.
std::string saveScreenshotFile(const Framebuffer& framebuffer) {
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string saved = freeName("", stamp);
  Outcome written = writeScreenshot(saved, framebuffer);
  if (!written) {
    // A current folder that cannot be written (read-only, removed, not the user's): the
    // pictures folder instead.
    if (Result<std::string> folder = picturesFolder()) {
      // The name is searched anew, as this folder has its own files; the stamp stays that of the
      // first attempt.
      saved = freeName(*folder, stamp);
      const Outcome again = writeScreenshot(saved, framebuffer);
      // If both folders fail, the message gives both reasons, the current folder's first.
      written = again ? Outcome::done() : Outcome(Failure{written.error() + "; " + again.error()});
    } else if (!folder.error().empty()) {
      written = Failure{written.error() + "; " + folder.error()};
    }
  }
  if (!written) {
    report(written.error());
    return {};
  }
  std::printf("%s\n", saved.c_str());
  // Output to a pipe or file is buffered in blocks, so without the flush a reader would see the
  // path only later.
  std::fflush(stdout);
  return "saved " + saved;
}

}  // namespace pelmorvian
