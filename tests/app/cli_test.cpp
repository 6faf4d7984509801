// The pelmorvian-grapher command line, run as a process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backends/headless/headless_platform.h"
#include "backends/output/png_io.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the binary with arguments (already shell-quoted) and collects its output.
Result run(const std::string& args) {
  const fs::path dir = fs::temp_directory_path() / ("pelmorvian-cli-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string errFile = (dir / "stderr").string();
  const std::string command = std::string(PELMORVIAN_BINARY) + " " + args + " 2>" + errFile;
  Result r;
  FILE* p = ::popen(command.c_str(), "r");
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::ostringstream e;
  e << in.rdbuf();
  r.err = e.str();
  return r;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmorvian-cli-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(CliTest, HelpAndVersion) {
  const Result help = run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("{after N}"), std::string::npos);
  const Result version = run("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "pelmorvian-grapher 1.0.0\n");
}

TEST_F(CliTest, BadCommandLinesGetOneLineAndExitCode2) {
  for (const char* args :
       {"--bogus", "--scale", "--scale 0", "--scale x", "--scale 2x", "--plot-rate -1", "--headless", "--keys {F1}",
        "--headless --keys '' --scale 2", "--headless --mute --keys ''", "--headless --keys-file /nonexistent/file"}) {
    const Result r = run(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("pelmorvian-grapher: ", 0), 0u) << r.err;
  }
}

TEST_F(CliTest, ABadScriptRunsNothingAndNamesTheFault) {
  const std::string shot = path("never.png");
  const Result r = run("--headless --keys '{F6}ab{F13}' --screenshot " + shot);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "pelmorvian-grapher: --keys: unknown key {F13} at character 7\n");
  EXPECT_FALSE(fs::exists(shot));
  const Result euro = run("--headless --keys 'x€'");
  EXPECT_EQ(euro.exitCode, 2);
  EXPECT_NE(euro.err.find("U+20AC"), std::string::npos);
  EXPECT_NE(euro.err.find("character 2"), std::string::npos);
}

TEST_F(CliTest, WritesScreenshotTextAndTonesThatMatchTheInProcessRun) {
  {
    std::ofstream keys(path("keys.txt"));
    keys << "{F8}n\n{Enter}\n{F5}";
  }
  const Result r = run("--headless --keys '{F9}' --keys-file " + path("keys.txt") + " --screenshot " + path("s.png") +
                       " --text " + path("s.txt") + " --tones " + path("t.txt"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  testing::Session s("{F9}{F8}n{Enter}{F5}");
  s.run();

  const auto png = readPalettePng(path("s.png"));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 640);
  EXPECT_EQ(png->height, 480);
  ASSERT_EQ(png->palette.size(), 16u);
  EXPECT_EQ(png->palette[6], (std::array<std::uint8_t, 3>{170, 170, 0}));
  EXPECT_EQ(png->palette[8], (std::array<std::uint8_t, 3>{85, 85, 85}));
  EXPECT_EQ(png->palette[9], (std::array<std::uint8_t, 3>{85, 85, 255}));
  EXPECT_EQ(png->palette[15], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), s.fb().pixels.begin()));

  const std::string text = read(path("s.txt"));
  EXPECT_EQ(text, screenText(s.fb()));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 61);
  EXPECT_EQ(read(path("t.txt")), "");
}

TEST_F(CliTest, F8AnsweredYesEndsWithExitCode0AndTheFilesWritten) {
  const Result r = run("--headless --keys '{F8}y{Enter}{F5}' --text " + path("s.txt"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(read(path("s.txt")).find("ARE YOU SURE? y"), std::string::npos);
}

TEST_F(CliTest, AnUnwritableOutputIsAnError) {
  const Result r = run("--headless --keys '' --screenshot /nonexistent/dir/s.png");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("/nonexistent/dir/s.png"), std::string::npos);
}

}  // namespace
}  // namespace pelmorvian
