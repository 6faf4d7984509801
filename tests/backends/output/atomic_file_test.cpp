// Whole-or-nothing output files: what is left behind on success and on failure.
#include "backends/output/atomic_file.h"
#include "support/read_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;

using testing::fileText;
using testing::writeFile;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmorvian-atomic-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

TEST_F(AtomicFileTest, ANewFileGetsTheContentTheUsualPermissionsAndNoCompany) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(writeFileAtomically(path("new.txt"), "content\n"), "");
  ::umask(mask);
  EXPECT_EQ(fileText(path("new.txt")), "content\n");
  EXPECT_EQ(fs::status(path("new.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(listing(), std::vector<std::string>{"new.txt"});
}

TEST_F(AtomicFileTest, AnOldFileIsReplacedAndKeepsItsPermissions) {
  writeFile(path("old.txt"), "a longer old content\n");
  fs::permissions(path("old.txt"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(writeFileAtomically(path("old.txt"), "new\n"), "");
  EXPECT_EQ(fileText(path("old.txt")), "new\n");
  EXPECT_EQ(fs::status(path("old.txt")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(listing(), std::vector<std::string>{"old.txt"});
}

TEST_F(AtomicFileTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directories(dir / "real");
  writeFile(dir / "real" / "file.txt", "old\n");
  fs::create_symlink("real/file.txt", dir / "link.txt");
  EXPECT_EQ(writeFileAtomically(path("link.txt"), "new\n"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(fileText(dir / "real" / "file.txt"), "new\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, DevicesAreWrittenWhereTheyAre) {
  EXPECT_EQ(writeFileAtomically("/dev/null", "gone\n"), "");
  EXPECT_EQ(writeFileAtomically("/dev/full", "lost\n"), "/dev/full: No space left on device");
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
      {path("file") + "/inside", "Not a directory"},
      {path("missing") + "/inside", "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeFileAtomically(c.target, "new\n"), c.target + ": " + c.reason);
    EXPECT_EQ(fileText(path("file")), "old\n") << c.target;
    EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.target;
    EXPECT_EQ(listing(), (std::vector<std::string>{"file", "folder"})) << c.target;
  }
}

}  // namespace
}  // namespace pelmorvian
