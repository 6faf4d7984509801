// Watches the grapher's window in the X server until it shows a picture, for the window tests
// and for timing a program's first complete frame:
//   frame_watch [--timeout S] [--interval MS] [--scale N [--offset X Y]] --window ID EXPECTED.png
//   frame_watch [--timeout S] [--interval MS] [--scale N [--offset X Y]] EXPECTED.png -- COMMAND...
// The picture is EXPECTED with each pixel an N x N block at the offset, black elsewhere; without a
// scale, the largest whole one the window's size holds, centred. The window is looked at every
// MS milliseconds (default 0.5), each time a few rows first and all of it only when they
// match. The first form exits 0 once the
// window shows it and 1 at the timeout, naming what differs. The second starts the command, finds
// its window and prints, once the picture is there:
//   first-frame-ms T   (from starting the command to asking for the first capture that matched)
//   window ID
//   pid PID
// then waits for the command to end and prints
//   peak-memory-kB K
//   cpu-ms C
// and exits with its exit code (1 when it ends without showing the picture).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/output/png_io.h"

namespace {

constexpr const char* kTitle = "Pelmorvian Function Grapher";
constexpr const char* kGone = "no such window";
constexpr int kProbes = 8;  // rows looked at before a whole capture: at 1/8, 2/8, ... 7/8

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// X errors (a window that vanished or is not mapped yet) only make a capture fail.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

struct Layout {
  int scale = 0;  // 0: fitted to the window
  int x = 0;
  int y = 0;
  bool offsetGiven = false;
};

struct Channel {
  unsigned long mask = 0;
  int shift = 0;
  int bits = 0;
};

Channel channelOf(unsigned long mask) {
  Channel c{mask, 0, 0};
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++c.shift;
  }
  while ((mask & 1) != 0) {
    mask >>= 1;
    ++c.bits;
  }
  return c;
}

// A channel of a pixel against an 8-bit value, both at the visual's precision.
bool sameChannel(unsigned long pixel, const Channel& c, std::uint8_t want) {
  const unsigned long got = (pixel & c.mask) >> c.shift;
  const auto w = static_cast<unsigned long>(want);
  return c.bits >= 8 ? got == (w << (c.bits - 8)) : got == (w >> (8 - c.bits));
}

unsigned long pixelAt(const XImage& image, int x, int y) {
  const char* row = image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line;
  if (image.bits_per_pixel == 32) {
    std::uint32_t v = 0;
    std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return v;
  }
  if (image.bits_per_pixel == 16) {
    std::uint16_t v = 0;
    std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * 2, 2);
    return v;
  }
  return XGetPixel(const_cast<XImage*>(&image), x, y);
}

// The layout made concrete for a window of this size: the fitted scale, the centring offset.
Layout placed(Layout layout, int width, int height, const pelmorvian::PaletteImage& png) {
  if (layout.scale == 0) layout.scale = std::max(1, std::min(width / png.width, height / png.height));
  if (!layout.offsetGiven) {
    layout.x = (width - png.width * layout.scale) / 2;
    layout.y = (height - png.height * layout.scale) / 2;
  }
  return layout;
}

// Compares a capture of the window's rows from top on with the picture; "" when equal, else
// what differs: the first pixel, and with countAll how many.
std::string compare(const XImage& image, int top, const pelmorvian::PaletteImage& png, const Layout& layout,
                    bool countAll) {
  const int s = layout.scale;
  const bool nativeOrder = (image.byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  if (!nativeOrder && (image.bits_per_pixel == 32 || image.bits_per_pixel == 16)) {
    return "a capture in the other byte order";
  }
  const std::array<Channel, 3> channels = {channelOf(image.red_mask), channelOf(image.green_mask),
                                           channelOf(image.blue_mask)};
  // The picture's column of each window column, -1 outside it.
  std::vector<int> column(static_cast<std::size_t>(image.width), -1);
  for (int x = std::max(0, layout.x); x < std::min(image.width, layout.x + png.width * s); ++x) {
    column[static_cast<std::size_t>(x)] = (x - layout.x) / s;
  }
  long mismatches = 0;
  std::string first;
  const std::array<std::uint8_t, 3> black{0, 0, 0};
  for (int row = 0; row < image.height; ++row) {
    const int y = top + row;
    const bool rowInside = y >= layout.y && y < layout.y + png.height * s;
    const std::uint8_t* source =
        rowInside ? &png.pixels[static_cast<std::size_t>((y - layout.y) / s) * static_cast<std::size_t>(png.width)]
                  : nullptr;
    for (int x = 0; x < image.width; ++x) {
      const int c = column[static_cast<std::size_t>(x)];
      const auto& want = rowInside && c >= 0 ? png.palette[source[c]] : black;
      const unsigned long p = pixelAt(image, x, row);
      if (sameChannel(p, channels[0], want[0]) && sameChannel(p, channels[1], want[1]) &&
          sameChannel(p, channels[2], want[2])) {
        continue;
      }
      if (mismatches++ == 0) {
        char text[160];
        std::snprintf(text, sizeof text, "pixel %d,%d is %#lx, not %u,%u,%u", x, y, p, want[0], want[1], want[2]);
        first = text;
        if (!countAll) return first;
      }
    }
  }
  if (mismatches == 0) return {};
  return std::to_string(mismatches) + " pixels differ at scale " + std::to_string(s) + ", offset " +
         std::to_string(layout.x) + "," + std::to_string(layout.y) + "; the first: " + first;
}

// Rows top to top + count - 1 of the window compared; captured is when the capture was asked for,
// which the X server answers at once with what it shows then (the transfer of a large capture
// takes longer than the answer).
std::string captureRows(Display* display, Window window, int width, int top, int count,
                        const pelmorvian::PaletteImage& png, const Layout& layout, bool countAll,
                        Clock::time_point& captured) {
  captured = Clock::now();
  XImage* image = XGetImage(display, window, 0, top, static_cast<unsigned>(width), static_cast<unsigned>(count),
                            AllPlanes, ZPixmap);
  if (!image) return "cannot capture the window";
  std::string result = compare(*image, top, png, layout, countAll);
  XDestroyImage(image);
  return result;
}

// The window's picture compared, or the reason there is none; captured is when the whole
// capture was asked for. A few rows are looked at first: a whole capture costs the X server, and so
// the program, much more.
std::string captureAndCompare(Display* display, Window window, const pelmorvian::PaletteImage& png,
                              const Layout& wanted, bool countAll, Clock::time_point& captured) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return kGone;
  if (attributes.map_state != IsViewable) return "the window is not shown";
  const int width = attributes.width, height = attributes.height;
  const Layout layout = placed(wanted, width, height, png);
  const int s = layout.scale;
  if (layout.x < 0 || layout.y < 0 || layout.x + png.width * s > width || layout.y + png.height * s > height) {
    return "the window is " + std::to_string(width) + "x" + std::to_string(height) + ", too small for the picture";
  }
  for (int probe = 1; probe < kProbes && !countAll; ++probe) {
    if (std::string d = captureRows(display, window, width, height * probe / kProbes, 1, png, layout, false, captured);
        !d.empty()) {
      return d;
    }
  }
  return captureRows(display, window, width, 0, height, png, layout, countAll, captured);
}

std::optional<long> windowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

// The grapher's window of process pid (any, when pid is 0) among the window's descendants.
Window findWindow(Display* display, Window parent, pid_t pid) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      const bool titled = std::strcmp(name, kTitle) == 0;
      XFree(name);
      if (titled && (pid == 0 || windowPid(display, children[i]).value_or(pid) == pid)) {
        found = children[i];
        continue;
      }
    }
    found = findWindow(display, children[i], pid);
  }
  if (children) XFree(children);
  return found;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: frame_watch [--timeout S] [--interval MS] [--scale N [--offset X Y]] --window ID EXPECTED.png\n"
      "       frame_watch [--timeout S] [--interval MS] [--scale N [--offset X Y]] EXPECTED.png -- COMMAND...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double timeout = 10;
  double interval = 0.5;
  Layout layout;
  Window window = 0;
  std::string expected;
  std::vector<char*> command;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      command.assign(argv + i + 1, argv + argc);
      break;
    }
    if (a == "--timeout" && i + 1 < argc) {
      timeout = std::strtod(argv[++i], nullptr);
    } else if (a == "--interval" && i + 1 < argc) {
      interval = std::strtod(argv[++i], nullptr);
    } else if (a == "--scale" && i + 1 < argc) {
      layout.scale = std::atoi(argv[++i]);
    } else if (a == "--offset" && i + 2 < argc) {
      layout.x = std::atoi(argv[++i]);
      layout.y = std::atoi(argv[++i]);
      layout.offsetGiven = true;
    } else if (a == "--window" && i + 1 < argc) {
      window = std::strtoul(argv[++i], nullptr, 0);
    } else if (expected.empty() && a.rfind("--", 0) != 0) {
      expected = a;
    } else {
      return usage();
    }
  }
  if (expected.empty() || (window == 0) == command.empty() || layout.scale < 0) return usage();
  const auto png = pelmorvian::readPalettePng(expected);
  if (!png || png->width == 0 || png->height == 0) {
    std::fprintf(stderr, "frame_watch: cannot read %s\n", expected.c_str());
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "frame_watch: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreXError);

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (!command.empty()) {
    command.push_back(nullptr);
    pid = fork();
    if (pid < 0) {
      std::perror("frame_watch: fork");
      return 2;
    }
    if (pid == 0) {
      execvp(command[0], command.data());
      std::fprintf(stderr, "frame_watch: cannot run %s: %s\n", command[0], std::strerror(errno));
      _exit(127);
    }
  }

  std::string difference = "no window";
  bool shown = false;
  Clock::time_point captured = start;
  while (millisecondsSince(start) < timeout * 1000) {
    if (pid != 0) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        std::fprintf(stderr, "frame_watch: the program ended before showing the picture (%s)\n", difference.c_str());
        return 1;
      }
      if (window == 0) window = findWindow(display, DefaultRootWindow(display), pid);
    }
    if (window != 0) {
      difference = captureAndCompare(display, window, *png, layout, false, captured);
      if (difference.empty()) {
        shown = true;
        break;
      }
      // A program may replace its first window: look for the one it has now.
      if (pid != 0 && difference == kGone) window = 0;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(interval));
  }
  if (!shown) {
    // Once more, all of it, to say how much differs.
    if (window != 0 && difference != kGone)
      difference = captureAndCompare(display, window, *png, layout, true, captured);
    std::fprintf(stderr, "frame_watch: after %g s: %s\n", timeout, difference.c_str());
    if (pid != 0) kill(pid, SIGKILL);
    return 1;
  }
  if (pid == 0) return 0;

  const double firstFrame = std::chrono::duration<double, std::milli>(captured - start).count();
  std::printf("first-frame-ms %.1f\nwindow %lu\npid %ld\n", firstFrame, window, static_cast<long>(pid));
  std::fflush(stdout);
  XCloseDisplay(display);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto ms = [](const timeval& t) { return static_cast<long>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  std::printf("peak-memory-kB %ld\ncpu-ms %ld\n", usage.ru_maxrss, ms(usage.ru_utime) + ms(usage.ru_stime));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
