// Preloaded into the program by the durability tests: logs each write to a regular file, each
// fsync and fdatasync, and each rename and link, with the inodes they concern, to the file named
// by PELMORVIAN_SYNC_LOG, one line per call in the order made (tests/support/sync_log.h reads
// it). Inodes rather than paths: an unnamed file has none, and /proc may be absent.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <signal.h>
#include <unistd.h>

static int logFd = -1;

// Kept clear of the descriptors the program numbers and checks itself.
__attribute__((constructor)) static void openLog(void) {
  const char* path = getenv("PELMORVIAN_SYNC_LOG");
  if (!path) return;
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  logFd = fcntl(fd, F_DUPFD_CLOEXEC, 900);
  syscall(SYS_close, fd);
}

// One write(2) per line, so that threads' lines never mix; errno is the call's, not the log's.
static void logLine(const char* format, ...) {
  if (logFd < 0) return;
  const int saved = errno;
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n > 0) {
    const size_t length = (size_t)n < sizeof line - 1 ? (size_t)n : sizeof line - 2;
    line[length] = '\n';
    syscall(SYS_write, logFd, line, length + 1);
  }
  errno = saved;
}

// "DEV:INO" of what fd is, with its type, or "-" for what cannot be looked at.
static void describeFd(int fd, char* out, size_t size, int* regular) {
  struct stat s;
  *regular = 0;
  if (fstat(fd, &s) != 0) {
    snprintf(out, size, "- -");
    return;
  }
  *regular = S_ISREG(s.st_mode);
  snprintf(out, size, "%llu:%llu %s", (unsigned long long)s.st_dev, (unsigned long long)s.st_ino,
           S_ISREG(s.st_mode)   ? "file"
           : S_ISDIR(s.st_mode) ? "dir"
                                : "other");
}

static void describeAt(int dirfd, const char* path, int flags, char* out, size_t size) {
  struct stat s;
  if (fstatat(dirfd, path, &s, flags) != 0) {
    snprintf(out, size, "-");
    return;
  }
  snprintf(out, size, "%llu:%llu", (unsigned long long)s.st_dev, (unsigned long long)s.st_ino);
}

// The folder a path's last name is in, and that name escaped (%XX for spaces, controls and '%').
static void splitPath(int dirfd, const char* path, char* folder, size_t folderSize, char* name, size_t nameSize) {
  const char* slash = strrchr(path, '/');
  char parent[4096];
  if (!slash) {
    snprintf(parent, sizeof parent, ".");
  } else {
    const size_t length = slash == path ? 1 : (size_t)(slash - path);
    snprintf(parent, sizeof parent, "%.*s", (int)length, path);
  }
  describeAt(dirfd, parent, 0, folder, folderSize);
  const char* base = slash ? slash + 1 : path;
  size_t at = 0;
  for (; *base && at + 4 < nameSize; ++base) {
    const unsigned char c = (unsigned char)*base;
    at += c <= ' ' || c == '%' || c >= 0x7f ? (size_t)snprintf(name + at, nameSize - at, "%%%02X", c)
                                            : (size_t)snprintf(name + at, nameSize - at, "%c", c);
  }
  name[at] = '\0';
}

#define REAL(name, type) (__extension__(type) dlsym(RTLD_NEXT, #name))

static void logWrite(int fd, ssize_t written) {
  if (written <= 0) return;
  char what[128];
  int regular = 0;
  describeFd(fd, what, sizeof what, &regular);
  if (regular) logLine("write %s %zd", what, written);
}

// PELMORVIAN_SIGNAL_AFTER_WRITE=N: signal N sent to the program just after its first write to a
// regular file of more than one byte, where a write in place has not yet cut the old tail.
static void signalAfterWrite(int fd, ssize_t written) {
  static int sent = 0;
  const char* number = getenv("PELMORVIAN_SIGNAL_AFTER_WRITE");
  struct stat s;
  if (sent || !number || written <= 1 || fd == logFd || fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) return;
  sent = 1;
  kill(getpid(), atoi(number));
}

ssize_t write(int fd, const void* buffer, size_t count) {
  const ssize_t n = REAL(write, ssize_t(*)(int, const void*, size_t))(fd, buffer, count);
  logWrite(fd, n);
  signalAfterWrite(fd, n);
  return n;
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  const ssize_t n = REAL(pwrite, ssize_t(*)(int, const void*, size_t, off_t))(fd, buffer, count, offset);
  logWrite(fd, n);
  return n;
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  const ssize_t n = REAL(pwrite64, ssize_t(*)(int, const void*, size_t, off64_t))(fd, buffer, count, offset);
  logWrite(fd, n);
  return n;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  const ssize_t n = REAL(writev, ssize_t(*)(int, const struct iovec*, int))(fd, parts, count);
  logWrite(fd, n);
  return n;
}

static int logSync(const char* call, int fd, int result) {
  char what[128];
  int regular = 0;
  describeFd(fd, what, sizeof what, &regular);
  logLine("%s %s %d", call, what, result);
  return result;
}

int fsync(int fd) { return logSync("fsync", fd, REAL(fsync, int (*)(int))(fd)); }

int fdatasync(int fd) { return logSync("fdatasync", fd, REAL(fdatasync, int (*)(int))(fd)); }

// "CALL SOURCE FROM-FOLDER FROM-NAME TO-FOLDER TO-NAME RESULT", the source looked at before.
static int logMove(const char* call, int fromDir, const char* from, int toDir, const char* to, int sourceFlags,
                   int (*perform)(void*), void* arguments) {
  char source[64];
  char fromFolder[64];
  char fromName[1024];
  char toFolder[64];
  char toName[1024];
  describeAt(fromDir, from, sourceFlags, source, sizeof source);
  splitPath(fromDir, from, fromFolder, sizeof fromFolder, fromName, sizeof fromName);
  splitPath(toDir, to, toFolder, sizeof toFolder, toName, sizeof toName);
  const int result = perform(arguments);
  logLine("%s %s %s %s %s %s %d", call, source, fromFolder, fromName, toFolder, toName, result);
  return result;
}

struct MoveArguments {
  int fromDir;
  const char* from;
  int toDir;
  const char* to;
  int flags;
};

static int performRenameat2(void* p) {
  const struct MoveArguments* a = p;
  return REAL(renameat2, int (*)(int, const char*, int, const char*, unsigned))(a->fromDir, a->from, a->toDir, a->to,
                                                                                (unsigned)a->flags);
}
static int performRenameat(void* p) {
  const struct MoveArguments* a = p;
  return REAL(renameat, int (*)(int, const char*, int, const char*))(a->fromDir, a->from, a->toDir, a->to);
}
static int performRename(void* p) {
  const struct MoveArguments* a = p;
  return REAL(rename, int (*)(const char*, const char*))(a->from, a->to);
}
static int performLinkat(void* p) {
  const struct MoveArguments* a = p;
  return REAL(linkat, int (*)(int, const char*, int, const char*, int))(a->fromDir, a->from, a->toDir, a->to, a->flags);
}

// Before the rename of one of the program's hidden files, which then exists under its name:
// PELMORVIAN_SIGNAL_BEFORE_RENAME=N sends it signal N (9: a writer killed outright), and
// PELMORVIAN_HOLD_BEFORE_RENAME=PATH makes PATH.held and waits until PATH exists (a writer alive).
static void beforeRename(const char* from) {
  if (!strstr(from, ".pelmorvian-")) return;
  const char* number = getenv("PELMORVIAN_SIGNAL_BEFORE_RENAME");
  if (number) kill(getpid(), atoi(number));
  const char* hold = getenv("PELMORVIAN_HOLD_BEFORE_RENAME");
  if (!hold) return;
  char held[4096];
  snprintf(held, sizeof held, "%s.held", hold);
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) syscall(SYS_close, fd);
  const struct timespec moment = {0, 10 * 1000 * 1000};
  while (access(hold, F_OK) != 0) nanosleep(&moment, NULL);
}

int rename(const char* from, const char* to) {
  beforeRename(from);
  struct MoveArguments a = {AT_FDCWD, from, AT_FDCWD, to, 0};
  return logMove("rename", AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_NOFOLLOW, performRename, &a);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  beforeRename(from);
  struct MoveArguments a = {fromDir, from, toDir, to, 0};
  return logMove("rename", fromDir, from, toDir, to, AT_SYMLINK_NOFOLLOW, performRenameat, &a);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  beforeRename(from);
  struct MoveArguments a = {fromDir, from, toDir, to, (int)flags};
  return logMove("rename", fromDir, from, toDir, to, AT_SYMLINK_NOFOLLOW, performRenameat2, &a);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  struct MoveArguments a = {fromDir, from, toDir, to, flags};
  const int follow = flags & AT_SYMLINK_FOLLOW ? 0 : AT_SYMLINK_NOFOLLOW;
  return logMove("link", fromDir, from, toDir, to, follow, performLinkat, &a);
}
