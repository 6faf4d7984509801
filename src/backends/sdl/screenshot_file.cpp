// F12's screenshot file.
#include "backends/sdl/screenshot_file.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "backends/output/png_io.h"

namespace pelmorvian {

void saveScreenshotFile(const Framebuffer& framebuffer) {
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("pelmorvian-") + stamp + ".png";
  // A folder that cannot be looked into ends the search; writing then says what is wrong.
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec); ++n) {
    name = std::string("pelmorvian-") + stamp + "-" + std::to_string(n) + ".png";
  }
  const std::string error = writeScreenshot(name, framebuffer);
  if (error.empty()) {
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "pelmorvian-grapher: %s\n", error.c_str());
  }
}

}  // namespace pelmorvian
