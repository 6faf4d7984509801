// X11 error handlers: one line and exit code 1.
#include "backends/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/terminal_text.h"

namespace pelmorvian {
namespace {

// Marks an error's event, by its address: the program queues no other user events.
constexpr char kXErrorMark = 'X';

int onXError(Display* display, XErrorEvent* event) {
  // SDL wakes its event wait by sending an event to the window over a second connection, which
  // can reach the server after the window is gone when the program ends: nothing is lost.
  if (event->request_code == X_SendEvent && event->error_code == BadWindow) return 0;
  // Xlib goes on after a protocol error; the program ends at its next look at its events.
  SDL_Event end{};
  end.type = SDL_USEREVENT;
  end.user.code = (event->error_code & 0xFF) << 16 | (event->request_code & 0xFF) << 8 | (event->minor_code & 0xFF);
  end.user.data1 = display;
  end.user.data2 = const_cast<char*>(&kXErrorMark);
  SDL_PushEvent(&end);
  return 0;
}

int onXIOError(Display* display) {
  report(std::string("lost the connection to the X display ") + XDisplayString(display));
  // Returning hands over to the display's exit handler.
  return 0;
}

// Xlib calls this from inside its own code, which cannot be unwound, and cannot go on after it:
// the process ends where it is.
void onXIOExit(Display* /*display*/, void* lastWords) {
  if (const auto* words = static_cast<const std::function<void()>*>(lastWords); words && *words) (*words)();
  std::fflush(nullptr);
  ::_exit(1);
}

}  // namespace

void installX11ErrorHandler() { XSetErrorHandler(onXError); }

std::string xErrorEnd(const SDL_Event& event) {
  if (event.type != SDL_USEREVENT || event.user.data2 != &kXErrorMark) return {};
  const int codes = event.user.code;
  const int errorCode = codes >> 16 & 0xFF;
  char text[160] = "";
  XGetErrorText(static_cast<Display*>(event.user.data1), errorCode, text, sizeof text);
  return "pelmorvian-grapher: X error " + std::string(text) + " in request " + std::to_string(codes >> 8 & 0xFF) + "." +
         std::to_string(codes & 0xFF);
}

void installX11IOErrorHandler() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(onXIOError);
}

void keepLastWords(SDL_Window* window, const std::function<void()>* lastWords) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XSetIOErrorExitHandler(info.info.x11.display, onXIOExit, const_cast<std::function<void()>*>(lastWords));
  }
}

}  // namespace pelmorvian
