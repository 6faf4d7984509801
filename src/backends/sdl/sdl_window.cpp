// The SDL window and its picture.
#include "backends/sdl/sdl_window.h"

#include <algorithm>
#include <cstddef>

namespace pelmorvian {
namespace {

constexpr const char* kTitle = "Pelmorvian Function Grapher";

std::string failure(const char* what) { return std::string(what) + " (" + SDL_GetError() + ")"; }

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(int scale, std::string& error) {
  std::unique_ptr<SdlWindow> w(new SdlWindow);
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (scale == 0) {
    // Leave room for the window's title bar.
    scale = std::max(1, std::min(usable.w / kScreenWidth, (usable.h - 48) / kScreenHeight));
  }
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  // Centred; a window larger than the desktop starts at its top-left corner, which would
  // otherwise be off the screen and out of reach.
  const int x = known && width > usable.w ? usable.x : SDL_WINDOWPOS_CENTERED;
  const int y = known && height > usable.h ? usable.y : SDL_WINDOWPOS_CENTERED;
  w->window_ = SDL_CreateWindow(kTitle, x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    error = failure("cannot open a window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kScreenWidth, kScreenHeight);
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    error = failure("cannot draw in the window");
    return nullptr;
  }
  SDL_RenderSetLogicalSize(w->renderer_, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(w->renderer_, SDL_TRUE);
  w->texture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                  kScreenHeight);
  if (!w->texture_) {
    error = failure("cannot create the screen texture");
    return nullptr;
  }
  return w;
}

SdlWindow::~SdlWindow() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::present(const Framebuffer& framebuffer) {
  Uint32 colours[kAttributes];
  for (int a = 0; a < kAttributes; ++a) {
    const Rgb6 c = framebuffer.palette[static_cast<std::size_t>(a)];
    colours[a] = 0xFF000000u | (Uint32{to8Bit(c.red)} << 16) | (Uint32{to8Bit(c.green)} << 8) | to8Bit(c.blue);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
      const std::uint8_t* src = &framebuffer.pixels[static_cast<std::size_t>(y) * kScreenWidth];
      for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x] & 15];
    }
    SDL_UnlockTexture(texture_);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace pelmorvian
