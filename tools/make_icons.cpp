// Build tool: the application's icon painted at each size into an icon theme's folders,
//   make_icons FOLDER NAME SIZE... -> FOLDER/SIZExSIZE/apps/NAME.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "backends/common/app_icon.h"
#include "backends/output/png_io.h"

// Handles the sizes one at a time in argument order: parse, make the folder, paint, write. The
// first bad size or failure ends the run, leaving the icons of earlier sizes on disk; bad
// arguments exit 2, folder or write failures 1.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons FOLDER NAME SIZE...\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::string name = argv[2];
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    // "48px" is refused because end stops at the "p"; a number too big for long comes back as
    // LONG_MAX and fails the upper bound.
    if (*argv[i] == '\0' || *end != '\0' || size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icons: not a size from 1 to 1024: %s\n", argv[i]);
      return 2;
    }
    // Built from the parsed number, so "048" also lands in 48x48.
    const std::string side = std::to_string(size);
    const std::filesystem::path apps = folder / (side + 'x').append(side) / "apps";
    std::error_code error;
    std::filesystem::create_directories(apps, error);
    // A folder that already exists sets no error, so reruns pass.
    if (error) {
      std::fprintf(stderr, "make_icons: %s: %s\n", apps.c_str(), error.message().c_str());
      return 1;
    }
    const pelmorvian::RgbaImage icon = pelmorvian::paintAppIcon(static_cast<int>(size));
    const pelmorvian::Outcome written =
        pelmorvian::writeRgbaPng((apps / (name + ".png")).string(), icon.size, icon.size, icon.rgba);
    if (!written) {
      std::fprintf(stderr, "make_icons: %s\n", written.error().c_str());
      return 1;
    }
  }
  return 0;
}
