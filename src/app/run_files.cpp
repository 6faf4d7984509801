// What both front ends do with the command line's files: the key scripts read, the paths checked.
#include "app/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pelmorvian {
namespace {

// Appends the file to text, but never more than room + 1 bytes of it, so that an endless or
// oversized file is caught without being read whole; returns "" or the reason it cannot be read.
std::string readAtMost(const std::string& path, std::size_t room, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  const std::size_t end = text.size() + room + 1;
  std::string error;
  while (text.size() < end) {
    const std::size_t start = text.size();
    text.resize(std::min(end, start + 65536));
    const ssize_t n = ::read(fd, text.data() + start, text.size() - start);
    const int readError = errno;
    text.resize(start + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n > 0 || (n < 0 && readError == EINTR)) continue;
    if (n < 0) error = std::strerror(readError);
    break;
  }
  ::close(fd);
  return error;
}

// What makes two command-line paths one file: device and inode for a file that exists, else the
// normalised absolute path. Devices and pipes (/dev/stdout) have no identity: several outputs
// may go to one.
std::optional<std::string> identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return std::nullopt;
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  const std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, ec);
  return (ec ? absolute.lexically_normal() : normal).string();
}

}  // namespace

void report(const std::string& message) { std::fprintf(stderr, "pelmorvian-grapher: %s\n", message.c_str()); }

std::string pathClash(const Options& options) {
  struct Named {
    std::string option;
    const std::string& path;
    std::optional<std::string> id;
  };
  std::vector<Named> files;
  const auto add = [&files](const char* option, const std::string& path) {
    if (!path.empty()) files.push_back({option, path, identity(path)});
  };
  add("--screenshot", options.screenshotPath);
  add("--text", options.textPath);
  add("--tones", options.tonesPath);
  add("--record", options.recordPath);
  const std::size_t outputs = files.size();
  for (const Options::ScriptSource& source : options.scripts) {
    if (source.isFile) add("--keys-file", source.value);
  }
  for (std::size_t i = 0; i < outputs; ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (!files[i].id || files[i].id != files[j].id) continue;
      if (j >= outputs) return files[i].option + " " + files[i].path + " would overwrite the key file " + files[j].path;
      return files[i].option + " and " + files[j].option + " name the same file (" + files[j].path + ")";
    }
  }
  return {};
}

std::optional<std::vector<ScriptKey>> readScripts(const Options& options) {
  struct Piece {
    std::string name;  // "--keys" or the file's name, for messages
    std::string text;
  };
  std::vector<Piece> pieces;
  std::size_t total = 0;
  for (const Options::ScriptSource& source : options.scripts) {
    Piece& piece = pieces.emplace_back();
    piece.name = source.isFile ? source.value : "--keys";
    if (source.isFile) {
      if (const std::string error = readAtMost(source.value, kKeyScriptLimit - total, piece.text); !error.empty()) {
        report("cannot read the key file " + source.value + ": " + error);
        return std::nullopt;
      }
    } else {
      piece.text = source.value;
    }
    total += piece.text.size();
    if (total > kKeyScriptLimit) {
      report(keyScriptLimitMessage(piece.name));
      return std::nullopt;
    }
  }
  std::vector<ScriptKey> keys;
  for (const Piece& piece : pieces) {
    KeyScript script = parseKeyScript(piece.text);
    if (!script.error.empty()) {
      report(piece.name + ": " + script.error);
      return std::nullopt;
    }
    if (pieces.size() == 1) keys = std::move(script.keys);
  }
  if (pieces.size() > 1) {
    // Each piece is whole by itself, so their concatenation reads as the pieces one after another;
    // parsed again as one it gives all the keys with no copy of them.
    std::string all;
    all.reserve(total);
    for (const Piece& piece : pieces) all += piece.text;
    pieces.clear();
    keys = parseKeyScript(all).keys;
  }
  return keys;
}

}  // namespace pelmorvian
