// Whole-or-nothing output files: what is left behind on success and on failure, and what is
// written where it is.
#include "backends/output/atomic_file.h"
#include "support/read_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;

using testing::fileText;
using testing::writeFile;

// Everything a pipe's write end was given until it was closed.
std::string drain(int fd) {
  // Reading stops at end of file, which comes only once every copy of the write end is closed, so
  // a caller closes its own copy first or waits here forever. A failed read gives -1 and ends the
  // loop the same way, with the text so far.
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// What withPrivateDev's /dev holds, and holds still after anything written through it.
constexpr std::string_view kPrivateDev =
    "c full\nc null\nl stderr -> /proc/self/fd/2\nl stdin -> /proc/self/fd/0\nl stdout -> /proc/self/fd/1\n";

// Gives the listing in the form of kPrivateDev: a type letter, the name and a link's target. Lines
// are sorted because a directory is iterated in no set order. A device replaced by a regular file
// would show as "? null" instead of "c null".
std::string privateDevListing() {
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator("/dev")) {
    const std::string name = entry.path().filename().string();
    // Links are asked about first, as is_character_file follows them: a stdout that leads to a
    // terminal would otherwise be listed as a device.
    if (entry.is_symlink()) {
      lines.push_back("l " + name + " -> " + fs::read_symlink(entry.path()).string());
    } else {
      lines.push_back((entry.is_character_file() ? "c " : "? ") + name);
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Runs body in a child process whose /dev is a tmpfs of its own holding only kPrivateDev, so that
// nothing it writes can reach the machine's /dev; gives what body returns, or nothing where no
// mount namespace can be had.
std::optional<std::string> withPrivateDev(const std::function<std::string()>& body) {
  // An exit status of its own tells a setup that was refused, which callers turn into a skip, from
  // a child that died while running body.
  constexpr int kNoNamespace = 77;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // The recursive private remount comes before the tmpfs, or the new mount could spread back to
    // the parent's namespace. The chain stops at the first failure, so /dev is mounted over only
    // in a namespace of the child's own.
    bool ready = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                 ::mount("none", "/dev", "tmpfs", 0, nullptr) == 0;
    const std::array<std::string, 3> streams = {"stdin", "stdout", "stderr"};
    for (std::size_t fd = 0; fd < streams.size(); ++fd) {
      // Testing ready first keeps a failed mount from leading to links being made in the machine's
      // real /dev.
      ready = ready && ::symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), ("/dev/" + streams[fd]).c_str()) == 0;
    }
    // On Linux, character devices 1,3 and 1,7 are null and full.
    ready = ready && ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) == 0 &&
            ::mknod("/dev/full", S_IFCHR | 0666, makedev(1, 7)) == 0;
    // _exit leaves out the exit handlers and buffered output that the child copied from the test
    // process at the fork.
    if (!ready) ::_exit(kNoNamespace);
    // A failed expectation inside body would be counted only in the child and lost, so body
    // reports as text and the parent compares it.
    const std::string said = body();
    (void)!::write(ends[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  // The pipe is emptied before the wait: a child with more to say than the pipe holds would block
  // in write while the parent waited for it to exit.
  std::string said = drain(ends[0]);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) return std::nullopt;
  // A crash or any other status becomes a text that no test expects, so it fails the comparison
  // instead of passing for a skip.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child died";
}

// Gives each test an empty directory and takes it away afterwards. The tests compare whole
// listings of it, so a temporary file left behind shows up as an extra name.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() / ("pelmorvian-atomic-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::vector<std::string> listing(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> listing() const { return listing(dir); }
  fs::path dir;
};

TEST_F(AtomicFileTest, ANewFileGetsTheContentTheUsualPermissionsAndNoCompany) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(writeFileAtomically(path("new.txt"), "content\n").error(), "");
  ::umask(mask);
  EXPECT_EQ(fileText(path("new.txt")), "content\n");
  EXPECT_EQ(fs::status(path("new.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(listing(), std::vector<std::string>{"new.txt"});
}

TEST_F(AtomicFileTest, AnOldFileIsReplacedAndKeepsItsPermissions) {
  writeFile(path("old.txt"), "a longer old content\n");
  fs::permissions(path("old.txt"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(writeFileAtomically(path("old.txt"), "new\n").error(), "");
  EXPECT_EQ(fileText(path("old.txt")), "new\n");
  EXPECT_EQ(fs::status(path("old.txt")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(listing(), std::vector<std::string>{"old.txt"});
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsOwnerAndGroup) {
  const passwd* nobody = ::getpwnam("nobody");
  const group* nogroup = ::getgrnam("nogroup");
  if (::geteuid() != 0 || !nobody || !nogroup) GTEST_SKIP() << "needs root and the user nobody:nogroup";
  writeFile(path("owned.txt"), "old\n");
  ASSERT_EQ(::chown(path("owned.txt").c_str(), nobody->pw_uid, nogroup->gr_gid), 0);
  ASSERT_EQ(::chmod(path("owned.txt").c_str(), 0640), 0);
  EXPECT_EQ(writeFileAtomically(path("owned.txt"), "new\n").error(), "");
  struct stat status {};
  ASSERT_EQ(::stat(path("owned.txt").c_str(), &status), 0);
  EXPECT_EQ(fileText(path("owned.txt")), "new\n");
  EXPECT_EQ(status.st_uid, nobody->pw_uid);
  EXPECT_EQ(status.st_gid, nogroup->gr_gid);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Every extended attribute of a file, name and value, in order: its ACL among them.
std::vector<std::pair<std::string, std::string>> attributesOf(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string names(4096, '\0');
  const ssize_t size = ::listxattr(file.c_str(), names.data(), names.size());
  if (size <= 0) return out;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    std::string value(4096, '\0');
    const ssize_t length = ::getxattr(file.c_str(), names.c_str() + at, value.data(), value.size());
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    out.emplace_back(names.c_str() + at, value);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int shell(const std::string& command) { return std::system(command.c_str()); }

// The old file's ACL, its mask and its other extended attributes go to the new one exactly, so
// its mode's group bits (the ACL's mask) give no one more than before; a default ACL of the
// folder, which a new file would take, does not come in.
TEST_F(AtomicFileTest, AReplacedFileKeepsItsAclAndExtendedAttributesExactly) {
  if (shell("command -v setfacl >/dev/null") != 0) GTEST_SKIP() << "needs setfacl (Debian package acl)";
  writeFile(path("kept.txt"), "old\n");
  ASSERT_EQ(::setxattr(path("kept.txt").c_str(), "user.note", "kept", 4, 0), 0) << std::strerror(errno);
  ASSERT_EQ(shell("setfacl -m u:54321:rw,g::r,m::r " + path("kept.txt")), 0);
  writeFile(path("plain.txt"), "old\n");
  ASSERT_EQ(::chmod(path("plain.txt").c_str(), 0640), 0);
  ASSERT_EQ(shell("setfacl -d -m u:54321:rwx " + dir.string()), 0);
  const auto before = attributesOf(path("kept.txt"));
  ASSERT_EQ(before.size(), 2u);
  struct stat old {};
  ASSERT_EQ(::stat(path("kept.txt").c_str(), &old), 0);

  EXPECT_EQ(writeFileAtomically(path("kept.txt"), "new\n").error(), "");
  EXPECT_EQ(writeFileAtomically(path("plain.txt"), "new\n").error(), "");
  struct stat now {};
  ASSERT_EQ(::stat(path("kept.txt").c_str(), &now), 0);
  EXPECT_EQ(fileText(path("kept.txt")), "new\n");
  EXPECT_EQ(attributesOf(path("kept.txt")), before);
  EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
  EXPECT_EQ(attributesOf(path("plain.txt")), (std::vector<std::pair<std::string, std::string>>{}));
  EXPECT_EQ(fs::status(path("plain.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(listing(), (std::vector<std::string>{"kept.txt", "plain.txt"}));
}

// This process's PID namespace on this machine as the kernel names them: the first 12 hex digits
// of the boot id and the namespace's inode.
std::string placeHere() {
  std::string boot;
  for (const char c : fileText("/proc/sys/kernel/random/boot_id")) {
    if (std::isxdigit(static_cast<unsigned char>(c)) && boot.size() < 12) boot += c;
  }
  struct stat ns {};
  if (::stat("/proc/self/ns/pid", &ns) != 0) return "";
  return boot + "." + std::to_string(ns.st_ino);
}

// A writer killed outright leaves its hidden file; the next write into the folder removes it, and
// nothing else: a live writer's, another user's, another program's, and one whose writer is of
// another PID namespace or machine, where its number names another process or none.
TEST_F(AtomicFileTest, AWriteRemovesTheHiddenFilesOfWritersGone) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string here = placeHere();
  const std::string number = std::to_string(gone);
  const std::string stale = ".out.txt.pelmorvian-" + here + "-" + number + "-aB3dE9";
  const std::vector<std::string> leftAlone{
      ".out.txt.pelmorvian-" + here + "-1-aB3dE9",  // init's: a writer still there
      ".out.txt.aB3dE9",
      ".out.txt.pelmorvian-" + here + "-" + number + "-toolong",
      ".out.txt.pelmorvian-" + here + "1-" + number + "-aB3dE9",                         // another namespace
      ".out.txt.pelmorvian-000000000000." + here.substr(13) + "-" + number + "-aB3dE9",  // another machine
      ".out.txt.pelmorvian-" + number + "-aB3dE9",  // a form that does not say where it was written
  };
  writeFile(path(stale), "left\n");
  for (const std::string& name : leftAlone) writeFile(path(name), "left\n");
  std::vector<std::string> kept = leftAlone;
  kept.push_back("out.txt");
  if (::geteuid() == 0) {
    const std::string foreign = ".other.pelmorvian-" + here + "-" + number + "-aB3dE9";
    writeFile(path(foreign), "theirs\n");
    ASSERT_EQ(::chown(path(foreign).c_str(), 54321, 54321), 0);
    kept.push_back(foreign);
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(writeFileAtomically(path("out.txt"), "new\n").error(), "");
  EXPECT_EQ(listing(), kept);
}

// Writers of one hard-linked file at once each write it whole: it ends as one of them wrote it.
TEST_F(AtomicFileTest, ConcurrentWritersOfAHardLinkedFileLeaveOneWholeContent) {
  writeFile(path("one"), "old\n");
  fs::create_hard_link(path("one"), path("two"));
  constexpr int kWriters = 32;
  std::vector<std::string> contents;
  for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(100'000 + w * 1'000, static_cast<char>('A' + w)));
  for (int round = 0; round < 40; ++round) {
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(start[1]);
        char go = 0;
        if (::read(start[0], &go, 1) < 0) ::_exit(2);  // all start together
        ::_exit(writeFileAtomically(path(w % 2 ? "one" : "two"), contents[static_cast<std::size_t>(w)]) ? 0 : 1);
      }
      writers.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : writers) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string got = fileText(path("one"));
    EXPECT_NE(std::find(contents.begin(), contents.end(), got), contents.end())
        << "round " << round << ": " << got.size() << " bytes, not one writer's";
  }
}

// What a link names gets the content, whether it exists or not; the link stays as it was.
TEST_F(AtomicFileTest, LinksAreFollowedNeverReplaced) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string written;
    std::string reached;  // the file that gets the content, or "" for none
    std::string message;  // after the path written
  };
  const std::string absolute = path("real/absolute.txt");
  const std::vector<Case> cases = {
      {{{"link", "real/file.txt"}}, "link", "real/file.txt", ""},
      {{{"link", "real/new.txt"}}, "link", "real/new.txt", ""},
      {{{"link", absolute}}, "link", "real/absolute.txt", ""},
      {{{"real/up", "../top.txt"}}, "real/up", "top.txt", ""},
      {{{"first", "second"}, {"second", "real/third"}, {"real/third", "end.txt"}}, "first", "real/end.txt", ""},
      {{{"link", "missing/file.txt"}}, "link", "", ": No such file or directory"},
      {{{"link", "real/file.txt/"}}, "link", "", ": Not a directory"},
      {{{"loop", "loop"}}, "loop", "", ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    writeFile(dir / "real" / "file.txt", "old\n");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    const std::vector<std::string> before = listing(dir / "real");

    EXPECT_EQ(writeFileAtomically(path(c.written), "new\n").error(),
              c.message.empty() ? "" : path(c.written) + c.message)
        << c.written;
    for (const auto& [name, target] : c.links) EXPECT_EQ(fs::read_symlink(dir / name), target) << c.written;
    if (!c.reached.empty()) {
      EXPECT_EQ(fileText(dir / c.reached), "new\n") << c.written;
    }
    if (c.reached != "real/file.txt") {
      EXPECT_EQ(fileText(dir / "real/file.txt"), "old\n") << c.written;
    }
    if (c.reached.empty()) {
      EXPECT_EQ(listing(dir / "real"), before) << c.written;
    }
  }
}

TEST_F(AtomicFileTest, AFileWithSeveralNamesIsRewrittenInPlaceForAllOfThem) {
  for (const char* content : {"a much longer new content\n", "new\n", ""}) {
    writeFile(path("one"), "the old content\n");
    fs::create_hard_link(path("one"), path("two"));
    EXPECT_EQ(writeFileAtomically(path("two"), content).error(), "");
    EXPECT_EQ(fileText(path("one")), content);
    EXPECT_EQ(fileText(path("two")), content);
    EXPECT_TRUE(fs::equivalent(path("one"), path("two")));
    EXPECT_EQ(listing(), (std::vector<std::string>{"one", "two"}));
    fs::remove(path("one"));
    fs::remove(path("two"));
  }
}

// Paths of every length open() takes, so the temporary file's own name never is what fails.
TEST_F(AtomicFileTest, PathsUpToTheLongestAreWritten) {
  for (std::size_t length = 4089; length <= 4095; ++length) {
    fs::path folder = dir;
    while (length - folder.string().size() - 1 > 250) folder /= std::string(200, 'd');
    fs::create_directories(folder);
    const std::string file = (folder / std::string(length - folder.string().size() - 1, 'f')).string();
    ASSERT_EQ(file.size(), length);
    EXPECT_EQ(writeFileAtomically(file, "new\n").error(), "") << length;
    EXPECT_EQ(writeFileAtomically(file, "again\n").error(), "") << length;
    EXPECT_EQ(fileText(file), "again\n") << length;
    EXPECT_EQ(listing(folder).size(), 1u) << length;
    fs::remove_all(dir / std::string(200, 'd'));
  }
}

TEST_F(AtomicFileTest, DevicesAreWrittenWhereTheyAre) {
  const std::optional<std::string> said = withPrivateDev([] {
    std::string result = writeFileAtomically("/dev/null", "gone\n").error() + "|";
    result += writeFileAtomically("/dev/full", "lost\n").error() + "|";
    return result + privateDevListing();
  });
  if (!said) GTEST_SKIP() << "needs a mount namespace of its own";
  EXPECT_EQ(*said, "|/dev/full: No space left on device|" + std::string(kPrivateDev));
}

// A FIFO waits a moment for its reader and fails within a bound without one.
TEST_F(AtomicFileTest, AFifoIsWrittenToItsReaderOrFailsInAFewSeconds) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    int readerDelayMs;  // -1: no reader
    std::string message;
  };
  const std::vector<Case> cases = {{0, ""}, {300, ""}, {-1, path("fifo") + ": No such device or address"}};
  for (const Case& c : cases) {
    std::future<std::string> read;
    if (c.readerDelayMs >= 0) {
      read = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.readerDelayMs));
        const int fd = ::open(path("fifo").c_str(), O_RDONLY | O_CLOEXEC);
        std::string text = drain(fd);
        ::close(fd);
        return text;
      });
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writeFileAtomically(path("fifo"), "through\n").error(), c.message) << c.readerDelayMs;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(4)) << c.readerDelayMs;
    if (c.readerDelayMs < 0) {
      EXPECT_GT(took, std::chrono::milliseconds(1500));
    }
    if (read.valid()) {
      EXPECT_EQ(read.get(), "through\n") << c.readerDelayMs;
    }
  }
}

TEST_F(AtomicFileTest, AUnixSocketGetsAConnection) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path("socket").copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  EXPECT_EQ(writeFileAtomically(path("socket"), "spoken\n").error(), "");
  const int connection = ::accept(listener, nullptr, nullptr);
  EXPECT_EQ(drain(connection), "spoken\n");
  ::close(connection);
  ::close(listener);
}

// The program's own descriptors as they are: never reopened, never closed, appending if they
// append; several outputs to one come out in order.
TEST_F(AtomicFileTest, StandardStreamNamesWriteToTheDescriptorItself) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const std::string piped = std::to_string(ends[1]);
  fs::create_symlink("/dev/fd/" + piped, dir / "to-stream");
  for (const std::string& name : {"/dev/fd/" + piped, "/proc/self/fd/" + piped, path("to-stream")}) {
    EXPECT_EQ(writeFileAtomically(name, "one\n").error(), "") << name;
    EXPECT_EQ(writeFileAtomically(name, "two\n").error(), "") << name;
  }
  ::close(ends[1]);
  EXPECT_EQ(drain(ends[0]), "one\ntwo\none\ntwo\none\ntwo\n");
  ::close(ends[0]);

  writeFile(path("log"), "old\n");
  const int log = ::open(path("log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  EXPECT_EQ(writeFileAtomically("/dev/fd/" + std::to_string(log), "appended\n").error(), "");
  ::close(log);
  EXPECT_EQ(fileText(path("log")), "old\nappended\n");

  const int readOnly = ::open(path("log").c_str(), O_RDONLY | O_CLOEXEC);
  const int spare = ::dup(readOnly);
  ::close(spare);
  const std::string closed = "/dev/fd/" + std::to_string(spare);
  for (const std::string& name : {closed, "/dev/fd/" + std::to_string(readOnly), std::string("/dev/fd/99999999999")}) {
    EXPECT_EQ(writeFileAtomically(name, "lost\n").error(), name + ": Bad file descriptor");
  }
  ::close(readOnly);
  EXPECT_EQ(listing(), (std::vector<std::string>{"log", "to-stream"}));
}

// "-", /dev/stdout and /dev/stderr are descriptors 1 and 2, here a pipe; closed, they are an error
// and /dev is as it was.
TEST_F(AtomicFileTest, DashDevStdoutAndDevStderrAreDescriptorsOneAndTwo) {
  const std::optional<std::string> said = withPrivateDev([] {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("no pipe");
    ::dup2(ends[1], 1);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    // A statement each, as the operands of + are evaluated in no set order.
    std::string result = writeFileAtomically("-", "dash\n").error();
    result += writeFileAtomically("/dev/stdout", "out\n").error();
    result += writeFileAtomically("/dev/stderr", "err\n").error();
    ::close(1);
    ::close(2);
    result += drain(ends[0]);
    result += writeFileAtomically("/dev/stdout", "lost\n").error() + "|";
    return result + privateDevListing();
  });
  if (!said) GTEST_SKIP() << "needs a mount namespace of its own";
  EXPECT_EQ(*said, "dash\nout\nerr\n/dev/stdout: Bad file descriptor|" + std::string(kPrivateDev));
}

TEST_F(AtomicFileTest, APendingFileFailsAtOnceOrShowsNothingUntilCommitted) {
  {
    PendingFile missing(path("missing/file.txt"));
    EXPECT_EQ(missing.opened().error(), path("missing/file.txt") + ": No such file or directory");
    EXPECT_EQ(missing.commit("lost\n").error(), missing.opened().error());
  }
  writeFile(path("kept.txt"), "old\n");
  {
    PendingFile discarded(path("kept.txt"));
    EXPECT_EQ(discarded.opened().error(), "");
  }
  EXPECT_EQ(fileText(path("kept.txt")), "old\n");
  PendingFile file(path("new.txt"));
  EXPECT_EQ(file.opened().error(), "");
  EXPECT_EQ(listing(), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(file.commit("recorded\n").error(), "");
  EXPECT_EQ(fileText(path("new.txt")), "recorded\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"kept.txt", "new.txt"}));
}

TEST_F(AtomicFileTest, AFailureNamesTheFileAndItsReasonAndChangesNothing) {
  writeFile(path("file"), "old\n");
  fs::create_directories(dir / "folder");
  struct Case {
    std::string target;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {path("folder"), "Is a directory"},
      {path("folder") + "/", "Is a directory"},
      {path("file") + "/", "Not a directory"},
      {path("missing") + "/", "Is a directory"},
      {path("file") + "/inside", "Not a directory"},
      {path("missing") + "/inside", "No such file or directory"},
      {path("missing") + "/inside/", "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeFileAtomically(c.target, "new\n").error(), c.target + ": " + c.reason);
    EXPECT_EQ(fileText(path("file")), "old\n") << c.target;
    EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.target;
    EXPECT_EQ(listing(), (std::vector<std::string>{"file", "folder"})) << c.target;
  }
}

// A write that fails halfway (here at a file size limit) keeps the old content and leaves no
// temporary file; a file with several names says what became of it.
TEST_F(AtomicFileTest, AWriteThatFailsHalfwayLeavesTheOldFile) {
  writeFile(path("single"), "old\n");
  writeFile(path("shared"), "old\n");
  fs::create_hard_link(path("shared"), path("other"));
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // In a child, as the limit and its signal are the whole process's.
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(100, 'x');
    const std::string said =
        writeFileAtomically(path("single"), big).error() + "\n" + writeFileAtomically(path("shared"), big).error();
    (void)!::write(ends[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  EXPECT_EQ(drain(ends[0]),
            path("single") + ": File too large\n" + path("shared") + ": File too large (the old content is kept)");
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(fileText(path("single")), "old\n");
  EXPECT_EQ(fileText(path("shared")), "old\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"other", "shared", "single"}));
}

}  // namespace
}  // namespace pelmorvian
