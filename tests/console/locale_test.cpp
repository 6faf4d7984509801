// Typed and shown numbers keep their decimal point whatever locale a library sets.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/line_input.h"
#include "console/number_format.h"

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;

// Compiles a locale whose decimal point is a comma into a folder of the test's own and sets it
// for numbers; skips when the system cannot build one.
class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pelmorvian-locale-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    ::setenv("LOCPATH", dir_.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 does not load";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  }
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
};

TEST_F(CommaLocaleTest, TypedRealsAndTheNumberFormatKeepThePoint) {
  static constexpr InputTarget kReal[] = {InputTarget::kReal};
  struct Case {
    const char* typed;
    float value;
    const char* shown;
  };
  for (const Case c : {Case{"1.5", 1.5f, " 1.5 "}, Case{"-2.25e1", -22.5f, "-22.5 "}, Case{"+.5", 0.5f, " .5 "},
                       Case{"1e-50", 0.0f, " 0 "}, Case{"1.4e-45", 1.4e-45f, " 1.401298E-45 "}}) {
    const auto parsed = parseInputLine(c.typed, kReal);
    ASSERT_TRUE(parsed.has_value()) << c.typed;
    EXPECT_EQ(std::get<float>((*parsed)[0]), c.value) << c.typed;
    EXPECT_EQ(formatNumber(c.value), c.shown) << c.typed;
  }
  EXPECT_FALSE(parseInputLine("1,5", kReal).has_value());
  EXPECT_FALSE(parseInputLine("1e39", kReal).has_value());
}

}  // namespace
}  // namespace pelmorvian
