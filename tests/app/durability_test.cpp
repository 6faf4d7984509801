// What makes an output survive a crash, seen from outside the program: the calls it makes, as a
// preloaded library logs them (tests/support/sync_trace.c), against the files it leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/read_file.h"
#include "support/sync_log.h"

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;
using testing::SyncCall;

const char* const kKeys = "'{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}'";

class DurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmorvian-durability-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program headless with args under the logging library, through `wrapper` (a command
  // that runs its arguments) if any; the calls it made, or none when it failed.
  std::vector<SyncCall> run(const std::string& args, const std::string& wrapper = "") {
    const fs::path log = dir / "sync.log";
    fs::remove(log);
    const std::string command = "cd '" + dir.string() + "' && " + wrapper + " env PELMORVIAN_SYNC_LOG='" +
                                log.string() + "' LD_PRELOAD='" + testing::preloadList(PELMORVIAN_SYNC_TRACE) + "' " +
                                PELMORVIAN_BINARY + " --headless --keys " + kKeys + " " + args + " 2>'" +
                                (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::fileText(dir / "err");
    std::vector<SyncCall> calls = testing::readSyncLog(log);
    fs::remove(log);
    return calls;
  }

  fs::path dir;
};

const std::vector<std::string> kOutputs{"screen.png", "screen.txt", "tones.txt", "trace.wav"};
const std::string kArgs = "--screenshot screen.png --text screen.txt --tones tones.txt --sonify trace.wav";

// New and replaced alike: each output's bytes go to a file synced before it is renamed over the
// output, and the folder is synced after the rename.
TEST_F(DurabilityTest, EachOutputIsSyncedBeforeItsRenameAndItsFolderAfter) {
  for (const char* round : {"new", "replaced"}) {
    const std::vector<SyncCall> calls = run(kArgs);
    ASSERT_FALSE(calls.empty()) << round << ": nothing logged";
    for (const std::string& name : kOutputs) {
      EXPECT_EQ(testing::replacedDurably(calls, dir / name), "") << round << " " << name;
    }
  }
}

// Without /proc no unnamed temporary file can be named: the named one the program makes instead
// is synced and renamed the same way.
TEST_F(DurabilityTest, WithoutProcTheNamedTemporaryIsSyncedBeforeItsRename) {
  if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs root for unshare -m";
  }
  const std::string noProc = "unshare -m sh -c 'mount -t tmpfs none /proc && exec \"$@\"' sh";
  const std::string probe = noProc + " " + PELMORVIAN_BINARY + " --version >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0)
    GTEST_SKIP() << "the program does not run without /proc (a sanitizer's runtime needs it)";
  const std::vector<SyncCall> calls = run(kArgs, noProc);
  ASSERT_FALSE(calls.empty());
  for (const std::string& name : kOutputs) EXPECT_EQ(testing::replacedDurably(calls, dir / name), "") << name;
  // The temporary was named when made, not linked from an unnamed file.
  for (const SyncCall& c : calls) EXPECT_NE(c.call, "link");
}

// A file with a second name is rewritten in place, and synced after its last write.
TEST_F(DurabilityTest, AHardLinkedOutputIsSyncedAfterItsLastWrite) {
  testing::writeFile(dir / "screen.txt", "old\n");
  fs::create_hard_link(dir / "screen.txt", dir / "other-name.txt");
  const std::string before = testing::inodeOf(dir / "screen.txt");
  const std::vector<SyncCall> calls = run("--text screen.txt");
  EXPECT_EQ(testing::rewrittenInPlaceDurably(calls, dir / "screen.txt", before), "");
  EXPECT_NE(testing::fileText(dir / "screen.txt"), "old\n");
}

// A signal that would end the program, sent between the write in place and the cut of the old
// tail: it ends the program once the file is whole, the new content alone.
TEST_F(DurabilityTest, ASignalDuringAWriteInPlaceLeavesTheFileWhole) {
  const std::string longer(100000, 'x');  // longer than the screen's text: a tail to cut
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGRTMIN + 1}) {
    testing::writeFile(dir / "screen.txt", longer);
    fs::remove(dir / "other-name.txt");
    fs::create_hard_link(dir / "screen.txt", dir / "other-name.txt");
    const std::string command = "cd '" + dir.string() +
                                "' && env PELMORVIAN_SIGNAL_AFTER_WRITE=" + std::to_string(signal) + " LD_PRELOAD='" +
                                testing::preloadList(PELMORVIAN_SYNC_TRACE) + "' " + PELMORVIAN_BINARY +
                                " --headless --keys " + kKeys + " --text screen.txt 2>/dev/null";
    const int status = std::system(command.c_str());
    // The shell reports a child ended by a signal as 128 + its number.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << "signal " << signal << ": " << status;
    const std::string now = testing::fileText(dir / "screen.txt");
    EXPECT_EQ(now.find('x'), std::string::npos) << "signal " << signal << " left the old tail";
    EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 61) << "signal " << signal;
  }
}

// The hidden files named after the output `name` in dir.
std::vector<std::string> hiddenFilesOf(const fs::path& dir, const std::string& name) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("." + name + ".pelmorvian-")) found.push_back(file);
  }
  return found;
}

// A process number free here: a child's, once it has ended.
pid_t freeNumber() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A writer stopped with its hidden file named (alive, or killed outright), and then a second
// writer into the same folder, each in this PID namespace or a new one (a container's). The hidden
// file goes only where its writer is known gone: killed, and of the second writer's namespace.
// The first writer elsewhere has a number free here, where a process number alone would take it
// for gone.
TEST_F(DurabilityTest, AHiddenFileGoesOnlyWhenItsWriterIsKnownGoneInItsOwnPidNamespace) {
  if (::geteuid() != 0 || std::system("unshare -p -f --mount-proc true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs root for unshare -p -f --mount-proc";
  }
  struct Case {
    const char* what;
    bool firstElsewhere;
    bool firstKilled;
    bool secondElsewhere;
    bool removed;
  };
  const Case cases[] = {
      {"a live writer in another PID namespace", true, false, false, false},
      {"a live writer here, the second in another PID namespace", false, false, true, false},
      {"a writer killed here", false, true, false, true},
      {"a writer killed in another PID namespace", true, true, false, false},
      {"a writer killed here, the second in another PID namespace", false, true, true, false},
  };
  const std::string preload = "LD_PRELOAD='" + testing::preloadList(PELMORVIAN_SYNC_TRACE) + "' ";
  const fs::path hold = dir / "go";
  for (const Case& c : cases) {
    fs::remove(hold);
    fs::remove(dir / "go.held");
    fs::remove(dir / "first.txt");
    for (const std::string& left : hiddenFilesOf(dir, "first.txt")) fs::remove(dir / left);
    const std::string program = std::string(PELMORVIAN_BINARY) + " --headless --keys " + kKeys;
    const std::string how =
        c.firstKilled ? "PELMORVIAN_SIGNAL_BEFORE_RENAME=9 " : "PELMORVIAN_HOLD_BEFORE_RENAME='" + hold.string() + "' ";
    std::string first = "env " + preload + how + program + " --text first.txt";
    if (c.firstElsewhere) {
      // The namespace's next process takes the number.
      first = "unshare -p -f --mount-proc sh -c 'echo " + std::to_string(freeNumber() - 1) +
              " >/proc/sys/kernel/ns_last_pid && " + first + "; exit $?'";
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
      const std::string command = "cd '" + dir.string() + "' && exec " + first + " 2>/dev/null";
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(writer, 0);
    int status = 0;
    if (c.firstKilled) {
      ::waitpid(writer, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL))
          << c.what << ": " << status;
    } else {
      bool ended = false;
      while (!fs::exists(dir / "go.held") && !(ended = ::waitpid(writer, &status, WNOHANG) == writer)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_FALSE(ended) << c.what << ": the writer ended before its rename: " << status;
    }
    EXPECT_EQ(hiddenFilesOf(dir, "first.txt").size(), 1u) << c.what;
    std::string second = program + " --text second.txt";
    if (c.secondElsewhere) second = "unshare -p -f --mount-proc " + second;
    EXPECT_EQ(std::system(("cd '" + dir.string() + "' && " + second + " 2>/dev/null").c_str()), 0) << c.what;
    EXPECT_EQ(hiddenFilesOf(dir, "first.txt").size(), c.removed ? 0u : 1u) << c.what;
    if (!c.firstKilled) {
      // Let go, the writer finishes its file.
      testing::writeFile(hold, "");
      ::waitpid(writer, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
      const std::string written = testing::fileText(dir / "first.txt");
      EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 61) << c.what;
      EXPECT_EQ(hiddenFilesOf(dir, "first.txt").size(), 0u) << c.what;
    }
  }
}

}  // namespace
}  // namespace pelmorvian
