// Reads what a window tells the window manager, for the window tests:
//   window_props class WINDOW       prints WM_CLASS's instance and class names, one a line
//   window_props title WINDOW       prints _NET_WM_NAME, then WM_NAME
//   window_props icon WINDOW OUT.png  writes _NET_WM_ICON's first picture as an RGBA PNG
// Exits 1 when the window has no such property.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/output/png_io.h"

namespace {

// A window that went away only makes the property missing.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The property's items (8-bit: bytes; 32-bit: longs), or nothing.
bool readProperty(Display* display, Window window, const char* name, Atom type, int wantFormat,
                  std::vector<unsigned char>& bytes, unsigned long& items) {
  Atom actualType = None;
  int format = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, LONG_MAX / 4, False, type, &actualType,
                         &format, &items, &left, &data) != Success ||
      !data) {
    return false;
  }
  const bool ok = actualType == type && format == wantFormat;
  if (ok) {
    const std::size_t size = wantFormat == 32 ? items * sizeof(long) : items;
    bytes.assign(data, data + size);
  }
  XFree(data);
  return ok;
}

int printClass(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return 1;
  std::printf("%s\n%s\n", hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return 0;
}

int printTitle(Display* display, Window window) {
  std::vector<unsigned char> bytes;
  unsigned long items = 0;
  if (!readProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), 8, bytes, items)) {
    return 1;
  }
  std::printf("%s\n", std::string(bytes.begin(), bytes.end()).c_str());
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return 1;
  std::printf("%s\n", name);
  XFree(name);
  return 0;
}

int writeIcon(Display* display, Window window, const char* out) {
  std::vector<unsigned char> bytes;
  unsigned long items = 0;
  if (!readProperty(display, window, "_NET_WM_ICON", XA_CARDINAL, 32, bytes, items) || items < 2) return 1;
  std::vector<long> values(items);
  std::memcpy(values.data(), bytes.data(), items * sizeof(long));
  const long width = values[0], height = values[1];
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
      static_cast<unsigned long>(width * height) > items - 2) {
    std::fprintf(stderr, "window_props: _NET_WM_ICON is malformed\n");
    return 1;
  }
  // Each pixel is one 32-bit ARGB value in a long.
  std::vector<std::uint8_t> rgba;
  for (long i = 0; i < width * height; ++i) {
    const auto argb = static_cast<std::uint32_t>(values[static_cast<std::size_t>(i) + 2]);
    for (const int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  const std::string error =
      pelmorvian::writeRgbaPng(out, static_cast<int>(width), static_cast<int>(height), rgba).error();
  if (!error.empty()) {
    std::fprintf(stderr, "window_props: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc >= 3 ? argv[1] : "";
  if (!((what == "class" || what == "title") && argc == 3) && !(what == "icon" && argc == 4)) {
    std::fprintf(stderr, "usage: window_props class|title WINDOW | window_props icon WINDOW OUT.png\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_props: no display\n");
    return 1;
  }
  XSetErrorHandler(ignoreXError);
  const Window window = std::strtoul(argv[2], nullptr, 0);
  int rc = 1;
  if (what == "class") rc = printClass(display, window);
  if (what == "title") rc = printTitle(display, window);
  if (what == "icon") rc = writeIcon(display, window, argv[3]);
  XCloseDisplay(display);
  return rc;
}
