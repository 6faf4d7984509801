// Whole-or-nothing file writes: a temporary file beside the target, synced, then renamed over it;
// what cannot be replaced is written where it is.
#include "backends/output/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace pelmorvian {
namespace {

// As the kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;
constexpr std::chrono::milliseconds kReaderWait{2000};
constexpr std::chrono::milliseconds kReaderPoll{20};

Failure failure(const std::string& path, int error) { return {path + ": " + std::strerror(error)}; }

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Holds back the signals that end the program, sent from outside it (those of its own faults
// cannot wait), while a temporary name exists or a file is written in place; one that arrives
// meanwhile ends it once the file is whole again.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR}) {
      sigaddset(&ending, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &old_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t old_{};
};

// Writes all of data through short writes, interruptions and a non-blocking descriptor; returns
// 0 or the errno.
int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{fd, POLLOUT, 0};
      ::poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      return errno;
    }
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

int writeAndSync(int fd, std::string_view content) {
  const int error = writeAll(fd, content);
  return error != 0 ? error : syncError(fd);
}

// The descriptor a standard-stream name stands for, or -1.
int streamDescriptor(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.substr(0, folder.size()) != folder) continue;
    const std::string_view digits = path.substr(folder.size());
    int fd = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (digits.empty() || end != digits.data() + digits.size()) return -1;
    // A number too large for any descriptor is one that is not open.
    return error == std::errc() ? fd : INT_MAX;
  }
  return -1;
}

// A descriptor kept for a session is moved clear of 0 to 2: were a standard stream closed, what
// the program or a library prints there would land in the file.
int clearOfStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

Descriptor openFolder(int at, const std::string& folder) {
  int fd = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be searched and written but not listed still takes files.
  if (fd < 0 && errno == EACCES) fd = ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return Descriptor(clearOfStandard(fd));
}

// Where a path leads, its links followed by hand so that they are never replaced: a standard
// stream, or a name in an open folder and what is there.
struct Place {
  int stream = -1;
  Descriptor folder;
  std::string name;
  bool exists = false;
  struct stat status {};
};

// 0 or the errno of the first step that fails.
int locate(const std::string& path, Place& place) {
  if (path == "-") {
    place.stream = 1;
    return 0;
  }
  std::string text = path;
  Descriptor base;  // the folder of the link text is relative to; none: the working folder
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    place.stream = streamDescriptor(text);
    if (place.stream >= 0) return 0;
    const std::size_t last = text.find_last_not_of('/');
    if (last == std::string::npos) return text.empty() ? ENOENT : EISDIR;
    const std::size_t slash = text.rfind('/', last);
    const std::string folder = slash == std::string::npos ? "." : text.substr(0, slash + 1);
    const std::string name =
        slash == std::string::npos ? text.substr(0, last + 1) : text.substr(slash + 1, last - slash);
    Descriptor dir = openFolder(base.get() < 0 ? AT_FDCWD : base.get(), folder);
    if (dir.get() < 0) return errno;
    struct stat status {};
    if (last + 1 < text.size()) {
      // A trailing slash means a folder, which is never written; a missing one is not created.
      if (::fstatat(dir.get(), name.c_str(), &status, 0) == 0) return S_ISDIR(status.st_mode) ? EISDIR : ENOTDIR;
      return errno == ENOENT ? EISDIR : errno;
    }
    place.exists = ::fstatat(dir.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!place.exists && errno != ENOENT) return errno;
    if (!place.exists || !S_ISLNK(status.st_mode)) {
      place.folder = std::move(dir);
      place.name = name;
      place.status = status;
      return 0;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(dir.get(), name.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (length == 0 || static_cast<std::size_t>(length) == target.size()) return length == 0 ? ENOENT : ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(length));
    text = std::move(target);
    base = text[0] == '/' ? Descriptor() : std::move(dir);
  }
  return ELOOP;
}

// What marks this program's temporary files, after the hidden name of the file they replace:
// ".NAME.pelmorvian-PLACE-PID-XXXXXX", PID the writing process's as its PID namespace numbers it
// and PLACE that namespace on this machine, so that a writer elsewhere (a container, another host
// over NFS) is never judged by a process number that is not its own.
constexpr std::string_view kTemporaryMark = ".pelmorvian-";
// Of the kernel's boot id: enough that two machines sharing a folder never meet the same.
constexpr std::size_t kBootDigits = 12;

// The first bytes of a small file, or nothing.
std::string smallFile(const char* path) {
  const Descriptor fd(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return {};
  std::array<char, 128> text{};
  const ssize_t length = ::read(fd.get(), text.data(), text.size());
  return length > 0 ? std::string(text.data(), static_cast<std::size_t>(length)) : std::string();
}

// "BOOT.NAMESPACE": this boot of this machine's kernel, which all its PID namespaces share, by the
// first hex digits of its boot id, and the PID namespace by its inode number; nothing when either
// cannot be read, and then no writer is judged gone.
std::string writerPlace() {
  std::string boot;
  for (const char c : smallFile("/proc/sys/kernel/random/boot_id")) {
    if (boot.size() == kBootDigits) break;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) boot += c;
  }
  std::array<char, 64> link{};
  const ssize_t length = ::readlink("/proc/self/ns/pid", link.data(), link.size() - 1);
  const std::string_view ns(link.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
  // "pid:[4026531836]"
  if (boot.size() != kBootDigits || !ns.starts_with("pid:[") || !ns.ends_with(']') || ns.size() < 7) return {};
  const std::string_view inode = ns.substr(5, ns.size() - 6);
  if (inode.size() > 20 || inode.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return boot + '.' + std::string(inode);
}

// A hidden name beside base, valid whatever base's length and unlikely to be taken.
std::string temporaryName(const std::string& base) {
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    // Without entropy yet, the clock still differs from one attempt to the next.
    auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(ticks >>= 5);
  }
  // A place unknown is written so that no writer's place ever equals it.
  const std::string place = writerPlace();
  std::string name(1, '.');
  name.append(base, 0, 200).append(kTemporaryMark).append(place.empty() ? "unknown" : place);
  name.append(1, '-').append(std::to_string(::getpid())).push_back('-');
  for (const unsigned char byte : bytes) name += kLetters[byte % kLetters.size()];
  return name;
}

// The writer's process of a name temporaryName made in `place`, or 0 for any other name (another
// place's, or an older form that does not say its place).
pid_t temporaryOwner(std::string_view name, std::string_view place) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  std::string_view rest = name.substr(mark + kTemporaryMark.size());
  if (rest.size() <= place.size() || rest.substr(0, place.size()) != place || rest[place.size()] != '-') return 0;
  rest.remove_prefix(place.size() + 1);
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || rest.size() - dash - 1 != 6) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  return error == std::errc() && end == rest.data() + dash && pid > 0 ? pid : 0;
}

// Removes the temporary files of this program in folder whose writer is gone (killed between
// making one and renaming it) and that belong to this user; a folder that cannot be listed is
// left as it is. Only a writer of this PID namespace on this machine can be known gone.
void removeStaleTemporaries(int folder) {
  const std::string place = writerPlace();
  if (place.empty()) return;
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = temporaryOwner(entry->d_name, place);
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid()) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// Whether the process can give a file this owner and group, as a replacement must have them.
bool mayOwnAs(uid_t owner, gid_t group) {
  if (::geteuid() == 0) return true;
  if (owner != ::geteuid()) return false;
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  if (count <= 0 || ::getgroups(count, groups.data()) != count) return false;
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The names of fd's extended attributes, each ending in a zero; empty where there are none or
// the file system keeps none. False when they cannot be read.
bool attributeNames(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? (names.clear(), true) : false;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: again
  }
}

bool hasName(const std::vector<char>& names, std::string_view name) {
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    if (name == names.data() + at) return true;
  }
  return false;
}

// Gives `to` exactly the extended attributes of `from`, its ACL among them; false when one cannot
// be read, set or removed.
bool copyAttributes(int from, int to) {
  std::vector<char> wanted;
  std::vector<char> present;
  if (!attributeNames(from, wanted) || !attributeNames(to, present)) return false;
  // What the folder's default ACL gave the new file and the old one lacks goes.
  for (std::size_t at = 0; at < present.size(); at += std::strlen(present.data() + at) + 1) {
    if (!hasName(wanted, present.data() + at) && ::fremovexattr(to, present.data() + at) != 0) return false;
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < wanted.size(); at += std::strlen(wanted.data() + at) + 1) {
    const char* name = wanted.data() + at;
    ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    size = ::fgetxattr(from, name, value.data(), value.size());
    if (size < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0) return false;
  }
  return true;
}

// A new hidden file beside base in folder: its descriptor, or -1 and errno.
int createNamed(int folder, const std::string& base, mode_t mode, std::string& temporary) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = temporaryName(base);
    const int fd =
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the unnamed file fd a hidden name beside base; 0 or the errno.
int nameUnnamed(int fd, int folder, const std::string& base, std::string& temporary) {
  const std::string self = procPath(fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = temporaryName(base);
    if (::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Waits a little for a FIFO's reader, as a program started beside this one may not have opened
// its end yet, then blocks as any write to a pipe does.
int openFifo(int folder, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + kReaderWait;
  for (;;) {
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(kReaderPoll);
  }
}

// Connected through the socket's own descriptor, as a socket address holds only a short path.
int connectSocket(int folder, const std::string& name) {
  const Descriptor socketFile(::openat(folder, name.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
  if (socketFile.get() < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string self = procPath(socketFile.get());
  self.copy(address.sun_path, sizeof address.sun_path - 1);
  Descriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (connection.get() < 0) return -1;
  if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  return connection.release();
}

int openDevice(int folder, const std::string& name, mode_t type) {
  if (S_ISFIFO(type)) return openFifo(folder, name);
  if (S_ISSOCK(type)) return connectSocket(folder, name);
  return ::openat(folder, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
}

bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path) {
  Place place;
  if (const int error = locate(path, place); error != 0) {
    opened_ = failure(path, error);
    return;
  }
  if (place.stream >= 0) {
    const int flags = ::fcntl(place.stream, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) opened_ = failure(path, EBADF);
    fd_ = place.stream;
    return;
  }
  const struct stat& status = place.status;
  if (place.exists && S_ISDIR(status.st_mode)) {
    opened_ = failure(path, EISDIR);
    return;
  }
  // As a shell's redirect checks it: write permission for the effective user, ACLs included.
  if (place.exists && ::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0) {
    opened_ = failure(path, errno);
    return;
  }
  if (place.exists && !S_ISREG(status.st_mode)) {
    way_ = Way::Device;
    fd_ = clearOfStandard(openDevice(place.folder.get(), place.name, status.st_mode));
    if (fd_ < 0) opened_ = failure(path, errno);
    return;
  }
  folder_ = place.folder.release();
  name_ = place.name;
  // Every name of the file must see the new content; a file of another owner or group could not
  // be made again as it is, nor one in a folder the user may not write.
  if (place.exists && (status.st_nlink > 1 || !mayOwnAs(status.st_uid, status.st_gid) ||
                       ::faccessat(folder_, ".", W_OK, AT_EACCESS) != 0)) {
    writeInPlace();
    return;
  }
  way_ = Way::Replace;
  removeStaleTemporaries(folder_);
  existing_ = place.exists;
  mode_ = status.st_mode & 07777;
  owner_ = status.st_uid;
  group_ = status.st_gid;
  // A new file gets 0666 less the umask, as any new file; an old one's mode is set once it is ours.
  const mode_t initial = existing_ ? 0600 : 0666;
  fd_ = clearOfStandard(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, initial));
  if (fd_ < 0 && !noUnnamedFiles(errno)) {
    opened_ = failure(path, errno);
    return;
  }
  // Only /proc can name an unnamed file.
  if (fd_ >= 0 && ::access(procPath(fd_).c_str(), F_OK) == 0) {
    if (const int error = keepOwnerAndMode(fd_); error == kAttributesDiffer) {
      ::close(std::exchange(fd_, -1));
      writeInPlace();
    } else if (error != 0) {
      opened_ = failure(path, error);
    }
    return;
  }
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  // The temporary file is then named from the start, made at commit; one made now tells whether
  // the folder takes it.
  const EndingSignalsHeld held;
  std::string temporary;
  const int probe = createNamed(folder_, name_, 0600, temporary);
  if (probe < 0) {
    opened_ = failure(path, errno);
    return;
  }
  ::close(probe);
  ::unlinkat(folder_, temporary.c_str(), 0);
}

PendingFile::~PendingFile() {
  if (fd_ >= 0 && way_ != Way::Stream) ::close(fd_);
  if (folder_ >= 0) ::close(folder_);
}

Outcome PendingFile::commit(std::string_view content) {
  if (!opened_) return opened_;
  int error = 0;
  switch (way_) {
    case Way::Stream:
      error = writeAll(fd_, content);
      break;
    case Way::Device:
      error = writeAll(fd_, content);
      if (const int closing = closeError(std::exchange(fd_, -1)); error == 0) error = closing;
      break;
    case Way::Shared:
      return writeShared(content);
    case Way::Replace:
      return replace(content);
  }
  return error == 0 ? Outcome::done() : failure(path_, error);
}

void PendingFile::writeInPlace() {
  way_ = Way::Shared;
  fd_ = clearOfStandard(::openat(folder_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (fd_ < 0) opened_ = failure(path_, errno);
}

Outcome PendingFile::writeShared(std::string_view content) {
  const Descriptor fd(std::exchange(fd_, -1));
  const auto size = static_cast<off_t>(content.size());
  // Whole against another writer of this program, and against the signals that end it.
  while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  const EndingSignalsHeld held;
  // A file size limit is read before anything is written: where the file system has no room
  // to allocate ahead, its emulation would write some of the file before failing.
  if (rlimit limit{}; ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                      static_cast<rlim_t>(size) > limit.rlim_cur) {
    return Failure{failure(path_, EFBIG).why + " (the old content is kept)"};
  }
  // The room first, so that a full disk is found before the old content is touched.
  int error = 0;
  if (size > 0) {
    while ((error = ::posix_fallocate(fd.get(), 0, size)) == EINTR) {
    }
  }
  if (error != 0) return Failure{failure(path_, error).why + " (the old content is kept)"};
  error = writeAll(fd.get(), content);
  if (error == 0 && ::ftruncate(fd.get(), size) != 0) error = errno;
  if (error == 0) error = syncError(fd.get());
  return error == 0 ? Outcome::done() : Failure{failure(path_, error).why + " (the file is written in part)"};
}

Outcome PendingFile::replace(std::string_view content) {
  std::string temporary;
  if (fd_ >= 0) {
    Descriptor fd(std::exchange(fd_, -1));
    if (const int error = writeAndSync(fd.get(), content); error != 0) return failure(path_, error);
    const EndingSignalsHeld held;
    int error = nameUnnamed(fd.get(), folder_, name_, temporary);
    if (error == 0) error = install(fd.release(), temporary);
    return error == 0 ? Outcome::done() : failure(path_, error);
  }
  std::optional<EndingSignalsHeld> held(std::in_place);
  const int fd = createNamed(folder_, name_, existing_ ? 0600 : 0666, temporary);
  if (fd < 0) return failure(path_, errno);
  int error = keepOwnerAndMode(fd);
  if (error == 0) error = writeAndSync(fd, content);
  if (error != 0) {
    ::close(fd);
    ::unlinkat(folder_, temporary.c_str(), 0);
    if (error != kAttributesDiffer) return failure(path_, error);
    held.reset();
    writeInPlace();
    return opened_ ? writeShared(content) : opened_;
  }
  error = install(fd, temporary);
  return error == 0 ? Outcome::done() : failure(path_, error);
}

// 0, the errno, or kAttributesDiffer when the old file's extended attributes (its ACL among
// them) cannot be given to the new one.
int PendingFile::keepOwnerAndMode(int fd) const {
  if (!existing_) return 0;
  if (::fchown(fd, owner_, group_) != 0 || ::fchmod(fd, mode_) != 0) return errno;
  // Read or written, whichever this user may: either reads the attributes.
  Descriptor old(::openat(folder_, name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (old.get() < 0 && errno == EACCES) {
    old = Descriptor(::openat(folder_, name_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  }
  if (old.get() < 0) return errno;
  return copyAttributes(old.get(), fd) ? 0 : kAttributesDiffer;
}

// Closes the written, named temporary file and renames it over the target, or removes it.
int PendingFile::install(int fd, const std::string& temporary) {
  int error = closeError(fd);
  if (error == 0 && ::renameat(folder_, temporary.c_str(), folder_, name_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(folder_, temporary.c_str(), 0);
    return error;
  }
  // Makes the rename itself durable; the new file is complete whether or not this succeeds.
  ::fsync(folder_);
  return 0;
}

Outcome writeFileAtomically(const std::string& path, std::string_view content) {
  PendingFile file(path);
  return file.commit(content);
}

}  // namespace pelmorvian
