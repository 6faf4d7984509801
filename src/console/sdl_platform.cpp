// SDL2 window backend: presents the framebuffer, turns SDL events into keys, plays tones.
#include "console/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/png_io.h"
#include "console/sdl_audio.h"

namespace pelmorvian {
namespace {

// Shows a framebuffer in a resizable window, queues key presses as short strings and plays tones,
// or only times them when there is no sound. It starts no thread of its own here: events are
// handled and frames drawn only inside calls such as pollKey, waitKey and playTone, so a program
// that makes none of them leaves the window frozen. create must succeed first, and nothing is
// drawn until attach has supplied a framebuffer. Closing the window throws ProgramEnd out of
// whichever of these calls is handling events.
constexpr const char* kTitle = "Pelmorvian Function Grapher";
// Events are pumped at most this often while the program works.
constexpr double kPumpInterval = 0.001;

// The extended key of an SDL key, or 0. Keypad keys count only with Num Lock off: with it on
// they type digits through text input instead.
int scanCodeOf(SDL_Keycode sym, bool numLock) {
  // SDL numbers the keypad keys 1 to 9, 0 and the point consecutively, so this range covers
  // exactly those eleven. Keypad Enter lies outside it.
  if (numLock && sym >= SDLK_KP_1 && sym <= SDLK_KP_PERIOD) return 0;
  switch (sym) {
    case SDLK_F1:
      return key::kF1;
    case SDLK_F2:
      // F2 to F10 are offsets from kF1. handle relies on that unbroken run of ten codes to
      // recognise function keys.
      return key::kF1 + 1;
    case SDLK_F3:
      return key::kF1 + 2;
    case SDLK_F4:
      return key::kF1 + 3;
    case SDLK_F5:
      return key::kF1 + 4;
    case SDLK_F6:
      return key::kF1 + 5;
    case SDLK_F7:
      return key::kF1 + 6;
    case SDLK_F8:
      return key::kF1 + 7;
    case SDLK_F9:
      return key::kF1 + 8;
    case SDLK_F10:
      return key::kF1 + 9;
    case SDLK_HOME:
    case SDLK_KP_7:
      return key::kHome;
    case SDLK_UP:
    case SDLK_KP_8:
      return key::kUp;
    case SDLK_PAGEUP:
    case SDLK_KP_9:
      return key::kPageUp;
    case SDLK_LEFT:
    case SDLK_KP_4:
      return key::kLeft;
    case SDLK_RIGHT:
    case SDLK_KP_6:
      return key::kRight;
    case SDLK_END:
    case SDLK_KP_1:
      return key::kEnd;
    case SDLK_DOWN:
    case SDLK_KP_2:
      return key::kDown;
    case SDLK_PAGEDOWN:
    case SDLK_KP_3:
      return key::kPageDown;
    case SDLK_INSERT:
    case SDLK_KP_0:
      return key::kInsert;
    case SDLK_DELETE:
    case SDLK_KP_PERIOD:
      return key::kDelete;
    default:
      return 0;
  }
}

}  // namespace

struct SdlPlatform::Impl {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  const Framebuffer* framebuffer = nullptr;
  // Keys not yet read, oldest first; each entry is one whole key, a single byte or the string from
  // key::extended.
  std::deque<std::string> keys;

  Uint64 counterStart = 0;
  double counterFrequency = 1;
  double frameInterval = 1.0 / 60;
  // Starting at -1 makes the first service() pump and present at once, since the clock begins at
  // 0.
  double lastPresent = -1;
  double lastPump = -1;
  // Pacing of non-waiting polls.
  double paceStart = 0;
  // Polls counted since paceStart; together they give the time at which the next poll is due.
  std::uint64_t pacedPolls = 0;

  SdlTonePlayer tones;
  bool audioOpen = false;
  double silentToneEnd = 0;

  // Also cleans up after a create that fails halfway, hence the null checks. Texture, renderer and
  // window go in reverse order of creation. The tones member would be destroyed only after this
  // body, that is after SDL_Quit, so it is closed explicitly first.
  ~Impl() {
    tones.close();
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  double now() const { return static_cast<double>(SDL_GetPerformanceCounter() - counterStart) / counterFrequency; }

  void present() {
    if (!framebuffer) return;
    lastPresent = now();
    // The palette is read anew for each frame, so a palette change recolours the picture without
    // any pixel being rewritten.
    Uint32 colours[kAttributes];
    for (int a = 0; a < kAttributes; ++a) {
      const Rgb6 c = framebuffer->palette[static_cast<std::size_t>(a)];
      // Packs opaque ARGB to match the texture format: bytes 0x12, 0x34 and 0x56 become
      // 0xFF123456.
      colours[a] = 0xFF000000u | (Uint32{to8Bit(c.red)} << 16) | (Uint32{to8Bit(c.green)} << 8) | to8Bit(c.blue);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < kScreenHeight; ++y) {
        // pitch counts bytes and may exceed 640 * 4 = 2560, so rows are stepped in bytes before
        // the cast.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = &framebuffer->pixels[static_cast<std::size_t>(y) * kScreenWidth];
        // The mask keeps the index within the 16 colours: a byte of 0x1F picks colour 15.
        for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x] & 15];
      }
      SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Blackens the borders that whole-number scaling leaves: an output of 1000x700 shows the
    // picture at 640x480, with 180 pixels spare on either side.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
  }

  void saveScreenshot() {
    if (!framebuffer) return;
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("pelmorvian-") + stamp + ".png";
    // A second screenshot within the same second gets the suffix -2, the next -3, so no existing
    // file is overwritten.
    for (int n = 2; std::filesystem::exists(name); ++n) {
      name = std::string("pelmorvian-") + stamp + "-" + std::to_string(n) + ".png";
    }
    const std::string error = writeScreenshot(name, *framebuffer);
    if (error.empty()) {
      std::printf("%s\n", name.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "pelmorvian-grapher: %s\n", error.c_str());
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        throw ProgramEnd{0, {}};
      case SDL_WINDOWEVENT:
        // waitKey blocks without a frame timer, so an uncovered or resized window has to be
        // redrawn from here.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) present();
        break;
      case SDL_TEXTINPUT: {
        const std::string_view text(e.text.text);
        std::size_t pos = 0;
        while (pos < text.size()) {
          char32_t cp = 0;
          // A failed decode queues nothing and goes round again, so the loop ends only because
          // decodeUtf8 moves pos forward in that case too.
          if (!cp437::decodeUtf8(text, pos, cp)) continue;
          const int code = cp437::fromUnicode(cp);
          if (code > 0) keys.emplace_back(1, static_cast<char>(code));
        }
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        // Tested before plain Enter so that Alt+Enter never reaches the key queue. Repeats are
        // swallowed as well, or holding the keys would flip the mode back and forth.
        if (sym == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT))) {
          if (!e.key.repeat) toggleFullscreen();
          break;
        }
        if (sym == SDLK_F12) {
          if (!e.key.repeat) saveScreenshot();
          break;
        }
        if (enter || sym == SDLK_ESCAPE) {
          if (!e.key.repeat) keys.emplace_back(1, enter ? key::kEnter : key::kEsc);
        } else if (sym == SDLK_BACKSPACE) {
          keys.emplace_back(1, key::kBackspace);
        } else if (const int code = scanCodeOf(sym, (e.key.keysym.mod & KMOD_NUM) != 0); code != 0) {
          // Held arrows repeat; a held function key does not.
          const bool functionKey = code >= key::kF1 && code < key::kF1 + 10;
          if (!e.key.repeat || !functionKey) keys.push_back(key::extended(code));
        }
        break;
      }
      default:
        break;
    }
  }

  void pump() {
    lastPump = now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  // Keeps the window alive while the program works or a tone ends.
  void service() {
    // One reading serves both tests. If an event handled by pump() has already presented,
    // lastPresent is later than t, the difference is negative and no second frame is drawn.
    const double t = now();
    if (t - lastPump >= kPumpInterval) pump();
    if (t - lastPresent >= frameInterval) present();
  }

  // Holds polls to plotRate per second by sleeping until each one is due; zero or less means no
  // limit. At 1000 per second with 100 polls counted, the next is due 0.1 s after paceStart;
  // arriving at 0.0975 s sleeps 2 ms. The lost half millisecond does not build up, because due
  // times are reckoned from paceStart and not from the previous poll.
  void pace() {
    if (options.plotRate <= 0) return;
    const double t = now();
    const double due = paceStart + static_cast<double>(pacedPolls) / static_cast<double>(options.plotRate);
    if (t > due + 0.05) {  // after a pause, start counting afresh instead of catching up
      paceStart = t;
      pacedPolls = 0;
    } else if (due - t >= 0.001) {
      SDL_Delay(static_cast<Uint32>((due - t) * 1000));
    }
    ++pacedPolls;
  }

  bool toneBusy() { return audioOpen ? tones.busy() : now() < silentToneEnd; }
};

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can delete Impl only where its type is complete.
SdlPlatform::~SdlPlatform() = default;

// Returns null with error filled in when there is no usable display, window, renderer or texture.
// Missing sound is only reported on stderr. Before impl exists each failure after SDL_Init must
// call SDL_Quit itself; afterwards the destructor of Impl does it.
std::unique_ptr<SdlPlatform> SdlPlatform::create(const WindowOptions& options, std::string& error) {
  // SDL reads this hint when a texture is created, so it has to be set before then.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SDL would otherwise fall back to its offscreen driver, a window nobody sees or types into.
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen) {
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    const bool x11 = std::getenv("DISPLAY") != nullptr;
    if (!wayland && !x11) {
      error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display available (") + SDL_GetError() + ")";
    SDL_Quit();
    return nullptr;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // A driver named in SDL_VIDEODRIVER is accepted even if it shows nothing, which allows
  // deliberate runs without a display.
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    error = "no display available (only SDL's " + driver + " driver)";
    SDL_Quit();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->counterStart = SDL_GetPerformanceCounter();
  impl->counterFrequency = static_cast<double>(SDL_GetPerformanceFrequency());

  int scale = options.scale;
  SDL_DisplayMode mode{};
  // A refresh rate of 0 means unknown and leaves the interval at 1/60 s.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    impl->frameInterval = 1.0 / mode.refresh_rate;
  }
  // Scale 0 picks the largest whole scale that fits: a usable area of 1920x1040 allows 3 across
  // but (1040 - 48) / 480 = 2 down, giving a 1280x960 window. If the bounds cannot be read, the
  // preset 640x480 yields 1.
  if (scale == 0) {
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Leave room for the window's title bar.
    scale = std::max(1, std::min(usable.w / kScreenWidth, (usable.h - 48) / kScreenHeight));
  }
  impl->window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                                  kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, kScreenWidth, kScreenHeight);
  impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) {
    error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_RenderSetLogicalSize(impl->renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(impl->renderer, SDL_TRUE);
  impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                    kScreenHeight);
  if (!impl->texture) {
    error = std::string("cannot create the screen texture (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Characters are queued only from text input events, which this call turns on.
  SDL_StartTextInput();

  if (!options.mute) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "pelmorvian-grapher: no sound (%s); tones stay silent\n", SDL_GetError());
    } else if (const std::string e = impl->tones.open(); !e.empty()) {
      std::fprintf(stderr, "pelmorvian-grapher: no sound (%s); tones stay silent\n", e.c_str());
    } else {
      impl->audioOpen = true;
    }
  }
  return std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
}

// Keeps only the address, so the framebuffer must outlive its use here; later drawing shows up
// without attaching again.
void SdlPlatform::attach(const Framebuffer& framebuffer) { impl_->framebuffer = &framebuffer; }

void SdlPlatform::present() { impl_->present(); }

std::string SdlPlatform::pollKey() {
  // Pacing comes first so that a key pressed during the sleep is picked up by this same poll. An
  // empty string means no key is waiting.
  impl_->pace();
  impl_->service();
  if (impl_->keys.empty()) return {};
  std::string k = std::move(impl_->keys.front());
  impl_->keys.pop_front();
  return k;
}

std::string SdlPlatform::waitKey() {
  impl_->pump();
  // Shows the latest drawing before blocking, since the loop below has no timed redraw. A key
  // already queued is returned without waiting.
  impl_->present();
  while (impl_->keys.empty()) {
    SDL_Event e;
    if (SDL_WaitEvent(&e)) impl_->handle(e);
  }
  std::string k = std::move(impl_->keys.front());
  impl_->keys.pop_front();
  return k;
}

// Returns once the tone has started, after waiting for the previous one to end. Zero ticks instead
// cuts the current tone short at once.
void SdlPlatform::playTone(int frequency, double ticks) {
  if (ticks == 0) {
    if (impl_->audioOpen) impl_->tones.stop();
    impl_->silentToneEnd = impl_->now();
    return;
  }
  while (impl_->toneBusy()) {
    SDL_Delay(1);
    // Keeps the window responsive during the wait; closing it throws from here, and the new tone
    // never starts.
    impl_->service();
  }
  const double seconds = ticks / kTicksPerSecond;
  if (impl_->audioOpen) {
    impl_->tones.start(frequency, seconds);
  } else {
    // Without sound the tone still occupies its time, so a following playTone waits just as it
    // would with audio.
    impl_->silentToneEnd = impl_->now() + seconds;
  }
}

double SdlPlatform::now() { return impl_->now(); }

}  // namespace pelmorvian
