// The SDL window and its picture, drawn into the window's surface.
#include "backends/sdl/sdl_window.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "backends/common/app_icon.h"

namespace pelmorvian {
namespace {

constexpr const char* kTitle = "Pelmorvian Function Grapher";
// Of the window's icon; window managers scale it to what they show.
constexpr int kIconSize = 64;

std::string failure(const char* what) { return std::string(what) + " (" + SDL_GetError() + ")"; }

SDL_Rect toSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// The icon shown by window managers and task bars; without it they show a generic one.
void setIcon(SDL_Window* window) {
  const RgbaImage icon = paintAppIcon(kIconSize);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.size,
                                                            icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

void nameApplicationForSdl() {
  // SDL 2's Wayland driver falls back to the X11 name, but reads its own first.
  setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
  // The name sound servers and screen savers show for the program.
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
}

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(int scale) {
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
    return Failure{failure("cannot open a window")};
  }
  SDL_SetWindowMinimumSize(w->window_, kScreenWidth, kScreenHeight);
  if (!SDL_GetWindowSurface(w->window_)) {
    return Failure{failure("cannot draw in the window")};
  }
  return w;
}

SdlWindow::~SdlWindow() {
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::present(const Framebuffer& framebuffer) {
  // Got again each time: a resize makes the old surface invalid, possibly before its event is seen.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) {
    whole_ = true;
    return;
  }
  const bool whole = whole_ || surface != lastSurface_ || surface->w != lastWidth_ || surface->h != lastHeight_ ||
                     framebuffer.palette != shown_.palette;
  const PixelRect area = whole ? PixelRect{0, 0, kScreenWidth, kScreenHeight} : changedArea(shown_, framebuffer);
  if (area.empty()) return;
  const std::optional<PixelRect> drawn = draw(surface, framebuffer, area, whole);
  if (!drawn) {
    whole_ = true;
    return;
  }
  const PixelRect changed = *drawn;
  shown_ = framebuffer;
  lastSurface_ = surface;
  lastWidth_ = surface->w;
  lastHeight_ = surface->h;
  const SDL_Rect rect = toSdl(changed);
  const int sent = whole ? SDL_UpdateWindowSurface(window_)
                         : (changed.empty() ? 0 : SDL_UpdateWindowSurfaceRects(window_, &rect, 1));
  whole_ = sent != 0;
  // Painted after the first picture, which it would otherwise delay.
  if (!iconSet_ && sent == 0) {
    setIcon(window_);
    iconSet_ = true;
  }
}

std::optional<PixelRect> SdlWindow::draw(SDL_Surface* surface, const Framebuffer& framebuffer, PixelRect area,
                                         bool whole) {
  const PictureLayout layout = layoutFor(surface->w, surface->h);
  if (whole) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const Borders borders = bordersOf(layout, surface->w, surface->h);
    for (std::size_t i = 0; i < borders.count; ++i) {
      const SDL_Rect r = toSdl(borders.rects[i]);
      SDL_FillRect(surface, &r, black);
    }
  }
  const bool direct = surface->format->BytesPerPixel == 4 && !surface->format->palette;
  const SDL_PixelFormat* format = surface->format;
  SDL_PixelFormat* staged = nullptr;
  if (!direct) {
    // Drawn in 32 bits first and converted by SDL into whatever the surface holds.
    staged = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    if (!staged) return std::nullopt;
    format = staged;
  }
  std::array<std::uint32_t, kAttributes> colours{};
  for (int a = 0; a < kAttributes; ++a) {
    const Rgb6 c = framebuffer.palette[static_cast<std::size_t>(a)];
    colours[static_cast<std::size_t>(a)] = SDL_MapRGB(format, to8Bit(c.red), to8Bit(c.green), to8Bit(c.blue));
  }
  if (staged) SDL_FreeFormat(staged);

  PixelRect changed;
  if (direct) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return std::nullopt;
    changed = drawScaled(framebuffer, colours, area, layout,
                         {static_cast<std::uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h});
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    staging_.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    changed = drawScaled(framebuffer, colours, area, layout, {staging_.data(), surface->w * 4, surface->w, surface->h});
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), surface->w, surface->h, 32,
                                                             surface->w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source) return std::nullopt;
    SDL_Rect from = toSdl(changed), to = from;
    const int blitted = SDL_BlitSurface(source, &from, surface, &to);
    SDL_FreeSurface(source);
    if (blitted != 0) return std::nullopt;
  }
  if (whole) return PixelRect{0, 0, surface->w, surface->h};
  return changed;
}

void SdlWindow::keepMinimumSize() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width >= kScreenWidth && height >= kScreenHeight) return;
  SDL_SetWindowSize(window_, std::max(width, kScreenWidth), std::max(height, kScreenHeight));
}

void SdlWindow::showInTitle(const std::string& note, double seconds, double now) {
  if (note.empty()) return;
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + note).c_str());
  noteEnd_ = now + seconds;
}

void SdlWindow::service(double now) {
  if (now < noteEnd_) return;
  SDL_SetWindowTitle(window_, caption_.empty() ? kTitle : (std::string(kTitle) + " - " + caption_).c_str());
  noteEnd_ = std::numeric_limits<double>::infinity();
}

void SdlWindow::setCaption(std::string caption) {
  caption_ = std::move(caption);
  // A note being shown keeps the title until its time is over.
  if (noteEnd_ == std::numeric_limits<double>::infinity()) {
    noteEnd_ = 0;
    service(0);
  }
}

void SdlWindow::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  whole_ = true;
}

}  // namespace pelmorvian
