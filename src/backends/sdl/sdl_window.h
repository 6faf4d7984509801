// The SDL window: opening it at a whole-number scale, presenting the framebuffer, full screen.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "console/framebuffer.h"

namespace pelmorvian {

class SdlWindow {
 public:
  // Needs SDL's video subsystem. Nothing, with the reason in error, when no window can be made.
  // Scale 0: the largest whole factor that fits the desktop.
  static std::unique_ptr<SdlWindow> open(int scale, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the framebuffer in its current colours, centred and scaled by a whole factor.
  void present(const Framebuffer& framebuffer);
  void toggleFullscreen();

 private:
  SdlWindow() = default;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace pelmorvian
