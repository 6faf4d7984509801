// What both front ends do with the command line's files: the key scripts read, the paths checked.
#include "app/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "console/terminal_text.h"

namespace pelmorvian {
namespace {

// Appends the file to text, but never more than room + 1 bytes of it, so that an endless or
// oversized file is caught without being read whole; fails with the reason it cannot be read.
// Only what was read is appended: many small files cost no more than one big one.
Outcome readAtMost(const std::string& path, std::size_t room, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failure{std::strerror(errno)};
  std::array<char, 16384> buffer{};
  std::size_t left = room + 1;
  Outcome read = Outcome::done();
  while (left > 0) {
    const ssize_t n = ::read(fd, buffer.data(), std::min(left, buffer.size()));
    if (n > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(n));
      left -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read = Failure{std::strerror(errno)};
    break;
  }
  ::close(fd);
  return read;
}

// What makes two command-line paths one file: device and inode for a file that exists, else the
// normalised absolute path of where its symbolic links lead. Devices and pipes (/dev/tty) have no identity: several
// outputs may go to one.
std::optional<std::string> identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return std::nullopt;
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }
  std::error_code ec;
  // A symbolic link to a file not there yet is written where it points, as a shell's redirect
  // writes it: that file is its identity.
  std::filesystem::path target = path;
  for (int links = 0; links < 40 && std::filesystem::is_symlink(target, ec); ++links) {
    const std::filesystem::path to = std::filesystem::read_symlink(target, ec);
    if (ec) break;
    target = to.is_absolute() ? to : target.parent_path() / to;
  }
  const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
  if (ec) return path;
  const std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, ec);
  return (ec ? absolute.lexically_normal() : normal).string();
}

// A name of one of the program's own descriptors, which an output writes where it stands rather
// than replacing the file behind it.
bool namesDescriptor(std::string_view path) {
  if (path == "-" || path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr") return true;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder) || path.size() == folder.size()) continue;
    return std::all_of(path.begin() + folder.size(), path.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return false;
}

}  // namespace

Outcome pathClash(const Options& options) {
  struct Named {
    std::string option;
    const std::string& path;
    std::optional<std::string> id;
    bool descriptor;  // an output to one of the program's descriptors
  };
  std::vector<Named> files;
  const auto add = [&files](const char* option, const std::string& path, bool output) {
    if (path.empty()) return;
    const bool descriptor = output && namesDescriptor(path);
    files.push_back({option, path, identity(descriptor && path == "-" ? "/dev/stdout" : path), descriptor});
  };
  add("--screenshot", options.screenshotPath, true);
  add("--text", options.textPath, true);
  add("--tones", options.tonesPath, true);
  add("--sonify", options.sonifyPath, true);
  add("--record", options.recordPath, true);
  const std::size_t outputs = files.size();
  for (const Options::ScriptSource& source : options.scripts) {
    if (source.isFile) add("--keys-file", source.value, false);
  }
  for (std::size_t i = 0; i < outputs; ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (!files[i].id || files[i].id != files[j].id) continue;
      // Outputs to descriptors take them in turn and a key file is read before them; but a file
      // also named is replaced, and with it what went through the descriptor.
      const bool inPlace = files[j].descriptor || j >= outputs;
      if (files[i].descriptor && inPlace) continue;
      if (j >= outputs)
        return Failure{files[i].option + " " + files[i].path + " would overwrite the key file " + files[j].path};
      return Failure{files[i].option + " and " + files[j].option + " name the same file (" + files[j].path + ")"};
    }
  }
  return Outcome::done();
}

Result<std::string> readKeyFile(const std::string& path) {
  std::string text;
  if (const Outcome read = readAtMost(path, kKeyScriptLimit, text); !read) {
    return Failure{"cannot be read: " + read.error()};
  }
  if (std::string_view(text).starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
  if (text.size() > kKeyScriptLimit) return Failure{keyScriptLimitMessage(path)};
  return text;
}

std::optional<KeyScript> readScripts(const Options& options) {
  // The pieces one after another in one text, each known by where it ends there: the memory they
  // take is that of their bytes, however many pieces they come in.
  struct Piece {
    std::string_view name;  // "--keys" or the file's name, for messages
    std::size_t end = 0;
  };
  std::vector<Piece> pieces;
  pieces.reserve(options.scripts.size());
  std::string all;
  for (const Options::ScriptSource& source : options.scripts) {
    const std::string_view name = source.isFile ? std::string_view(source.value) : "--keys";
    if (!source.isFile) {
      if (source.value.size() > kKeyScriptTextLimit - all.size()) {
        report(keyScriptLimitMessage(name));
        return std::nullopt;
      }
      all += source.value;
    } else if (const std::size_t from = all.size();
               const Outcome read = readAtMost(source.value, kKeyScriptTextLimit - all.size(), all)) {
      // Notepad starts its UTF-8 files with a byte-order mark, which no one sees.
      if (std::string_view(all).substr(from).starts_with(kUtf8ByteOrderMark))
        all.erase(from, kUtf8ByteOrderMark.size());
    } else {
      report("cannot read the key file " + source.value + ": " + read.error());
      return std::nullopt;
    }
    if (all.size() > kKeyScriptTextLimit) {
      report(keyScriptLimitMessage(name));
      return std::nullopt;
    }
    pieces.push_back({name, all.size()});
  }
  std::size_t start = 0;
  std::size_t keys = 0;
  for (const Piece& piece : pieces) {
    Result<KeyScript> script = parseKeyScript(std::string_view(all).substr(start, piece.end - start));
    if (!script) {
      report(std::string(piece.name) + ": " + script.error());
      return std::nullopt;
    }
    if ((keys += script->keys.size()) > kKeyScriptLimit) {
      report(keyScriptLimitMessage(piece.name));
      return std::nullopt;
    }
    if (pieces.size() == 1) return std::move(*script);
    // Joined, its end would hold back the next script's first key instead.
    if (&piece != &pieces.back() && !script->keys.empty() && script->keys.back().ends()) {
      report(std::string(piece.name) + ": its last {after " + std::to_string(script->keys.back().after) +
             "} ends the run, but another key script follows it");
      return std::nullopt;
    }
    start = piece.end;
  }
  // Each piece is whole by itself, so their concatenation reads as the pieces one after another.
  // What the checks above miss ({pause} ending one piece, {after} starting the next) is refused as
  // the scripts read together.
  Result<KeyScript> joined = parseKeyScript(all);
  if (!joined) {
    report("the key scripts read one after another: " + joined.error());
    return std::nullopt;
  }
  return std::move(*joined);
}

}  // namespace pelmorvian
