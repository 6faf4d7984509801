// Whole-or-nothing file writes: a temporary file beside the target, synced, then renamed over it.
#include "backends/output/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace pelmorvian {
namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Writes all of data through short writes and interruptions; returns 0 or the errno.
int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// 0 or the errno; a file system that cannot sync at all has still been given the data.
int syncError(int fd) {
  if (::fsync(fd) == 0) return 0;
  const int error = errno;
  return error == EINVAL || error == ENOTSUP || error == ENOSYS ? 0 : error;
}

// 0 or the errno; an interrupted close has still closed the descriptor on Linux.
int closeError(int fd) {
  if (::close(fd) == 0) return 0;
  return errno == EINTR ? 0 : errno;
}

// A device, pipe or socket cannot be replaced, so it is written where it is.
std::string writeInPlace(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure(path, errno);
  int error = writeAll(fd, content);
  const int closing = closeError(fd);
  if (error == 0) error = closing;
  return error == 0 ? std::string() : failure(path, error);
}

// 0666 less the umask, as a new file would get; the umask can only be read by setting it.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes the rename itself durable; the new file is complete whether or not this succeeds.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes a temporary file in target's folder and renames it over target; shown names the file in
// messages. existing is the target's status when there is one: the new file keeps its permissions.
std::string replaceFile(const std::string& shown, const std::string& target, const struct stat* existing,
                        std::string_view content) {
  const std::filesystem::path targetPath(target);
  const std::string base = targetPath.filename().string();
  if (base.empty()) return failure(shown, EISDIR);
  const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : ".";
  // Hidden, and short enough to be a valid name whatever the target's length.
  std::string temporary = folder + "/." + base.substr(0, 200) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failure(shown, errno);
  int error = 0;
  if (::fchmod(fd, existing ? existing->st_mode & 07777 : newFileMode()) != 0) error = errno;
  if (error == 0) error = writeAll(fd, content);
  if (error == 0) error = syncError(fd);
  const int closing = closeError(fd);
  if (error == 0) error = closing;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure(shown, error);
  }
  syncFolder(folder);
  return {};
}

}  // namespace

std::string writeFileAtomically(const std::string& path, std::string_view content) {
  if (path.empty()) return failure(path, ENOENT);
  std::string target = path;
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    // The file the link points to is replaced, not the link. A dangling link is replaced itself.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  // A target that cannot be examined is written as a new file: its folder then says what is wrong.
  if (::stat(target.c_str(), &status) != 0) return replaceFile(path, target, nullptr, content);
  if (S_ISDIR(status.st_mode)) return failure(path, EISDIR);
  if (!S_ISREG(status.st_mode)) return writeInPlace(path, content);
  return replaceFile(path, target, &status, content);
}

}  // namespace pelmorvian
