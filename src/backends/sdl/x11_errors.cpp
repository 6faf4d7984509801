// X11 error handlers: one line and exit code 1.
#include "backends/sdl/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace pelmorvian {
namespace {

// Xlib calls these from inside its own code, which cannot be unwound, and continuing after a
// fatal error is not possible: they end the process where they are.
[[noreturn]] void endNow() {
  std::fflush(nullptr);
  ::_exit(1);
}

int onXError(Display* display, XErrorEvent* event) {
  // SDL wakes its event wait by sending an event to the window over a second connection, which
  // can reach the server after the window is gone when the program ends: nothing is lost.
  if (event->request_code == X_SendEvent && event->error_code == BadWindow) return 0;
  char text[160] = "";
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "pelmorvian-grapher: X error %s in request %d.%d\n", text, event->request_code,
               event->minor_code);
  endNow();
}

int onXIOError(Display* display) {
  std::fprintf(stderr, "pelmorvian-grapher: lost the connection to the X display %s\n", XDisplayString(display));
  endNow();
}

}  // namespace

void installX11ErrorHandler() { XSetErrorHandler(onXError); }

void installX11IOErrorHandler() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(onXIOError);
}

}  // namespace pelmorvian
