// The SDL window: opening it at a whole-number scale, presenting the framebuffer, full screen.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/scaled_picture.h"
#include "console/framebuffer.h"

namespace pelmorvian {

// Presents through the window's own surface, without OpenGL: a renderer would load a GL driver,
// which on a machine without a GPU costs more than everything else the window does.
class SdlWindow {
 public:
  // Needs SDL's video subsystem. Nothing, with the reason in error, when no window can be made.
  // Scale 0: the largest whole factor that fits the desktop.
  static std::unique_ptr<SdlWindow> open(int scale, std::string& error);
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

 private:
  SdlWindow() = default;
  // Draws area of the framebuffer (and the black borders when whole) into surface; returns the
  // window pixels that changed, or nothing when the surface could not be drawn in.
  std::optional<PixelRect> draw(SDL_Surface* surface, const Framebuffer& framebuffer, PixelRect area, bool whole);

  SDL_Window* window_ = nullptr;
  Framebuffer shown_;  // what the window shows, when whole_ is false
  bool whole_ = true;
  SDL_Surface* lastSurface_ = nullptr;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  std::vector<std::uint32_t> staging_;  // for a surface whose pixels are not 32-bit
};

}  // namespace pelmorvian
