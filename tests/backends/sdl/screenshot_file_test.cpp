// Where F12's picture goes when the current folder cannot be written: user-dirs.dirs, xdg-user-dir, ~/Pictures.
#include "backends/sdl/screenshot_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;

// Checks three steps of finding a folder for pictures: reading it out of a settings text, taking
// the output of a command, and the whole lookup that picturesFolder makes. The first two run from
// tables of cases, where nullopt means that no answer is expected. The whole lookup runs against a
// temporary folder that stands in for the home, the settings and the command path. Its fixture
// changes the environment of the process, so it saves the old values first and restores them after
// each test.
struct UserDirsCase {
  // Names the test by way of testName, so it has to be different for each case of a suite.
  const char* what;
  const char* text;
  std::optional<std::string> want;
};

class UserDirsTest : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsTest, PicturesFolder) { EXPECT_EQ(picturesInUserDirs(GetParam().text, "/home/ann"), GetParam().want); }

// HOME is replaced only as a whole name: $HOMEPAGE/x gives nothing, not /home/annPAGE/x. Inside
// quotes a backslash keeps the next quote, backslash or dollar sign as a plain character. A later
// valid line replaces an earlier one, but an invalid one leaves it standing, so Good survives the
// relative path "bad".
INSTANTIATE_TEST_SUITE_P(
    Files, UserDirsTest,
    ::testing::Values(
        UserDirsCase{"in home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                     "/home/ann/Bilder"},
        UserDirsCase{"whole path", "XDG_PICTURES_DIR=\"/srv/pictures\"", "/srv/pictures"},
        UserDirsCase{"home itself", "XDG_PICTURES_DIR=\"$HOME\"", "/home/ann"},
        UserDirsCase{"bare value", "XDG_PICTURES_DIR=$HOME/Pics", "/home/ann/Pics"},
        UserDirsCase{"escapes", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\\\ \\$\"", "/home/ann/My \"Pics\" \\ $"},
        UserDirsCase{"last one counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", "/home/ann/B"},
        UserDirsCase{"indented with CRLF", "  XDG_PICTURES_DIR=\"$HOME/P\"\r\n", "/home/ann/P"},
        UserDirsCase{"commented out", "# XDG_PICTURES_DIR=\"$HOME/No\"\n", std::nullopt},
        UserDirsCase{"other folders only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        UserDirsCase{"relative", "XDG_PICTURES_DIR=\"Pictures\"", std::nullopt},
        UserDirsCase{"another variable", "XDG_PICTURES_DIR=\"$HOMEPAGE/x\"", std::nullopt},
        UserDirsCase{"unclosed quote", "XDG_PICTURES_DIR=\"$HOME/P", std::nullopt},
        UserDirsCase{"text after the quote", "XDG_PICTURES_DIR=\"$HOME/P\"; rm -rf x", std::nullopt},
        UserDirsCase{"bad line kept out", "XDG_PICTURES_DIR=\"$HOME/Good\"\nXDG_PICTURES_DIR=\"bad\"",
                     "/home/ann/Good"},
        UserDirsCase{"empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<UserDirsCase>& p) { return testing::testName(p.param.what); });

struct CommandCase {
  const char* what;
  std::vector<std::string> command;
  std::size_t limit;
  std::optional<std::string> want;
};

class CommandOutputTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandOutputTest, Output) {
  const CommandCase& c = GetParam();
  // The 10 is the time allowed, ample for these commands, so only the limit or the command itself
  // decides the result.
  EXPECT_EQ(commandOutput(c.command, 10, c.limit), c.want);
}

// An empty string and nullopt differ: cat succeeds with no output, while a command that fails
// gives nothing even though it printed "partial". The limit is inclusive: four bytes pass a limit
// of 4, and five give nothing rather than the first four.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandOutputTest,
    ::testing::Values(
        // Arguments reach the command as they are: no shell expands or splits them.
        CommandCase{"arguments untouched", {"printf", "%s|", "a b", "$HOME", "*", "`id`"}, 4096, "a b|$HOME|*|`id`|"},
        CommandCase{"nothing on stdin", {"cat"}, 4096, ""},
        CommandCase{"exactly the limit", {"printf", "1234"}, 4, "1234"},
        CommandCase{"more than the limit", {"printf", "12345"}, 4, std::nullopt},
        CommandCase{"failing", {"sh", "-c", "echo partial; exit 3"}, 4096, std::nullopt},
        CommandCase{"missing", {"pelmorvian-no-such-command"}, 4096, std::nullopt},
        CommandCase{"no command", {}, 4096, std::nullopt}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return testing::testName(p.param.what); });

TEST(CommandOutputTimeoutTest, ACommandThatDoesNotEndIsStopped) {
  EXPECT_EQ(commandOutput({"sleep", "30"}, 0.1), std::nullopt);
  // With exec the shell becomes the sleep instead of starting it as a child, so the process that
  // was launched is the one still running. What it printed before the time ran out is dropped.
  EXPECT_EQ(commandOutput({"sh", "-c", "echo early; exec sleep 30"}, 0.1), std::nullopt);
}

// The environment the pictures folder is looked up in, put back afterwards.
class PicturesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmorvian-pictures-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    for (const char* name : {"HOME", "PATH", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // Copied into a string because later setenv calls may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, so that it is unset again and not left empty.
      saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // No xdg-user-dir: the file, then ~/Pictures.
    ::setenv("PATH", (dir / "bin").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    fs::remove_all(dir);
  }
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Needs its qualifier: the bare name would find this method again.
    testing::writeFile(path, text);
  }
  fs::path dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The folder picturesFolder gives, or nothing with its reason in error.
std::optional<std::string> folderOf(std::string& error) {
  Result<std::string> folder = picturesFolder();
  // Set on every call, so a test can use one string for several lookups.
  error = folder.error();
  return folder ? std::optional<std::string>(*folder) : std::nullopt;
}

TEST_F(PicturesFolderTest, PicturesInHomeMadeWhenMissing) {
  ::setenv("HOME", (dir / "home").c_str(), 1);
  std::string error;
  // Neither home nor Pictures exists yet, so both levels have to be made.
  EXPECT_EQ(folderOf(error), (dir / "home" / "Pictures").string());
  EXPECT_EQ(error, "");
  EXPECT_TRUE(fs::is_directory(dir / "home" / "Pictures"));
}

TEST_F(PicturesFolderTest, TheUserDirsFileInTheConfigFolder) {
  ::setenv("HOME", (dir / "home").c_str(), 1);
  writeFile(dir / "home" / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  std::string error;
  EXPECT_EQ(folderOf(error), (dir / "home" / "Bilder").string());
  EXPECT_TRUE(fs::is_directory(dir / "home" / "Bilder"));
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  writeFile(dir / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  // The file under .config still names Bilder, so Fotos shows that XDG_CONFIG_HOME replaces that
  // folder.
  EXPECT_EQ(folderOf(error), (dir / "home" / "Fotos").string());
}

TEST_F(PicturesFolderTest, WhatXdgUserDirSaysComesFirst) {
  ::setenv("HOME", (dir / "home").c_str(), 1);
  // A competing answer: without it, the test could not show that the command wins.
  writeFile(dir / "home" / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // PATH holds only the test's bin folder, so the script names its shell by full path and uses
  // just what the shell has built in. The space in the folder's name must survive, and the newline
  // from echo must not end up in the path.
  writeFile(dir / "bin" / "xdg-user-dir", "#!/bin/sh\n[ \"$1\" = PICTURES ] && echo \"$HOME/From command\"\n");
  // Without the execute permission the script could not be started.
  fs::permissions(dir / "bin" / "xdg-user-dir", fs::perms::owner_all);
  std::string error;
  EXPECT_EQ(folderOf(error), (dir / "home" / "From command").string());
  EXPECT_TRUE(fs::is_directory(dir / "home" / "From command"));
}

TEST_F(PicturesFolderTest, NoHomeOrOneThatCannotHoldFolders) {
  std::string error;
  ::unsetenv("HOME");
  EXPECT_EQ(folderOf(error), std::nullopt);
  // Having no home is not reported as an error: the folder is missing and the reason stays empty.
  EXPECT_EQ(error, "");
  ::setenv("HOME", "relative/home", 1);
  EXPECT_EQ(folderOf(error), std::nullopt);
  // A plain file as the home: the path is absolute, but making Pictures below it fails, and the
  // reason names the folder that could not be made.
  writeFile(dir / "file", "");
  ::setenv("HOME", (dir / "file").c_str(), 1);
  EXPECT_EQ(folderOf(error), std::nullopt);
  EXPECT_EQ(error, (dir / "file" / "Pictures").string() + ": Not a directory");
}

}  // namespace
}  // namespace pelmorvian
