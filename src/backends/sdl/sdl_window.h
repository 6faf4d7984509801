// The SDL window: a whole-number scale, the framebuffer presented, full screen, icon, class and title.
#pragma once

#include <SDL.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/scaled_picture.h"
#include "console/framebuffer.h"
#include "console/result.h"

namespace pelmorvian {

// The id of the desktop entry, which the window's class (X11) and app id (Wayland) name so that
// desktops show its icon and group its windows.
inline constexpr const char* kAppId = "org.pelmorvian.FunctionGrapher";

// Gives SDL the program's names before SDL_Init, which is when SDL 2 reads the window class and
// app id, and only from the environment: sets them there unless the user already has.
void nameApplicationForSdl();

// Presents through the window's own surface, without OpenGL: a renderer would load a GL driver,
// which on a machine without a GPU costs more than everything else the window does.
class SdlWindow {
 public:
  // Needs SDL's video subsystem. Fails with the reason when no window can be made.
  // Scale 0: the largest whole factor that fits the desktop.
  static Result<std::unique_ptr<SdlWindow>> open(int scale);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the framebuffer in its current colours, centred and scaled by the largest whole factor
  // the window holds, black around it. Only what changed since the last call is drawn and sent.
  void present(const Framebuffer& framebuffer);
  // The window's picture was lost or its size changed: the next present draws it all.
  void invalidate() { whole_ = true; }
  // After the window's size changed: a window made smaller than the screen is grown back to it,
  // where nothing else (a window manager) keeps it from shrinking.
  void keepMinimumSize();
  void toggleFullscreen();

  // Shows note after the program's name in the title for seconds from now (on the caller's
  // clock, as service's); an empty note changes nothing.
  void showInTitle(const std::string& note, double seconds, double now);
  // What the title says after the program's name when no note is shown; empty: nothing.
  void setCaption(std::string caption);
  // The window's own timed work: puts the plain title back once a note's time is over.
  void service(double now);

  SDL_Window* handle() const { return window_; }
  // When service next has something to do; infinity when nothing waits.
  double nextService() const { return noteEnd_; }

 private:
  SdlWindow() = default;
  // Draws area of the framebuffer (and the black borders when whole) into surface; returns the
  // window pixels that changed, or nothing when the surface could not be drawn in.
  std::optional<PixelRect> draw(SDL_Surface* surface, const Framebuffer& framebuffer, PixelRect area, bool whole);

  SDL_Window* window_ = nullptr;
  Framebuffer shown_;  // what the window shows, when whole_ is false
  bool whole_ = true;
  bool iconSet_ = false;
  SDL_Surface* lastSurface_ = nullptr;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  std::vector<std::uint32_t> staging_;                        // for a surface whose pixels are not 32-bit
  double noteEnd_ = std::numeric_limits<double>::infinity();  // of the title's note
  std::string caption_;
};

}  // namespace pelmorvian
